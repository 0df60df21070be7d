// The label control drawing and printing real pieces: the items and bar code
// of every piece on the sheet view's recording, and a job of three sheets
// written as a PDF.

#include "labelprintfixture.h"

#include "labelctl/engine/metafile.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/engine/vuport.h"
#include "platform/errors/apperror.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/fontset.h"
#include "tests/support/outcomes.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pendrel;
using namespace vulbl;

namespace {

using pendrel::test::outputOf;
using pendrel::test::scriptedPrompts;

// The same fonts on every machine, CJK among them, so that the file's size
// is the same everywhere.
[[maybe_unused]] const bool pinned = pendrel::test::useFontSet("scripts.conf");

using LabelPrint = vulbl::test::LabelPrintTest;

TEST_F(LabelPrint, TheSheetViewRecordsEveryPiecesAddressAndBars)
{
    addAddresses(5);
    label->setCurrentPiece(1);
    label->show();
    label->McAppearance->setCurrentIndex(1);
    emit label->McAppearance->activated(1);
    QApplication::processEvents();

    const vuMetaCls* surface = label->McSheetWin->PortMetaInstance();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->MetaFileHandle());
    QStringList texts;
    int lines = 0;
    for (const MetaRecord& record : surface->MetaFileHandle()->records()) {
        if (const auto* text = std::get_if<MetaText>(&record))
            texts << text->text;
        if (std::holds_alternative<MetaLine>(record))
            ++lines;
    }
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(texts.contains(QStringLiteral("Household %1").arg(i, 2, 10, QLatin1Char('0'))))
            << i << ": " << texts.join(u" | ").toStdString();
    EXPECT_GT(lines, 5 * 32);  // every piece's bars
    EXPECT_EQ(label->McPLbl->text(), u"Piece 1 of 5");

    if (const QString shots = qEnvironmentVariable("PENDREL_WINDOW_SHOTS"); !shots.isEmpty())
        label->grab().save(shots + u"/vuLabel-sheet.png"_qs);
}

// Addresses in any script print on the labels as the sheet view shows them:
// in the fonts Qt falls back to, embedded as subsets, and reading back as
// the addresses.
TEST_F(LabelPrint, AddressesInEveryScriptPrintAndReadBack)
{
    const QStringList addresses = {u"Zoë Müller\r\nStraße 12"_qs, u"דוד כהן\r\nרחוב הרצל 5"_qs,
                                   u"محمد العلي\r\nشارع النيل"_qs, u"Smile 😀 ☺\r\nDayton, OH"_qs,
                                   u"王小明\r\n北京市"_qs};
    label->setRefreshOn(false);
    for (const QString& address : std::as_const(addresses)) {
        label->setSubstituteText(u"thedata^"_qs + address);
        label->AddPiece();
    }
    label->setRefreshOn(true);
    label->PrintRange(1, 0);
    const QString file = dir.filePath(u"labels.pdf"_qs);

    const QString text = pendrel::test::pdfReadingText(file);
    for (const QString& address : std::as_const(addresses))
        for (const QString& word : QString(address).replace(u"\r\n"_qs, u" "_qs).split(u' '))
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    QStringList faces;
    for (const pendrel::test::PdfFont& font : pendrel::test::pdfFonts(file)) {
        EXPECT_TRUE(font.embedded && font.subset && font.unicode) << font.name.toStdString();
        faces << font.name;
    }
    EXPECT_TRUE(faces.contains(u"DejaVuSansBook"_qs)) << faces.join(u' ').toStdString();
    EXPECT_LT(QFileInfo(file).size(), 40 * 1024);
}

// Every line of the table of scripts reads back from its label as printed.
TEST_F(LabelPrint, LabelsInEveryScriptReadBackAsPrinted)
{
    expectTheScriptLinesReadBack();
}

TEST_F(LabelPrint, AThreeSheetJobPrintsThreePagesInOrder)
{
    addAddresses(20);
    label->PrintRange(1, 0);
    const QString file = dir.filePath(u"labels.pdf"_qs);
    ASSERT_TRUE(QFile::exists(file));
    const QString info = outputOf(u"pdfinfo"_qs, {file});
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+3\\b"_qs))) << info.toStdString();
    const QString text = outputOf(u"pdftotext"_qs, {u"-layout"_qs, file, u"-"_qs});
    qsizetype at = -1;
    for (int i = 1; i <= 20; ++i) {
        const qsizetype next = text.indexOf(QStringLiteral("Household %1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_GE(next, 0) << i;
        if (i % 2 == 1) {
            EXPECT_GT(next, at) << "household " << i << " out of order";
        }
        if (next >= 0)
            at = next;
    }
    EXPECT_TRUE(text.contains(u"Dayton, OH"));

    // PENDREL_WINDOW_SHOTS=<folder> keeps the document to look at.
    if (const QString shots = qEnvironmentVariable("PENDREL_WINDOW_SHOTS"); !shots.isEmpty())
        QFile::copy(file, shots + u"/labels.pdf"_qs);
}

// Pieces of 250 lines: the full line table is reported once for each
// redisplay of the views and once for a whole print job, not once per line
// of every piece.
TEST_F(LabelPrint, AnItemOfTooManyLinesAsksOncePerJob)
{
    QStringList lines;
    for (int i = 1; i <= 250; ++i)
        lines.append(QString::number(i));
    label->setRefreshOn(false);
    for (int i = 1; i <= 10; ++i) {
        label->setSubstituteText(u"thedata^"_qs + lines.join(u"\r\n"_qs));
        label->AddPiece();
    }
    label->setRefreshOn(true);
    // The sheet view: eight pieces with their items.
    label->setCurrentPiece(1);
    label->McAppearance->setCurrentIndex(1);
    scriptedPrompts().answer(vbYes);
    label->show();
    QApplication::processEvents();
    ASSERT_TRUE(label->McSheetWin->isVisible());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error Handler"_qs);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(u"An internal error has been encountered."_qs));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"Subscript out of range"_qs));

    // Moving on redraws the views: a new job, one more box.
    scriptedPrompts().answer(vbYes);
    label->setCurrentPiece(9);
    QApplication::processEvents();
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);

    // Two sheets printed: one box for the job.
    scriptedPrompts().answer(vbYes);
    label->PrintRange(1, 0);
    EXPECT_EQ(scriptedPrompts().asked.size(), 3);
    const QString text = outputOf(u"pdftotext"_qs, {dir.filePath(u"labels.pdf"_qs), u"-"_qs});
    EXPECT_TRUE(text.contains(u"\n1\n"_qs)) << "the pieces still print";
}

// A printer that raises 482 on its first line drawn: one bar of a page is
// lost, as when the printer cancels a page's output.
class PageFailingPrinter : public RecordingPrinter
{
public:
    void noteCall(const QString& call) override
    {
        RecordingPrinter::noteCall(call);
        if (call.startsWith(u"Line") && !failed) {
            failed = true;
            raiseError(482);
        }
    }
    bool failed = false;
};

// A document the printer does not take at all is told once, whichever way
// the control printed it; a printer error on a page is passed over as ever.
TEST_F(LabelPrint, AJobThePrinterDoesNotTakeIsToldOnceAndAPagesErrorIsPassedOver)
{
    addAddresses(20);
    const struct
    {
        const char* what;
        bool refused;
        std::function<void(vuLabel&)> print;
    } cases[] = {
        {"all sheets, refused", true, [](vuLabel& l) { l.PrintRange(1, 0); }},
        {"one sheet by its button, refused", true, [](vuLabel& l) { l.McPrSht->click(); }},
        {"all sheets, a page's error", false, [](vuLabel& l) { l.PrintRange(1, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = std::make_shared<PageFailingPrinter>();
        device->failed = c.refused;  // a refused job meets no error before its end
        device->failEndWith = c.refused ? 482 : 0;
        installPrinters({device});
        scriptedPrompts().asked.clear();
        if (c.refused)
            scriptedPrompts().answer(vbOK);
        c.print(*label);
        ASSERT_EQ(device->documents.size(), 1);
        if (c.refused) {
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            EXPECT_EQ(scriptedPrompts().asked[0].title, u"Printer error"_qs);
            EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(
                u"The printer Recorder did not take the job, so nothing was printed."_qs))
                << scriptedPrompts().asked[0].text.toStdString();
            EXPECT_FALSE(device->documents[0].finished);
        } else {
            EXPECT_TRUE(device->failed);
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            EXPECT_TRUE(device->documents[0].finished);
            EXPECT_EQ(device->documents[0].pages.size(), 3);
        }
    }
}

// A picture given to the picture item prints once on every label, inside
// its own box only: the address beside it reads back as without the
// picture, and no pixel outside the picture's boxes differs from the sheet
// printed without it. The file holds the picture once, drawn on each label.
TEST_F(LabelPrint, APictureInksOnlyItsOwnBoxOnceOnEveryLabelAndIsStoredOnce)
{
    const ItemRef address = label->ItemProperties(1);
    address->setLeft1(1.25f);
    address->setWidth(2.25f);
    const ItemRef picture = label->ItemProperties(3);
    picture->setVisible(true);
    picture->setTextControl(QString());
    picture->setLeft1(0.25f);
    picture->setTop(0.25f);
    picture->setWidth(0.875f);
    picture->setHeight(1.25f);
    addAddresses(8);

    // As the preview gives it: into the item's own picture object.
    QImage red(60, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    picture->Picture()->setImage(red);
    label->PrintRange(1, 0);
    const QString with = dir.filePath(u"labels.pdf"_qs);
    picture->Picture()->setImage(QImage());
    const QString without = dir.filePath(u"plain.pdf"_qs);
    pdf->setOutputFile(without);
    label->PrintRange(1, 0);

    EXPECT_EQ(pendrel::test::pdfPageTexts(with), pendrel::test::pdfPageTexts(without));
    const QList<pendrel::test::PdfPlacedImage> images = pendrel::test::pdfImages(with);
    ASSERT_EQ(images.size(), 8);
    for (const pendrel::test::PdfPlacedImage& image : images)
        EXPECT_EQ(image.object, images.first().object);

    // The picture's box on each label of the sheet, in pixels at 144 dpi.
    QList<QRect> boxes;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            boxes.append(QRectF((0.5 + 4 * column + 0.25) * 144, (0.5 + 2.5 * row + 0.25) * 144,
                                0.875 * 144, 1.25 * 144)
                             .toAlignedRect()
                             .adjusted(-2, -2, 2, 2));
    const QImage shown = pendrel::test::pdfPage(with);
    const QImage plain = pendrel::test::pdfPage(without);
    ASSERT_EQ(shown.size(), plain.size());
    int outside = 0;
    QList<int> inked(boxes.size(), 0);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == plain.pixel(x, y))
                continue;
            const auto box = std::find_if(boxes.cbegin(), boxes.cend(),
                                          [&](const QRect& b) { return b.contains(x, y); });
            if (box == boxes.cend())
                ++outside;
            else
                ++inked[box - boxes.cbegin()];
        }
    EXPECT_EQ(outside, 0);
    for (qsizetype i = 0; i < inked.size(); ++i)
        EXPECT_GT(inked[i], 100) << "label " << i + 1;
}

} // namespace
