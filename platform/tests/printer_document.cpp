// The current printer on the recording back end: pages begin with their
// first output, page settings reach each page, refused values and a missing
// printer raise the runtime's errors.

#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"

#include <QPrinter>
#include <QSet>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

using pendrel::test::raisedBy;


// Drives the global printer() against a RecordingPrinter and compares what the device stored with
// what the calls asked for. SetUp makes a new device and installs it as the sole printer, so
// settings go in through printer() and results come back through device: calls logs the calls,
// documents holds the finished and open output. A document's pages carry the setup they began with
// and their drawings. Most checks on pages call EndDoc first, then read through onlyDocument. The
// installed printers are state shared by the whole process, which is why TearDown empties the
// list, and the plain test at the end does the same for itself.
class PrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = std::make_shared<RecordingPrinter>();
        installPrinters({device});
    }
    void TearDown() override { installPrinters({}); }

    // Returns a reference into the device's own record, so read it before anything more is
    // printed. The count is checked with EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    const RecordingPrinter::Document& onlyDocument() const
    {
        EXPECT_EQ(device->documents.size(), 1);
        return device->documents.first();
    }

    // Held by the test as well as installed, so a test can change what the printer offers midway
    // and still read its records after another printer has taken over.
    std::shared_ptr<RecordingPrinter> device;
};

TEST_F(PrinterTest, APageBeginsWithItsFirstOutputAndNoEmptyPageIsEjected)
{
    printer().NewPage();  // nothing printed yet: no document, no page
    EXPECT_TRUE(device->documents.isEmpty());

    printer().Print(QStringLiteral("one"));
    printer().NewPage();
    printer().NewPage();  // marks once: a page starts only with output
    printer().Print(QStringLiteral("two"));
    printer().NewPage();
    printer().EndDoc();  // the last NewPage ejects nothing

    const auto& document = onlyDocument();
    EXPECT_TRUE(document.finished);
    ASSERT_EQ(document.pages.size(), 2);
    EXPECT_EQ(document.pages[0].drawings.first().text, u"one");
    EXPECT_EQ(document.pages[1].drawings.first().text, u"two");
    // The log keeps calls that had no effect too: NewPage stands in it four times, though only two
    // pages came out.
    EXPECT_EQ(device->calls.join(u'|'),
              u"NewPage|Print \"one\"|NewPage|NewPage|Print \"two\"|NewPage|EndDoc");

    printer().EndDoc();  // an end without output starts no document
    EXPECT_EQ(device->documents.size(), 1);
}

TEST_F(PrinterTest, EachPageTakesTheSettingsOfItsBeginning)
{
    printer().setPaperSize(1);
    printer().Print(QStringLiteral("letter"));
    // The page already began with "letter", so "same page" still lands on it: page 0 keeps paper 1
    // upright with two drawings, and paper 20 sideways first shows on page 1.
    printer().setPaperSize(20);  // applies from the next page on
    printer().setOrientation(2);
    printer().Print(QStringLiteral("same page"));
    printer().NewPage();
    printer().Print(QStringLiteral("envelope"));
    printer().EndDoc();

    const auto& pages = onlyDocument().pages;
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].setup.paperNumber, 1);
    EXPECT_EQ(pages[0].setup.orientation, QPageLayout::Portrait);
    EXPECT_EQ(pages[0].drawings.size(), 2);
    EXPECT_EQ(pages[1].setup.paperNumber, 20);
    EXPECT_EQ(pages[1].setup.orientation, QPageLayout::Landscape);
    // 104.8 mm is the envelope's short side although the page is landscape: the setup holds the
    // size upright and the orientation apart from it.
    EXPECT_NEAR(pages[1].setup.pageSize.size(QPageSize::Millimeter).width(), 104.8, 0.05);
}

TEST_F(PrinterTest, PageSizeInTwipsFollowsPaperAndOrientation)
{
    // A twip is 1/1440 inch, so a width of 1048 tenths of a millimetre gives 104.8 / 25.4 * 1440 =
    // 5941.4, read as 5941. Orientation 2 swaps the two sides and leaves the paper number alone.
    const struct { int paper; int orientation; int width; int height; } cases[] = {
        {1, 1, 12240, 15840},   // Letter, 2159 x 2794 tenths of a mm
        {1, 2, 15840, 12240},
        {20, 1, 5941, 13680},   // envelope #10, 1048 x 2413
        {20, 2, 13680, 5941},
    };
    for (const auto& c : cases) {
        printer().setPaperSize(c.paper);
        printer().setOrientation(c.orientation);
        EXPECT_EQ(printer().Width(), c.width) << c.paper << "/" << c.orientation;
        EXPECT_EQ(printer().Height(), c.height) << c.paper << "/" << c.orientation;
        EXPECT_EQ(printer().PaperSize(), c.paper);
    }
}

TEST_F(PrinterTest, APageOfItsOwnSizeIsKeptWithinWhatThePrinterTakes)
{
    printer().setOrientation(1);
    printer().setWidth(5940);
    printer().setHeight(13680);
    // Setting a width or height leaves the numbered papers, and 0 is the number read for a page of
    // its own size.
    EXPECT_EQ(printer().PaperSize(), 0);
    EXPECT_EQ(printer().Width(), 5940);
    EXPECT_EQ(printer().Height(), 13680);

    printer().setOrientation(2);  // a page of its own turns like paper
    EXPECT_EQ(printer().Width(), 13680);
    EXPECT_EQ(printer().Height(), 5940);
    printer().Print(QStringLiteral("x"));
    printer().EndDoc();
    // The size is recorded upright in points, 20 twips each: 5940 / 20 = 297 and 13680 / 20 = 684,
    // even though Width() now reads 13680.
    EXPECT_EQ(onlyDocument().pages[0].setup.pageSize.size(QPageSize::Point), QSizeF(297, 684));

    // A width above the printer's maximum is cut down without an error: 14400 becomes 12240.
    device->customMaximum = QSizeF(12240, 20160);
    printer().setOrientation(1);
    printer().setWidth(14400);
    EXPECT_EQ(printer().Width(), 12240);

    // A printer that takes no sizes of its own refuses the width instead of fitting it, and the
    // earlier 12240 stays.
    device->customSizes = false;
    EXPECT_EQ(raisedBy([] { printer().setWidth(5000); }), 380);
    EXPECT_EQ(printer().Width(), 12240);
}

TEST_F(PrinterTest, RefusedValuesRaise380AndChangeNothing)
{
    // None of these is the value a refused case tries to set, so one check after the loop shows
    // whether any refusal changed something. Width() must still be the landscape envelope's 13680.
    printer().setPaperSize(20);
    printer().setOrientation(2);
    printer().setPaperBin(7);
    const struct { const char* what; std::function<void()> set; } cases[] = {
        {"paper 9 is not offered", [] { printer().setPaperSize(9); }},
        {"paper -1", [] { printer().setPaperSize(-1); }},
        {"orientation 3", [] { printer().setOrientation(3); }},
        {"bin 12 is no bin", [] { printer().setPaperBin(12); }},
        {"width 0", [] { printer().setWidth(0); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raisedBy(c.set), 380) << c.what;
    EXPECT_EQ(printer().PaperSize(), 20);
    EXPECT_EQ(printer().Orientation(), 2);
    EXPECT_EQ(printer().PaperBin(), 7);
    EXPECT_EQ(printer().Width(), 13680);
}

TEST_F(PrinterTest, ABinThePrinterLacksLeavesItsDefaultSource)
{
    device->bins = {1, 4, 15};
    // The second number is the bin recorded with the page. Bins 2 and 14 are not among 1, 4 and
    // 15, so their pages ask for 0, the printer's default source.
    const struct { int bin; int asked; } cases[] = {{4, 4}, {15, 15}, {2, 0}, {14, 0}};
    for (const auto& c : cases) {
        printer().setPaperBin(c.bin);
        printer().Print(QStringLiteral("x"));
        printer().NewPage();
    }
    printer().EndDoc();
    const auto& pages = onlyDocument().pages;
    // Four pages, not five: the NewPage after the last "x" is followed only by EndDoc.
    ASSERT_EQ(pages.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages[i].setup.bin, cases[i].asked) << cases[i].bin;
    EXPECT_EQ(printer().PaperBin(), 14);  // it still reads as set
}

TEST_F(PrinterTest, BinsNameQtsPaperSources)
{
    // The result is -1 for a number that names no paper source, as with 0, 12, 13 and 16.
    const struct { int bin; int source; } cases[] = {
        {1, QPrinter::OnlyOne}, {2, QPrinter::Lower}, {4, QPrinter::Manual},
        {5, QPrinter::Envelope}, {7, QPrinter::Auto}, {11, QPrinter::LargeCapacity},
        {14, QPrinter::Cassette}, {15, QPrinter::FormSource}, {0, -1}, {12, -1}, {13, -1}, {16, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paperSourceOfBin(c.bin), c.source) << c.bin;
}

TEST_F(PrinterTest, WithoutAUsablePrinterEveryMemberRaises482)
{
    device->usable = false;
    const std::function<void()> members[] = {
        [] { printer().DeviceName(); },      [] { printer().Width(); },
        [] { printer().setPaperSize(1); },   [] { printer().Print(QStringLiteral("x")); },
        [] { printer().NewPage(); },         [] { printer().EndDoc(); },
        [] { printer().TwipsPerPixelX(); },  [] { printer().PhysicalOffsetY(); },
        [] { printer().papers(); },          [] { printer().TextWidth(QStringLiteral("x")); },
    };
    for (const auto& member : members)
        EXPECT_EQ(raisedBy(member), 482);
    // Opening by name does not raise here; a handle of 0 reports the failure.
    EXPECT_EQ(openPrinter(QStringLiteral("Recorder")), 0);

    installPrinters({});
    // With no printer installed, device() answers null instead of raising, unlike the members in
    // the table.
    EXPECT_EQ(printer().device(), nullptr);
    for (const auto& member : members)
        EXPECT_EQ(raisedBy(member), 482);
}

TEST_F(PrinterTest, PrintMovesDownALineOrAlongTheText)
{
    printer().setCurrentX(100);
    printer().setCurrentY(200);
    const double line = printer().TextHeight(QStringLiteral("X"));
    const double width = printer().TextWidth(QStringLiteral("abc"));
    EXPECT_GT(line, 0);
    // A carriage return with its line feed counts as one break, so this text is three lines high.
    // The width of a text with several lines is that of its widest line.
    EXPECT_DOUBLE_EQ(printer().TextHeight(QStringLiteral("a\r\nb\nc")), 3 * line);
    EXPECT_DOUBLE_EQ(printer().TextWidth(QStringLiteral("abc\r\na")), width);

    // With false the position stays on the line and moves right by the text's width, so "def"
    // starts at 100 + width. The Print after it ends the line: X returns to 0, not to the 100 set
    // before, and Y goes down one line.
    printer().Print(QStringLiteral("abc"), false);
    EXPECT_DOUBLE_EQ(printer().CurrentX(), 100 + width);
    printer().Print(QStringLiteral("def"));
    EXPECT_DOUBLE_EQ(printer().CurrentX(), 0);
    EXPECT_DOUBLE_EQ(printer().CurrentY(), 200 + line);
    printer().EndDoc();

    const auto& drawings = onlyDocument().pages[0].drawings;
    ASSERT_EQ(drawings.size(), 2);
    EXPECT_EQ(drawings[0].rect.topLeft(), QPointF(100, 200));
    EXPECT_EQ(drawings[1].rect.topLeft(), QPointF(100 + width, 200));
}

TEST_F(PrinterTest, LinesBoxesAndPicturesUseThePenOfTheMoment)
{
    printer().setForeColor(Qt::blue);
    printer().setDrawWidth(3);
    printer().setDrawStyle(2);
    printer().Line(QPointF(100, 200), QPointF(300, 400));
    printer().setDrawStyle(0);
    // The corners come in reverse order, yet the box is recorded from its top left: 100, 200 with
    // a width and height of 400.
    printer().Line(QPointF(500, 600), QPointF(100, 200), LineShape::Box);  // any two corners
    printer().setForeColor(Qt::green);
    printer().Line(QPointF(0, 0), QPointF(50, 60), LineShape::FilledBox);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    printer().PaintPicture(picture, 10, 20, 30, 40);
    // An empty picture raises 481 and a pen width of 0 raises 380. Neither leaves a drawing, so
    // four are expected below.
    EXPECT_EQ(raisedBy([] { printer().PaintPicture(QImage(), 0, 0, 1, 1); }), 481);
    EXPECT_EQ(raisedBy([] { printer().setDrawWidth(0); }), 380);
    printer().EndDoc();

    using Kind = RecordingPrinter::Drawing::Kind;
    const auto& drawings = onlyDocument().pages[0].drawings;
    ASSERT_EQ(drawings.size(), 4);
    EXPECT_EQ(drawings[0].kind, Kind::Line);
    EXPECT_EQ(drawings[0].rect, QRectF(QPointF(100, 200), QPointF(300, 400)));
    EXPECT_EQ(drawings[0].color, QColor(Qt::blue));
    EXPECT_EQ(drawings[0].width, 3);
    EXPECT_EQ(drawings[0].style, Qt::DotLine);
    EXPECT_EQ(drawings[1].kind, Kind::Box);
    EXPECT_EQ(drawings[1].rect, QRectF(100, 200, 400, 400));
    EXPECT_EQ(drawings[1].style, Qt::SolidLine);
    EXPECT_EQ(drawings[2].kind, Kind::FilledBox);
    EXPECT_EQ(drawings[2].color, QColor(Qt::green));
    EXPECT_EQ(drawings[3].kind, Kind::Picture);
    EXPECT_EQ(drawings[3].rect, QRectF(10, 20, 30, 40));
}

TEST_F(PrinterTest, AnotherPrinterEndsTheOpenDocumentAndStartsFromItsDefaults)
{
    auto other = std::make_shared<RecordingPrinter>(QStringLiteral("Other"));
    other->paperList = {paper(9, QStringLiteral("A4"), 2100, 2970)};
    printer().setPaperSize(20);
    printer().setOrientation(2);
    printer().Print(QStringLiteral("on the first"));
    // Changing the device in the middle of a document finishes that document on the old printer.
    // Paper 20 and landscape are not carried over: the new printer starts with its own paper 9,
    // upright.
    printer().setDevice(other);
    // Here onlyDocument still reads the first printer, since the fixture's device was not
    // replaced.
    EXPECT_TRUE(onlyDocument().finished);
    EXPECT_FALSE(printer().printing());
    EXPECT_EQ(printer().DeviceName(), u"Other");
    EXPECT_EQ(printer().PaperSize(), 9);
    EXPECT_EQ(printer().Orientation(), 1);
}

TEST_F(PrinterTest, HandlesOpenPrintersByNameWithoutRegardToCase)
{
    auto other = std::make_shared<RecordingPrinter>(QStringLiteral("Other"));
    installPrinters({device, other});
    const int handle = openPrinter(QStringLiteral("OTHER"));
    EXPECT_GT(handle, 0);
    EXPECT_EQ(printerOfHandle(handle), other);
    EXPECT_EQ(openPrinter(QStringLiteral("Missing")), 0);
    closePrinter(handle);
    // A closed handle no longer finds its printer, though the printer itself is still installed.
    EXPECT_EQ(printerOfHandle(handle), nullptr);
}

TEST(PrinterCollection, FoundFromTheSystemEndsWithThePdfPrinter)
{
    resetPrinters();
    const auto all = Printers();
    // Stops the test on an empty list, because last() and first() need an element.
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.last()->deviceName(), u"Print to PDF");
    EXPECT_EQ(printer().device(), all.first());

    // Every paper of the PDF printer has a number of its own; Letter is 1.
    const QList<PrinterPaper> papers = all.last()->papers();
    // A set drops repeated numbers, so equal sizes mean that no two papers share one.
    QSet<int> numbers;
    for (const auto& paper : papers)
        numbers.insert(paper.number);
    EXPECT_EQ(numbers.size(), papers.size());
    EXPECT_EQ(all.last()->defaultPaperNumber(), 1);
    installPrinters({});
}

} // namespace
