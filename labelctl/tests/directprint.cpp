// Printing straight on the printer: the printable area's margins, the shift
// of a hand-fed envelope, and boxes drawn through both.

#include "labelctl/support/directprint.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;

namespace {

class DirectPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        envelopePlacement() = EnvelopePlacement();
        device = std::make_shared<RecordingPrinter>();
        installPrinters({device});
        printer().setPaperSize(1);
    }
    void TearDown() override
    {
        installPrinters({});
        envelopePlacement() = EnvelopePlacement();
    }

    std::shared_ptr<RecordingPrinter> device;
};

TEST_F(DirectPrintTest, EnvelopeShiftForEveryFeedPosition)
{
    // A 9.5 x 4.125 inch envelope on Letter: turned, the page is 2160 twips
    // wider and 6300 higher than it; upright, 1440 narrower and 9900 higher.
    const struct { int position; int offset; int orientation; int envHeight; QPoint shift; } cases[] = {
        {0, 0, 2, 5940, {0, 0}},          // nothing placed yet
        {0, 2, 1, 5940, {0, 0}},
        {1, 0, 2, 5940, {0, 0}},
        {1, 2, 2, 5940, {2160, 0}},
        {2, 0, 2, 5940, {0, 3150}},
        {2, 2, 2, 5940, {2160, 3150}},
        {3, 0, 2, 5940, {0, 6300}},
        {3, 2, 2, 5940, {2160, 6300}},
        {4, 0, 1, 5940, {0, 0}},
        {4, 2, 1, 5940, {0, 9900}},
        {5, 0, 1, 5940, {-720, 0}},       // longer than the page is wide
        {5, 2, 1, 5940, {-720, 9900}},
        {6, 0, 1, 5940, {-1440, 0}},
        {6, 2, 1, 5940, {-1440, 9900}},
        {6, 1, 1, 5940, {-1440, 0}},      // only 2 is the far edge
        {2, 0, 1, 5940, {0, 4950}},       // a landscape position on an upright page
        {5, 0, 2, 5940, {1080, 0}},
        {2, 0, 2, 5939, {0, 3150}},       // half of 6301: a half goes to the even number
        {2, 0, 2, 5937, {0, 3152}},       // half of 6303
        {7, 2, 2, 5940, {0, 0}},          // no feed position
    };
    for (const auto& c : cases) {
        envelopePlacement() = EnvelopePlacement{c.position, c.offset, 13680, c.envHeight};
        printer().setOrientation(c.orientation);
        EXPECT_EQ(EnvelopeShift(), c.shift)
            << "position " << c.position << " offset " << c.offset << " orientation "
            << c.orientation << " height " << c.envHeight;
    }
}

TEST_F(DirectPrintTest, MarginsAreThePhysicalOffsetsInWholeTwips)
{
    const struct { int dpi; QPoint offset; int left; int top; } cases[] = {
        {600, {75, 50}, 180, 120},
        {960, {5, 3}, 8, 4},     // 7.5 and 4.5 twips: halves go to the even number
        {1200, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        device->dpi = c.dpi;
        device->offset = c.offset;
        EXPECT_EQ(LeftMargin(), c.left) << c.dpi;
        EXPECT_EQ(TopMargin(), c.top) << c.dpi;
    }

    device->usable = false;  // the printer error is passed over: no margin
    EXPECT_EQ(LeftMargin(), 0);
    EXPECT_EQ(TopMargin(), 0);
    installPrinters({});
    EXPECT_EQ(LeftMargin(), 0);
    EXPECT_EQ(TopMargin(), 0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(DirectPrintTest, PrintRectDrawsFilledOrOutlinedWhereThePaperHasIt)
{
    device->dpi = 600;
    device->offset = QPoint(75, 50);  // 180 and 120 twips
    printer().setForeColor(Qt::red);
    PrintRect(1000, 2000, 500, 300, true);
    printer().setForeColor(Qt::black);
    PrintRect(1000, 2000, 500, 300, false);

    // A hand-fed envelope, position 2 near edge, on Letter turned.
    envelopePlacement() = EnvelopePlacement{2, 0, 13680, 5940};
    printer().setOrientation(2);
    PrintRect(1000, 2000, 500, 300, false);
    printer().EndDoc();

    ASSERT_EQ(device->documents.size(), 1);
    const auto& drawings = device->documents[0].pages[0].drawings;
    ASSERT_EQ(drawings.size(), 3);
    using Kind = RecordingPrinter::Drawing::Kind;
    EXPECT_EQ(drawings[0].kind, Kind::FilledBox);
    EXPECT_EQ(drawings[0].rect, QRectF(820, 1880, 500, 300));
    EXPECT_EQ(drawings[0].color, QColor(Qt::red));
    EXPECT_EQ(drawings[1].kind, Kind::Box);
    EXPECT_EQ(drawings[1].rect, QRectF(820, 1880, 500, 300));
    EXPECT_EQ(drawings[1].color, QColor(Qt::black));
    EXPECT_EQ(drawings[2].kind, Kind::Box);
    EXPECT_EQ(drawings[2].rect, QRectF(820, 1880 + 3150, 500, 300));
}

TEST_F(DirectPrintTest, PrintRectWithoutAPrinterDrawsNothingAndAsksNothing)
{
    installPrinters({});
    PrintRect(0, 0, 100, 100, true);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    EXPECT_TRUE(device->documents.isEmpty());
}

} // namespace
