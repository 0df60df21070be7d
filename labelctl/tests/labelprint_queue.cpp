// Label sheets printed on a print queue of a scheduler started for the
// test: the queue receives the document "Print to PDF" makes of the same
// job, placed where the queue's printable area puts it.

#include "labelprintfixture.h"

#include "platform/printer/cupsprinter.h"
#include "tests/support/fontset.h"
#include "tests/support/outcomes.h"
#include "tests/support/pagematch.h"
#include "tests/support/privatescheduler.h"

#include <QRegularExpression>

#include <optional>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

// The same fonts on every machine: Devanagari, Thai, CJK and a colour emoji
// font among them, nothing for Tamil.
[[maybe_unused]] const bool pinned = test::useFontSet("scripts.conf");

// One line of text as pdftotext finds it, in points from the page's top
// left corner.
struct LineBox
{
    QString text;
    double xMin, yMin, xMax, yMax;
};

QList<LineBox> lineBoxes(const QString& path)
{
    const QString layout =
        test::outputOf(u"pdftotext"_qs, {u"-bbox-layout"_qs, path, u"-"_qs});
    static const QRegularExpression linePattern(
        u"<line xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*?)</line>"_qs,
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(u"<word [^>]*>([^<]*)</word>"_qs);
    QList<LineBox> lines;
    for (auto it = linePattern.globalMatch(layout); it.hasNext();) {
        const QRegularExpressionMatch line = it.next();
        QStringList words;
        for (auto w = word.globalMatch(line.captured(5)); w.hasNext();)
            words << w.next().captured(1);
        lines.append({words.join(u' '), line.captured(1).toDouble(), line.captured(2).toDouble(),
                      line.captured(3).toDouble(), line.captured(4).toDouble()});
    }
    return lines;
}

class QueueLabels : public vulbl::test::LabelPrintTest
{
protected:
    void SetUp() override
    {
        LabelPrintTest::SetUp();
        ASSERT_TRUE(queue.failure().isEmpty()) << queue.failure().toStdString();
        installPrinters({queue.device(), pdf});
    }

    // The pieces printed on the queue: the document it received.
    QString printOnQueue()
    {
        printer().setDevice(queue.device());
        const QString document = queue.receive([this] { label->PrintRange(1, 0); });
        EXPECT_FALSE(document.isEmpty());
        return document;
    }

    // The pieces printed to "Print to PDF": its file.
    QString printToPdf()
    {
        printer().setDevice(pdf);
        label->PrintRange(1, 0);
        return dir.filePath(u"labels.pdf"_qs);
    }

    // A sheet's one page as the queue received it and as the PDF shows it.
    struct Sheet
    {
        QImage paper;
        QImage shown;
    };

    // A piece for each text, printed on the queue and to PDF; nothing when
    // either is not one page.
    std::optional<Sheet> printBothWays(const QStringList& texts)
    {
        label->setRefreshOn(false);
        for (const QString& text : texts) {
            label->setSubstituteText(u"thedata^"_qs + text);
            label->AddPiece();
        }
        label->setRefreshOn(true);
        const QList<QImage> paper = test::pdfPageImages(printOnQueue());
        const QList<QImage> shown = test::pdfPageImages(printToPdf());
        EXPECT_EQ(paper.size(), 1);
        EXPECT_EQ(shown.size(), 1);
        if (paper.size() != 1 || shown.size() != 1)
            return std::nullopt;
        return Sheet{paper[0], shown[0]};
    }

    test::SchedulerQueue queue;
};

// The 5160 sheet's labels, in points from the page's top left corner:
// two across, four down.
QList<QRectF> labelBoxes()
{
    QList<QRectF> boxes;
    for (int down = 0; down < 4; ++down)
        for (int across = 0; across < 2; ++across)
            boxes.append(QRectF((0.5 + 4 * across) * 72, (0.5 + 2.5 * down) * 72, 3.75 * 72,
                                2.25 * 72));
    return boxes;
}

// Addresses in every script, one a label: what the queue prints is what the
// PDF shows, glyph for glyph, the colour emoji in colour and the Tamil no
// font has as its boxes, every line in its label.
TEST_F(QueueLabels, EveryScriptPrintsOnPaperAsInThePdf)
{
    const QStringList addresses = {
        u"Zoë Müller\r\nStraße 12"_qs,
        u"דוד כהן\r\nרחוב הרצל 5"_qs,
        u"مُحَمَّد عَلِيّ, IL 62704\r\nSpringfield"_qs,
        u"क्षत्रिय श्रीवास्तव\r\nDayton, OH"_qs,
        u"สมชาย ใจดี\r\nDayton, OH"_qs,
        u"王小明\r\n北京市"_qs,
        u"Pizza 🍕 👍\r\nDayton, OH"_qs,
        u"Smith தமிழ் செல்வன்\r\nDayton, OH"_qs,
    };
    const std::optional<Sheet> sheet = printBothWays(addresses);
    ASSERT_TRUE(sheet);
    const test::PageMismatch mismatch = test::comparePages(sheet->paper, sheet->shown);
    EXPECT_LT(mismatch.worst(), 0.002) << mismatch.describe();
    // The emoji are there in colour.
    EXPECT_GT(mismatch.colour[0], 200) << mismatch.describe();
    EXPECT_EQ(test::inkOutside(sheet->paper, labelBoxes()), 0);
}

// Texts taller than their item, whose bottom lies 0.1" above the label's:
// on the queue's paper the text stops where the PDF stops it, whatever
// the queue's printable area, and nothing runs into the next label. The
// Tamil, which no font has, wraps as boxes; the long Latin name is wider
// than the item and is broken by characters.
TEST_F(QueueLabels, TextTallerThanItsLabelStopsAtItsEdgeAsInThePdf)
{
    label->BarCodeProperties()->setVisible(false);
    label->ItemProperties(1)->setHeight(1.9f);
    const std::optional<Sheet> sheet = printBothWays({
        u"செல்வன் தமிழ் "_qs.repeated(24),
        u"Wolfeschlegelsteinhausenbergerdorff"_qs.repeated(14),
        u"Maximilian Bartholomew Hohenzollern-Sigmaringen "_qs.repeated(10),
    });
    ASSERT_TRUE(sheet);
    const test::PageMismatch mismatch = test::comparePages(sheet->paper, sheet->shown);
    EXPECT_LT(mismatch.worst(), 0.002) << mismatch.describe();
    EXPECT_EQ(test::inkOutside(sheet->shown, labelBoxes()), 0);
    EXPECT_EQ(test::inkOutside(sheet->paper, labelBoxes()), 0);
}

// Four Latin labels land on the queue's paper where they landed when Qt's
// own engine drew them for the queue: each line's box as pdftotext found it
// in the document the queue received then.
TEST_F(QueueLabels, ALatinSheetLandsWhereItAlwaysHas)
{
    const LineBox landed[] = {
        {u"Household 01"_qs, 54.000, 54.000, 121.905, 66.267},
        {u"01 Oak Street"_qs, 54.000, 66.268, 121.852, 78.534},
        {u"Dayton, OH"_qs, 54.000, 78.535, 111.428, 90.802},
        {u"Household 02"_qs, 342.000, 54.000, 409.905, 66.267},
        {u"02 Oak Street"_qs, 342.000, 66.268, 409.852, 78.534},
        {u"Dayton, OH"_qs, 342.000, 78.535, 399.428, 90.802},
        {u"Household 03"_qs, 54.000, 234.000, 121.905, 246.267},
        {u"03 Oak Street"_qs, 54.000, 246.268, 121.852, 258.534},
        {u"Dayton, OH"_qs, 54.000, 258.535, 111.428, 270.802},
        {u"Household 04"_qs, 342.000, 234.000, 409.905, 246.267},
        {u"04 Oak Street"_qs, 342.000, 246.268, 409.852, 258.534},
        {u"Dayton, OH"_qs, 342.000, 258.535, 399.428, 270.802},
    };
    addAddresses(4);
    const QString document = printOnQueue();
    EXPECT_TRUE(test::outputOf(u"pdfinfo"_qs, {document})
                    .contains(QRegularExpression(u"Page size:\\s+612 x 792 pts"_qs)));
    const QList<LineBox> lines = lineBoxes(document);
    ASSERT_EQ(lines.size(), qsizetype(std::size(landed)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LineBox& was = landed[i];
        const LineBox& is = lines[i];
        SCOPED_TRACE(was.text.toStdString());
        EXPECT_EQ(is.text, was.text);
        EXPECT_NEAR(is.xMin, was.xMin, 0.1);
        EXPECT_NEAR(is.yMin, was.yMin, 0.1);
        EXPECT_NEAR(is.xMax, was.xMax, 0.1);
        EXPECT_NEAR(is.yMax, was.yMax, 0.1);
    }
}

} // namespace
