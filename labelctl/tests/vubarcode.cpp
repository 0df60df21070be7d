// The bar code control: its values and property bag, painting its own
// window, the lines it records for the screen and the boxes it prints.

#include "labelctl/control/memorypropertybag.h"
#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/postnet.h"
#include "labelctl/engine/vubarcode.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/records/stdobjects.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using pendrel::test::scriptedPrompts;
using Kind = RecordingPrinter::Drawing::Kind;

namespace {

// POSTNET for 12345: a framing bar, five symbols a digit, five for the check digit and a closing
// bar, 1 + 25 + 5 + 1 = 32 symbols. The digits add up to 15, so the check digit is 5, which brings
// the sum to 20. A 1 stands for a full bar and a dot for a half bar.
const QString Zip12345 = QStringLiteral("1...11..1.1..11..1..1.1.1..1.1.1");

// Counts pixels darker than grey 64. The default back colour has grey 192, and pure red comes to
// 87 in qGray, so neither passes for a bar.
int inkedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 64;
    return count;
}

// Copies out the line records in drawing order and skips other kinds. A rendered control gives its
// four outline lines first, so the first bar is at index 4.
std::vector<MetaLine> linesOf(const vuMetaCls& surface)
{
    std::vector<MetaLine> lines;
    for (const MetaRecord& record : surface.RecordingDC()->records()) {
        if (const auto* line = std::get_if<MetaLine>(&record))
            lines.push_back(*line);
    }
    return lines;
}

TEST(BarcodeValues, ANewControlShowsTheSampleAndStoresOnlyWhatDiffers)
{
    // The order of the next checks matters: BarCode() changes what captionText() returns, so the
    // caption has to be read once before it.
    vuBarcode code;
    EXPECT_EQ(code.captionText(), u"orwBracode");
    EXPECT_EQ(code.BarCode(), u"45678");
    EXPECT_EQ(code.captionText(), u"45678");  // reading the code shows it
    EXPECT_EQ(code.symbols(), EncodePostnet(QStringLiteral("45678")));
    EXPECT_EQ(code.Caption(), u"not used");
    EXPECT_EQ(code.BackColor(), 0xC0C0C0u);
    EXPECT_EQ(code.ForeColor(), 0u);
    EXPECT_EQ(code.BarHeight(), 100);
    EXPECT_TRUE(code.CaptionVisible());
    EXPECT_FALSE(code.AutoSize());
    EXPECT_FALSE(code.DontPaint());
    EXPECT_TRUE(code.PrintWhiteBacks());
    EXPECT_EQ(code.AlignHorizontal(), 0);
    EXPECT_EQ(code.AlignVertical(), 0);
    EXPECT_FALSE(code.Picture());

    // The design grey differs from the colour a bag without the key gives.
    MemoryPropertyBag bag;
    code.WriteProperties(bag);
    EXPECT_EQ(bag.keys(), QStringList{QStringLiteral("backcolor")});
    vuBarcode fromEmpty;
    fromEmpty.ReadProperties(MemoryPropertyBag());
    EXPECT_EQ(fromEmpty.BackColor(), 0xFF80FFu);
    EXPECT_EQ(fromEmpty.BarCode(), u"45678");
    EXPECT_TRUE(fromEmpty.PrintWhiteBacks());
    // A control loaded from an empty bag holds the very values that count as defaults when
    // writing, so nothing is stored. This fails if the defaults used for reading and for writing
    // drift apart.
    MemoryPropertyBag none;
    fromEmpty.WriteProperties(none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(BarcodeValues, BagKeepsEveryValueThroughItsTextForm)
{
    vuBarcode code;
    code.setBarCode(QStringLiteral("90210-1234"));
    code.setCaption(QStringLiteral("zip"));
    code.setAutoSize(true);
    code.setBarHeight(250);
    code.setAlignHorizontal(2);
    code.setAlignVertical(1);
    // Colours hold red in the low byte: 0x0000FF is red and 0x00FFFF yellow.
    code.setForeColor(0x0000FF);
    code.setCaptionVisible(false);
    code.setBackColor(0xFFFFFF);
    code.setDontPaint(true);
    PictureRef picture = newStdPicture();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->setImage(image);
    code.setPicture(picture);
    MemoryPropertyBag bag;
    code.WriteProperties(bag);
    // Written into the bag by hand, so the false value can reach the second control only through
    // ReadProperties.
    bag.WriteProperty(QStringLiteral("PrintWhiteBacks"), false);

    vuBarcode read;
    // Going through JSON proves that the numbers, flags, colours and the picture survive as text,
    // not just as values held in memory.
    read.ReadProperties(MemoryPropertyBag::fromJson(bag.toJson()));
    EXPECT_EQ(read.BarCode(), u"90210-1234");
    // The hyphen stays in the code and its caption but is left out of the symbols.
    EXPECT_EQ(read.symbols(), EncodePostnet(QStringLiteral("902101234")));
    EXPECT_EQ(read.captionText(), u"90210-1234");
    EXPECT_EQ(read.Caption(), u"zip");
    EXPECT_TRUE(read.AutoSize());
    EXPECT_EQ(read.BarHeight(), 250);
    EXPECT_EQ(read.AlignHorizontal(), 2);
    EXPECT_EQ(read.AlignVertical(), 1);
    EXPECT_EQ(read.ForeColor(), 0x0000FFu);
    EXPECT_FALSE(read.CaptionVisible());
    EXPECT_FALSE(read.captionShown());
    EXPECT_EQ(read.BackColor(), 0xFFFFFFu);
    EXPECT_TRUE(read.DontPaint());
    EXPECT_FALSE(read.PrintWhiteBacks());
    ASSERT_TRUE(read.Picture());
    EXPECT_EQ(read.Picture()->image().pixel(1, 1), qRgb(255, 0, 0));

    // A damaged value reads as its default and the rest still loads.
    MemoryPropertyBag damaged;
    damaged.WriteProperty(QStringLiteral("AlignHorizontal"), 70000);
    damaged.WriteProperty(QStringLiteral("BarHeight"), QStringLiteral("tall"));
    damaged.WriteProperty(QStringLiteral("BarCode"), QStringLiteral("02134"));
    // Reads into the control that is already loaded, so the checks also show that a damaged value
    // does not leave the old one standing: the alignment goes from 2 to 0 and the bar height from
    // 250 to 100.
    read.ReadProperties(damaged);
    EXPECT_EQ(read.AlignHorizontal(), 0);
    EXPECT_EQ(read.BarHeight(), 100);
    EXPECT_EQ(read.symbols(), EncodePostnet(QStringLiteral("02134")));
}

TEST(BarcodeValues, AlignmentsOutside16BitsOverflowAndKeepTheirValue)
{
    vuBarcode code;
    // Starts from 1 rather than the default 0, so that a kept value can be told from a reset one.
    code.setAlignHorizontal(1);
    // The nearest values outside the 16-bit range on either side. Error 6 is Visual Basic's
    // Overflow.
    for (const int32_t value : {32768, -32769}) {
        try {
            code.setAlignHorizontal(value);
            ADD_FAILURE() << value;
        } catch (const AppError& error) {
            EXPECT_EQ(error.number(), 6);
        }
        EXPECT_THROW(code.setAlignVertical(value), AppError);
    }
    EXPECT_EQ(code.AlignHorizontal(), 1);
    EXPECT_EQ(code.AlignVertical(), 0);
}

TEST(BarcodeValues, ABoxIsNeverLowerThanAFullBar)
{
    vuBarcode code;
    code.setHeight(100);
    EXPECT_EQ(code.Height(), 190);
    code.Move(10, 20, 3000.5, 189.5);  // 190 after rounding to whole twips
    EXPECT_EQ(code.Height(), 190);
    // 3000.5 becomes 3000 and not 3001, because halves round to the even number.
    EXPECT_EQ(code.Width(), 3000);
    code.setHeight(600);
    EXPECT_EQ(code.Height(), 600);
}

TEST(BarcodePaint, DontPaintStopsOnlyTheOwnWindow)
{
    ImageDevice window(QSize(200, 40));
    vuBarcode code;
    code.setWindow(&window);
    code.Move(0, 0, 3000, 600);
    code.setBarCode(QStringLiteral("12345"));
    // No Refresh was called: setting the code paints the window by itself.
    EXPECT_GT(inkedPixels(window.image()), 0);
    // At 15 twips a pixel the box of 3000 by 600 twips covers 200 by 40 pixels, so this is its
    // last corner, clear of the bars.
    EXPECT_EQ(window.image().pixel(199, 39), qRgb(0xC0, 0xC0, 0xC0));  // the back colour

    code.setDontPaint(true);
    // Whitened only after painting is switched off, so that a mark found below can come only from
    // the three calls that follow. The red back colour would show in the corner pixel even if no
    // bar were drawn.
    window.image().fill(Qt::white);
    code.setBarCode(QStringLiteral("90210"));
    code.setBackColor(0x0000FF);
    code.Refresh();
    EXPECT_EQ(inkedPixels(window.image()), 0);
    EXPECT_EQ(window.image().pixel(199, 39), qRgb(255, 255, 255));

    // Drawing for a piece and printing go on.
    ImageDevice device(QSize(400, 100));
    vuMetaCls surface;
    ASSERT_TRUE(surface.CreateMetaObject(&device));
    int32_t left = 0, top = 0;
    code.MFRender(surface, left, top);
    EXPECT_EQ(linesOf(surface).size(), 4u + 32u);  // the back's outline and the bars

    auto printerDevice = std::make_shared<RecordingPrinter>();
    installPrinters({printerDevice});
    printer().setPaperSize(1);
    code.PrintSelf(left, top);
    printer().EndDoc();
    ASSERT_EQ(printerDevice->documents.size(), 1);
    // Only the 32 bars: white backs are on by default, so no background box reaches the paper.
    EXPECT_EQ(printerDevice->documents[0].pages[0].drawings.size(), 32);
    installPrinters({});
}

// At 720 dpi one pixel is two twips, so even positions record exactly.
class BarcodeScreen : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(surface.CreateMetaObject(&device)); }

    // Declared before the surface that is given its address, so it is destroyed after it.
    ImageDevice device{QSize(3000, 1000), 720};
    vuMetaCls surface;
};

TEST_F(BarcodeScreen, DrawsTheBackThenOneLinePerSymbolAtSlotPlus12)
{
    vuBarcode code;
    code.setBarCode(QStringLiteral("12345"));
    code.setBackColor(0x00FFFF);
    code.Move(0, 0, 3000, 400);
    int32_t left = 1000, top = 500;
    code.MFRender(surface, left, top);
    EXPECT_EQ(left, 1000);
    EXPECT_EQ(top, 500);

    const auto& records = surface.RecordingDC()->records();
    ASSERT_EQ(records.size(), 1u + 4u + 32u);
    const auto& back = std::get<MetaRectangle>(records[0]);
    // The body is 1 twip wider and 8 taller than the box: 4001 and 908.
    EXPECT_EQ(back.rect, (RectL{500, 250, 2000, 454}));
    EXPECT_EQ(back.fill, QColor(255, 255, 0));

    const MetaPen barPen{0, 2, QColor(0, 0, 0)};
    for (int i = 0; i < 32; ++i) {
        const auto& line = std::get<MetaLine>(records[5 + i]);
        // Slots are 66 twips apart and the line runs 12 into its slot, the middle of the 24 twip
        // bar that is printed. For i = 1 that is (1000 + 66 + 12) / 2 = 539.
        const int x = (1000 + 66 * i + 12) / 2;
        // The baseline is 500 + 190 = 690 twips, pixel 345. A full bar rises 178 to pixel 256 and
        // a half bar 60 to pixel 315, each 12 twips less than its printed height.
        const int rise = Zip12345[i] == u'1' ? 178 : 60;
        EXPECT_EQ(line.from, QPoint(x, 690 / 2)) << i;
        EXPECT_EQ(line.to, QPoint(x, (690 - rise) / 2)) << i;
        EXPECT_EQ(line.pen, barPen) << i;
    }
}

TEST_F(BarcodeScreen, ANarrowBoxDrawsTheSlotsThatBeginInsideIt)
{
    // 1000 twips from 1000: slots at 1000 + 66k up to 2000, the sixteenth
    // beginning at 1990 and reaching past the edge.
    // Right and centred codes would begin left of the box: they begin at
    // its edge, as an unknown alignment does.
    const struct { int across; int lines; int firstX; } cases[] = {
        {0, 16, 1012}, {1, 16, 1012}, {2, 16, 1012}, {5, 16, 1012},
    };
    for (const auto& c : cases) {
        // A fresh surface for each case, hiding the fixture's, so that records do not add up from
        // one case to the next.
        vuMetaCls surface;
        ASSERT_TRUE(surface.CreateMetaObject(&device));
        vuBarcode code;
        code.setBarCode(QStringLiteral("12345"));
        code.setAlignHorizontal(c.across);
        code.Move(0, 0, 1000, 400);
        int32_t left = 1000, top = 500;
        code.MFRender(surface, left, top);
        const auto lines = linesOf(surface);
        ASSERT_EQ(lines.size(), 4u + size_t(c.lines)) << c.across;
        EXPECT_EQ(lines[4].from.x() * 2, c.firstX);
        // The last line stands at 2002, just past the box's right edge at 2000: a slot is drawn or
        // dropped by where it begins.
        EXPECT_EQ(lines.back().from.x() * 2, 1990 + 12);
    }

    // A code without digits leaves the background alone.
    vuMetaCls empty;
    ASSERT_TRUE(empty.CreateMetaObject(&device));
    vuBarcode letters;
    letters.setBarCode(QStringLiteral("N/A"));
    int32_t left = 0, top = 0;
    letters.MFRender(empty, left, top);
    EXPECT_EQ(empty.RecordingDC()->records().size(), 1u + 4u);
}

class BarcodePrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This state outlives a test, so it is put back to its defaults before each one.
        envelopePlacement() = EnvelopePlacement();
        device = std::make_shared<RecordingPrinter>();
        installPrinters({device});
        printer().setPaperSize(1);
    }
    void TearDown() override { installPrinters({}); }

    // Ends the job if one is still open, so it can be called again without ending it twice. The
    // reference points into the device's documents and is good only until they are cleared; at(0)
    // needs something to have been printed.
    const QList<RecordingPrinter::Drawing>& drawings()
    {
        if (printer().printing())
            printer().EndDoc();
        return device->documents.at(0).pages.at(0).drawings;
    }

    std::shared_ptr<RecordingPrinter> device;
};

TEST_F(BarcodePrint, PrintsFilledBarsRisingFromTheBaselineInsideTheMargins)
{
    // The offset is taken off every expected position: 75 * 1440 / 600 = 180 across and 50 * 1440
    // / 600 = 120 down.
    device->offset = QPoint(75, 50);  // 180 and 120 twips at 600 dpi
    const struct { int down; int baseline; } cases[] = {
        {0, 2000 + 190},
        {1, 2000 + 190 + 105},  // half of the 210 below a full bar
        {2, 2000 + 400},        // full bars end at the bottom edge
    };
    for (const auto& c : cases) {
        // drawings() reads the first document, so the last case's pages must go first.
        device->documents.clear();
        vuBarcode code;
        code.setBarCode(QStringLiteral("12345"));
        code.setBackColor(0x0000FF);  // white backs: no background on paper
        code.setAlignVertical(c.down);
        code.Move(0, 0, 3000, 400);
        int32_t left = 1000, top = 2000;
        code.PrintSelf(left, top);
        const auto& bars = drawings();
        ASSERT_EQ(bars.size(), 32) << c.down;
        for (int i = 0; i < 32; ++i) {
            const int height = Zip12345[i] == u'1' ? 190 : 72;
            EXPECT_EQ(bars[i].kind, Kind::FilledBox);
            EXPECT_EQ(bars[i].color, QColor(Qt::black));
            // With the code at the top, the first bar is full and lies at 1000 - 180 = 820 across
            // and 2190 - 190 - 120 = 1880 down. A half bar begins at 1998, and both end at 2070.
            EXPECT_EQ(bars[i].rect, QRectF(1000 + 66 * i - 180, c.baseline - height - 120, 24,
                                           height))
                << c.down << " bar " << i;
        }
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(BarcodePrint, WithoutWhiteBacksTheBoxIsFilledFirst)
{
    MemoryPropertyBag bag;
    bag.WriteProperty(QStringLiteral("PrintWhiteBacks"), false);
    bag.WriteProperty(QStringLiteral("BackColor"), int32_t(0x00FF00));
    bag.WriteProperty(QStringLiteral("BarCode"), QStringLiteral("5"));
    vuBarcode code;
    code.ReadProperties(bag);
    code.Move(0, 0, 3000, 400);
    int32_t left = 1000, top = 2000;
    code.PrintSelf(left, top);
    const auto& printed = drawings();
    // One digit gives 12 symbols: two framing bars, five for the digit and five for its check
    // digit. The box has to come first or it would cover them.
    ASSERT_EQ(printed.size(), 1 + 12);
    EXPECT_EQ(printed[0].kind, Kind::FilledBox);
    EXPECT_EQ(printed[0].rect, QRectF(1000, 2000, 3000, 400));
    EXPECT_EQ(printed[0].color, QColor(0, 255, 0));
    EXPECT_EQ(printed[1].color, QColor(Qt::black));
}

// A printer that fails with an error number on chosen drawing calls.
class FailingPrinter : public RecordingPrinter
{
public:
    void noteCall(const QString& call) override
    {
        // The call is noted before the error is raised, but the error leaves before the bar is
        // recorded as a drawing. Only Line calls move the counter, which starts at 1.
        RecordingPrinter::noteCall(call);
        if (call.startsWith(u"Line") && failAt.contains(++lines))
            raiseError(failWith);
    }
    // Numbers of the Line calls that fail, counted from 1 over the life of the device until the
    // counter is set back.
    QList<int> failAt;
    // 482 is Visual Basic's Printer error, the one that costs a bar without a question.
    int failWith = 482;
    int lines = 0;
};

TEST(BarcodePrintFailure, APrinterErrorLosesOneBarAndAsksNothing)
{
    auto device = std::make_shared<FailingPrinter>();
    device->failAt = {3, 10};
    installPrinters({device});
    printer().setPaperSize(1);
    vuBarcode code;
    code.setBarCode(QStringLiteral("12345"));
    code.Move(0, 0, 3000, 400);
    int32_t left = 0, top = 0;
    code.PrintSelf(left, top);
    printer().EndDoc();
    const auto& bars = device->documents.at(0).pages.at(0).drawings;
    ASSERT_EQ(bars.size(), 30);
    EXPECT_EQ(bars[1].rect.left(), 66);
    EXPECT_EQ(bars[2].rect.left(), 3 * 66);  // the third bar is missing
    EXPECT_EQ(bars.last().rect.left(), 31 * 66);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // Another failure asks the error box; No leaves the remaining bars.
    device->documents.clear();
    // The counter stands at 32 after the first sheet, so without this the fifth call would never
    // come round again.
    device->lines = 0;
    device->failAt = {5};
    device->failWith = 5;
    // The answer is queued before printing, because the question comes up inside PrintSelf.
    scriptedPrompts().answer(vbNo);
    code.PrintSelf(left, top);
    printer().EndDoc();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"PrintBar"));
    // The four bars drawn before the failing fifth. The single question above shows that printing
    // stopped there.
    EXPECT_EQ(device->documents.at(0).pages.at(0).drawings.size(), 4);
    installPrinters({});
}

} // namespace
