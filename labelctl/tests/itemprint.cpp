// An item printed straight on the printer: where its parts land on paper
// against the screen, the cuts at the item's bottom and the page's, a
// hand-fed envelope, a missing printer, and a PDF that reads as the screen.

#include "itemtesting.h"
#include "labelctl/control/memorypropertybag.h"
#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/vuitem.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/records/stdobjects.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vulbl;
using vulbl::test::FixedMeasurer;
using Drawing = pendrel::RecordingPrinter::Drawing;
using pendrel::test::scriptedPrompts;

namespace {

constexpr OleColor Yellow = 0x00FFFF;

PictureRef redPicture()
{
    PictureRef picture = newStdPicture();
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    picture->setImage(red);
    return picture;
}

// A recording printer of 1440 dots per inch whose printable area starts 120
// twips right and 240 down from the paper's corner, on Letter upright.
class ItemPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pendrel::envelopePlacement() = pendrel::EnvelopePlacement();
        device = std::make_shared<pendrel::RecordingPrinter>();
        device->dpi = 1440;
        device->offset = QPoint(120, 240);
        pendrel::installPrinters({device});
        pendrel::printer().setPaperSize(1);
    }
    void TearDown() override
    {
        pendrel::installPrinters({});
        pendrel::envelopePlacement() = pendrel::EnvelopePlacement();
    }

    // An item of 2000 x 1000 twips, top-left aligned, 100 twips a character
    // and `lineHeight` a line.
    std::unique_ptr<vuItem> newItem(double lineHeight = 200)
    {
        auto item = std::make_unique<vuItem>();
        item->InitProperties();
        item->setDontPaint(true);
        item->setMeasurers(std::make_shared<FixedMeasurer>(100, lineHeight, true),
                           std::make_shared<FixedMeasurer>(100, lineHeight));
        item->setBorderStyle(0);
        item->setAlignVertical(0);
        item->setWidth(2000);
        item->setHeight(1000);
        return item;
    }

    // What the item prints at the page position, as one document.
    QList<Drawing> printed(vuItem& item, int32_t left, int32_t top)
    {
        item.PrintSelf(left, top);
        pendrel::printer().EndDoc();
        if (device->documents.isEmpty() || device->documents.back().pages.isEmpty())
            return {};
        return device->documents.back().pages[0].drawings;
    }

    static QList<Drawing> ofKind(const QList<Drawing>& drawings, Drawing::Kind kind)
    {
        QList<Drawing> found;
        for (const Drawing& drawing : drawings)
            if (drawing.kind == kind)
                found.append(drawing);
        return found;
    }

    static QList<QPointF> textCorners(const QList<Drawing>& drawings)
    {
        QList<QPointF> corners;
        for (const Drawing& drawing : ofKind(drawings, Drawing::Text))
            corners.append(drawing.rect.topLeft());
        return corners;
    }

    // What the screen draws of the item at the page position.
    static QList<MetaText> onScreen(vuItem& item, int32_t left, int32_t top)
    {
        ImageDevice screen(QSize(200, 200), 1440);
        vuMetaCls surface;
        EXPECT_TRUE(surface.CreateMetaObject(&screen));
        item.MFRender(surface, left, top);
        return vulbl::test::textsOf(*surface.RecordingDC());
    }

    std::shared_ptr<pendrel::RecordingPrinter> device;
};

TEST_F(ItemPrintTest, PaperAndScreenDifferWhereTheyShould)
{
    const struct Case
    {
        const char* what;
        std::function<void(vuItem&)> set;
        int screenTexts, paperTexts;
        int screenPictures, paperPictures;
        int paperFilledBoxes;
    } cases[] = {
        {"a lone line break", [](vuItem& i) { i.setTextSubstitute(QStringLiteral("thedata^\r\n")); },
         0, 1, 0, 0, 0},
        {"a list of just thedata^ with a picture",
         [](vuItem& i) {
             i.setTextSubstitute(QStringLiteral("thedata^"));
             i.setPicture(redPicture());
         },
         1, 1, 1, 0, 0},
        {"a picture on a transparent item",
         [](vuItem& i) {
             i.setPicture(redPicture());
             i.setBackStyle(0);
         },
         1, 1, 0, 1, 0},
        {"a picture on an opaque item", [](vuItem& i) { i.setPicture(redPicture()); }, 1, 1, 1,
         1, 0},
        {"white backs (the default) print no background",
         [](vuItem& i) { i.setBackColor(Yellow); }, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto item = newItem();
        item->setTextControl(QStringLiteral("ab"));
        c.set(*item);
        const auto screenTexts = onScreen(*item, 1000, 2000);
        ImageDevice screen(QSize(200, 200), 1440);
        vuMetaCls surface;
        ASSERT_TRUE(surface.CreateMetaObject(&screen));
        int32_t left = 1000, top = 2000;
        item->MFRender(surface, left, top);
        int screenPictures = 0;
        for (const MetaRecord& record : surface.RecordingDC()->records())
            screenPictures += std::holds_alternative<MetaImage>(record);
        const auto paper = printed(*item, 1000, 2000);
        EXPECT_EQ(screenTexts.size(), c.screenTexts) << c.what;
        EXPECT_EQ(screenPictures, c.screenPictures) << c.what;
        EXPECT_EQ(ofKind(paper, Drawing::Text).size(), c.paperTexts) << c.what;
        EXPECT_EQ(ofKind(paper, Drawing::Picture).size(), c.paperPictures) << c.what;
        EXPECT_EQ(ofKind(paper, Drawing::FilledBox).size(), c.paperFilledBoxes) << c.what;
    }
}

TEST_F(ItemPrintTest, PartsLandAtThePagePositionLessTheMargins)
{
    auto item = newItem();
    item->setTextControl(QStringLiteral("ab"));
    item->setBorderStyle(1);
    item->setPicture(redPicture());
    item->setAlignVertical(2);
    item->setFontColor(0x0000FF);
    FontRef font = newStdFont();
    font->setName(QStringLiteral("Liberation Sans"));
    font->setSize(12.4);
    item->setFont(font);
    const auto screen = onScreen(*item, 1000, 2000);
    const auto paper = printed(*item, 1000, 2000);

    // The picture fills the width at the bottom: 2000 x 1000 twips of 2:1.
    const auto pictures = ofKind(paper, Drawing::Picture);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].rect, QRectF(880, 1760, 2000, 1000));
    // A black outline of the full size.
    const auto boxes = ofKind(paper, Drawing::Box);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].rect, QRectF(880, 1760, 2000, 1000));
    EXPECT_EQ(boxes[0].color, QColor(Qt::black));
    // The text 6 twips inside it, at the bottom: 2006 + 988 - 200.
    const auto texts = ofKind(paper, Drawing::Text);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].rect.topLeft(), QPointF(1006 - 120, 2794 - 240));
    EXPECT_EQ(texts[0].color, QColor(Qt::red));
    EXPECT_EQ(texts[0].text, u"ab");
    // The paper takes the exact size, the screen whole points.
    EXPECT_DOUBLE_EQ(texts[0].font.pointSizeF(), 12.4);
    ASSERT_EQ(screen.size(), 1);
    EXPECT_EQ(screen[0].font.pixelSize(), 240);
}

TEST_F(ItemPrintTest, ABackgroundPrintsWhenWhiteBacksAreOff)
{
    auto item = newItem();
    MemoryPropertyBag bag;
    bag.WriteProperty(QStringLiteral("PrintWhiteBacks"), false);
    bag.WriteProperty(QStringLiteral("BackColor"), double(Yellow));
    bag.WriteProperty(QStringLiteral("BorderStyle"), 0);
    bag.WriteProperty(QStringLiteral("AlignVertical"), 0);
    item->ReadProperties(bag, item->Font());
    item->setTextControl(QStringLiteral("ab"));
    const auto paper = printed(*item, 1000, 2000);
    ASSERT_FALSE(paper.isEmpty());
    EXPECT_EQ(paper[0].kind, Drawing::FilledBox);
    EXPECT_EQ(paper[0].rect, QRectF(880, 1760, 2000, 1000));
    EXPECT_EQ(paper[0].color, QColor(Qt::yellow));
}

TEST_F(ItemPrintTest, RightAlignedLinesEndAtTheEdgeOnPaper)
{
    const struct { int horizontal; double paperX; int screenX; } cases[] = {
        {0, 1000, 1000},
        {2, 1900, 1900},
        {1, 2800, 2700},  // one space further right than on screen
    };
    for (const auto& c : cases) {
        auto item = newItem();
        item->setAlignHorizontal(c.horizontal);
        item->setTextControl(QStringLiteral(" ab "));
        const auto screen = onScreen(*item, 1000, 2000);
        ASSERT_EQ(screen.size(), 1);
        EXPECT_EQ(screen[0].at.x(), c.screenX);
        const auto corners = textCorners(printed(*item, 1000, 2000));
        ASSERT_EQ(corners.size(), 1);
        EXPECT_EQ(corners[0].x(), c.paperX - 120) << c.horizontal;
    }
}

TEST_F(ItemPrintTest, PaperLinesAdvanceByTheExactLineHeight)
{
    auto item = newItem(200.4);
    item->setTextControl(QStringLiteral("a\r\nb\r\nc"));
    const auto screen = onScreen(*item, 1000, 2000);
    ASSERT_EQ(screen.size(), 3);
    EXPECT_EQ(screen[2].at.y(), 2400);
    const auto corners = textCorners(printed(*item, 1000, 2000));
    ASSERT_EQ(corners.size(), 3);
    EXPECT_DOUBLE_EQ(corners[2].y(), 2000 - 240 + 2 * 200.4);
}

TEST_F(ItemPrintTest, ThePaperCutsTheTextWhereTheScreenDoes)
{
    // Tops at 2000, 2200, ... on the page. The screen keeps those more than
    // 160 twips above the bottom at 3000 (five), and so does the paper,
    // whatever the printable area's corner.
    auto item = newItem();
    item->setTextControl(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
    EXPECT_EQ(onScreen(*item, 1000, 2000).size(), 5);
    for (const QPoint offset : {QPoint(120, 240), QPoint(0, 0), QPoint(360, 720)}) {
        device->offset = offset;
        const auto corners = textCorners(printed(*item, 1000, 2000));
        ASSERT_EQ(corners.size(), 5) << offset.y();
        EXPECT_EQ(corners[4].y(), 2800 - offset.y());
    }
}

TEST_F(ItemPrintTest, AHandFedEnvelopeMovesEverythingAndLiftsTheCut)
{
    // A #10 envelope fed at the far edge, centred: on Letter turned the
    // shift is the page's width less the envelope's, and half the heights'
    // difference.
    pendrel::printer().setOrientation(2);
    pendrel::envelopePlacement() = pendrel::EnvelopePlacement{2, 2, 13680, 5940};
    auto item = newItem();
    item->setPicture(redPicture());
    item->setBorderStyle(1);
    item->setTextControl(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
    const auto paper = printed(*item, 1000, 2000);
    const QPointF shift(2160, 3150);
    const auto pictures = ofKind(paper, Drawing::Picture);
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures[0].rect.topLeft(), QPointF(880, 1760) + shift);
    const auto boxes = ofKind(paper, Drawing::Box);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].rect.topLeft(), QPointF(880, 1760) + shift);
    // All eight lines, past the item's bottom.
    const auto corners = textCorners(paper);
    ASSERT_EQ(corners.size(), 8);
    EXPECT_EQ(corners[0], QPointF(1006 - 120, 2006 - 240) + shift);
    EXPECT_EQ(corners[7].y(), 2006 - 240 + 3150 + 7 * 200);
}

TEST_F(ItemPrintTest, NothingPrintsFromTheLineThatReachesThePageBottom)
{
    // Letter is 15840 twips high: a line whose top on the paper plus its
    // height reaches that is left out, and so is every line after it.
    auto item = newItem();
    item->setHeight(3000);
    item->setTextControl(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
    const auto corners = textCorners(printed(*item, 1000, 15000));
    ASSERT_EQ(corners.size(), 4);
    EXPECT_EQ(corners[3].y(), 14760 + 3 * 200);
}

TEST_F(ItemPrintTest, AMissingPrinterPassesSilently)
{
    device->usable = false;
    auto item = newItem();
    item->setBorderStyle(1);
    item->setPicture(redPicture());
    item->setTextControl(QStringLiteral("ab"));
    int32_t left = 1000, top = 2000;
    item->PrintSelf(left, top);
    EXPECT_TRUE(device->documents.isEmpty());
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    // The screen still draws, unwrapped.
    EXPECT_EQ(onScreen(*item, 0, 0).size(), 1);
}

// On the PDF printer with Liberation Sans: the lines pdftotext reads are the
// lines the screen draws.
TEST(ItemPdf, ThePrintedLinesAreTheScreensLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pdf = std::make_shared<pendrel::PdfPrinter>();
    const QString file = dir.filePath(QStringLiteral("item.pdf"));
    pdf->setOutputFile(file);
    pendrel::installPrinters({pdf});
    pendrel::printer().setPaperSize(1);

    vuItem item;
    item.InitProperties();
    item.setDontPaint(true);
    item.setBorderStyle(0);
    item.setAlignVertical(0);
    FontRef font = newStdFont();
    font->setName(QStringLiteral("Liberation Sans"));
    font->setSize(12);
    item.setFont(font);
    item.setWidth(2000);
    item.setHeight(1440);
    item.setTextControl(QStringLiteral("<<thedata>>"));
    item.setTextSubstitute(
        QStringLiteral("thedata^The quick brown fox jumps over the lazy dog"));

    ImageDevice screen(QSize(400, 300));
    vuMetaCls surface;
    ASSERT_TRUE(surface.CreateMetaObject(&screen));
    int32_t left = 1440, top = 1440;
    item.MFRender(surface, left, top);
    const QStringList screenLines = vulbl::test::linesOf(*surface.RecordingDC());
    ASSERT_EQ(screenLines.size(), 3) << screenLines.join(u'|').toStdString();

    item.PrintSelf(left, top);
    pendrel::printer().EndDoc();
    pendrel::installPrinters({});

    QProcess process;
    process.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(30000));
    QStringList paperLines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            paperLines.append(line.trimmed());
    EXPECT_EQ(paperLines, screenLines);
}

} // namespace
