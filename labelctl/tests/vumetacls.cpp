// The drawing surface: what each call records, in reference pixels at 15
// twips to the pixel, and how one recording plays back at any size.

#include "labelctl/engine/drawnobject.h"
#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/vumetacls.h"
#include "platform/errors/apperror.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace vulbl;

// Sits in the global namespace because QPoint does: GoogleTest finds a printer by
// argument-dependent lookup, which would not look into the unnamed namespace below. Without it a
// failed comparison would show a point as raw bytes.
void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

namespace {

// Red is in the low byte and blue in the high one, the reverse of qRgb, so 0x0000FF is red.
// Expected QColor values in the tests are written in red, green, blue order.
constexpr OleColor Black = 0x000000;
constexpr OleColor White = 0xFFFFFF;
constexpr OleColor Red = 0x0000FF;
constexpr OleColor Green = 0x00FF00;
constexpr OleColor Blue = 0xFF0000;

// A surface recording against a 96 dpi picture of 400 x 300 pixels.
class Surface : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can take an open
    // recording for granted.
    void SetUp() override { ASSERT_TRUE(surface.CreateMetaObject(&device)); }

    // Valid only while the recording is open. PrintMetaObject closes it and RecordingDC() then
    // returns null, so tests that look at records after playing go through MetaFileHandle().
    const std::vector<MetaRecord>& records() const { return surface.RecordingDC()->records(); }

    // A missing index or a record of another kind throws, through at() and std::get, and so fails
    // the test instead of reading something else.
    template <class Kind>
    const Kind& record(size_t index) const
    {
        return std::get<Kind>(records().at(index));
    }

    // Declared before the surface, which is given its address, so it is built first and destroyed
    // last.
    ImageDevice device{QSize(400, 300)};
    vuMetaCls surface;
};

// The width goes into the pen as given; unlike positions it is not divided by the twips in a
// pixel.
MetaPen pen(int style, int width, OleColor color)
{
    return MetaPen{style, width, oleToColor(color)};
}

void expectLine(const MetaRecord& recorded, QPoint from, QPoint to, const MetaPen& expected)
{
    // Throws when the record is not a line; the checks after it do not stop the test, so one bad
    // line shows all its differences at once.
    const auto& line = std::get<MetaLine>(recorded);
    EXPECT_EQ(line.from, from);
    EXPECT_EQ(line.to, to);
    EXPECT_EQ(line.pen, expected);
}

// Pixels of an image that are not white.
int inkedPixels(const QImage& image)
{
    // Each differing pixel adds one, since the comparison yields 0 or 1. The alpha byte is
    // compared too, so a white pixel that is not fully opaque would count as ink.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != qRgb(255, 255, 255);
    return count;
}

TEST(SurfaceText, WritesOnWholePixelsAndGivesThePointBackInTwips)
{
    struct Case
    {
        int dpi;
        int left, top;
        QPoint pixel;
        int currentX, currentY;
    };
    // A place is divided by the twips in a pixel, rounded, and multiplied back for CurrentX and
    // CurrentY. At 96 dpi 1000 / 15 is 66.7, so pixel 67 and 1005 twips; 500 / 15 is 33.3, so 33
    // and 495. Negative places round to the nearest as well: -22 / 15 is -1.47, so -1 and -15.
    const Case cases[] = {
        {96, 1000, 500, {67, 33}, 1005, 495},
        {96, 0, 0, {0, 0}, 0, 0},
        {96, -22, 23, {-1, 2}, -15, 30},
        // 12 twips to the pixel: halves go to the even pixel.
        {120, 6, 18, {0, 2}, 0, 24},
    };
    for (const Case& c : cases) {
        // The resolution is fixed when the device is built, so each case has its own device and
        // surface, and its text is record 0.
        ImageDevice device(QSize(200, 100), c.dpi);
        vuMetaCls surface;
        ASSERT_TRUE(surface.CreateMetaObject(&device));
        surface.FontName(QStringLiteral("Arial"));
        surface.FontSize(10);
        EXPECT_EQ(surface.DrawText(QStringLiteral("Ann"), c.left, c.top, 999999, 999999, Red), 0);
        const auto& text = std::get<MetaText>(surface.RecordingDC()->records().at(0));
        EXPECT_EQ(text.at, c.pixel) << c.left << "," << c.top;
        EXPECT_EQ(surface.CurrentX(), c.currentX);
        EXPECT_EQ(surface.CurrentY(), c.currentY);
        EXPECT_EQ(text.text, u"Ann");
        EXPECT_EQ(text.color, QColor(255, 0, 0));
        // 10 points at the device's resolution, matched by its cell height.
        EXPECT_EQ(text.font.pixelSize(), c.dpi == 96 ? 13 : 17);
        // Measured with the recorded font itself, so the check holds whichever font the system
        // puts in Arial's place.
        EXPECT_EQ(text.cellHeight, QFontMetrics(text.font).height());
    }
}

TEST_F(Surface, TextHasNoBackgroundUntilBackStyleIsOpaque)
{
    surface.FontName(QStringLiteral("Arial"));
    surface.FontSize(12);
    surface.BackColor(Green);
    surface.DrawText(QStringLiteral("W"), 0, 0, 0, 0, Black);
    surface.BackStyle(moOpaque);
    // 1500 and 3000 twips are pixels 100 and 200, which puts the three letters far enough apart to
    // look at each cell by itself below.
    surface.DrawText(QStringLiteral("W"), 1500, 0, 0, 0, Black);
    surface.BackStyle(moTransparent);
    surface.DrawText(QStringLiteral("W"), 3000, 0, 0, 0, Black);
    // The style in force at the time of the call is stored in each record, so setting it back to
    // transparent does not change the text already recorded.
    EXPECT_FALSE(record<MetaText>(0).opaque);
    EXPECT_TRUE(record<MetaText>(1).opaque);
    EXPECT_EQ(record<MetaText>(1).backColor, QColor(0, 255, 0));
    EXPECT_FALSE(record<MetaText>(2).opaque);

    // On the picture only the opaque text has its cell filled.
    ImageDevice target(QSize(400, 300));
    // Closes the recording, so the checks on record() have to come before it.
    surface.PrintMetaObject(&target, 100);
    const QImage& shown = target.image();
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_NE(shown.pixel(1, 1), green);
    EXPECT_EQ(shown.pixel(101, 1), green);
    EXPECT_NE(shown.pixel(201, 1), green);
}

TEST_F(Surface, AnOutlinedRectangleIsFourLinesInThePen)
{
    surface.BorderStyle(moDash);
    surface.BorderWidth(2);
    surface.BorderColor(Red);
    // The last two arguments are a size, not a corner. 150 + 1492 = 1642 twips, or 109.5 pixels,
    // gives 109; 300 + 1492 = 1792 gives 119.
    surface.DrawRect(150, 300, 1492, 1492);
    ASSERT_EQ(records().size(), 4u);
    const MetaPen dashed = pen(moDash, 2, Red);
    // Edges at 150 + 1492 and 300 + 1492 twips.
    expectLine(records()[0], {10, 20}, {109, 20}, dashed);
    // The order is top, right, bottom, left. Each line runs rightwards or downwards, so the four
    // do not form one continuous path.
    expectLine(records()[1], {109, 20}, {109, 119}, dashed);
    expectLine(records()[2], {10, 119}, {109, 119}, dashed);
    expectLine(records()[3], {10, 20}, {10, 119}, dashed);
}

TEST_F(Surface, AFilledRectangleHasABodyOneTwipWiderAndEightTallerAndKeepsThePen)
{
    surface.BorderStyle(moDot);
    surface.BorderWidth(3);
    surface.BorderColor(Blue);
    surface.FillColor(Green);
    // 1492 + 1 twips reach pixel 100 across; 1485 + 8 reach 100 down, where
    // 1485 + 1 would stay at 99.
    surface.DrawRect(0, 0, 1492, 1485, true);
    ASSERT_EQ(records().size(), 5u);
    const auto& body = record<MetaRectangle>(0);
    // The body ends at 100 while the outline below ends at 99: 1492 / 15 is 99.47 and rounds down,
    // but with the extra twip 1493 / 15 is 99.53 and rounds up.
    EXPECT_EQ(body.rect, (RectL{0, 0, 100, 100}));
    EXPECT_EQ(body.fill, QColor(0, 255, 0));
    // A filled rectangle ignores the dotted blue pen: body and outline both use a solid pen of
    // width 1 in the fill colour.
    const MetaPen fillPen = pen(moSolid, 1, Green);
    EXPECT_EQ(body.pen, fillPen);
    expectLine(records()[1], {0, 0}, {99, 0}, fillPen);
    expectLine(records()[2], {99, 0}, {99, 99}, fillPen);
    expectLine(records()[3], {0, 99}, {99, 99}, fillPen);
    expectLine(records()[4], {0, 0}, {0, 99}, fillPen);

    // The pen set before the call draws the next line.
    surface.DrawLine(0, 0, 150, 150);
    expectLine(records()[5], {0, 0}, {10, 10}, pen(moDot, 3, Blue));
}

TEST_F(Surface, AShapeIsAFilledRectangleWhateverItsKind)
{
    surface.BorderStyle(moNone);
    surface.FillColor(Red);
    // The return value is -1 although the shape is recorded, so it does not signal a failure.
    EXPECT_EQ(surface.DrawShape(moCircle, 150, 150, 300, 600), -1);
    EXPECT_EQ(surface.DrawShape(moSquare, 150, 150, 300, 600), -1);
    ASSERT_EQ(records().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // 150 + 300 twips end at pixel 30 and 150 + 600 at 50. The eight extra twips of DrawRect's
        // body would give 758 and pixel 51, so a shape does not get them.
        EXPECT_EQ(record<MetaRectangle>(i).rect, (RectL{10, 10, 30, 50}));
        EXPECT_EQ(record<MetaRectangle>(i).fill, QColor(255, 0, 0));
        EXPECT_EQ(record<MetaRectangle>(i).pen.style, moNone);
    }
}

TEST(SurfaceBorderStyles, MapTheControlsNumberingToPenStyles)
{
    // Styles 1 to 5 come out one lower, 0 becomes 5 and 6 stays 6. Numbers outside that range,
    // here 7 and -1, fall back to 0.
    const std::pair<int16_t, int32_t> cases[] = {{0, 5}, {1, 0}, {2, 1}, {3, 2}, {4, 3},
                                                 {5, 4}, {6, 6}, {7, 0}, {-1, 0}};
    vuMetaCls surface;
    for (const auto& [style, penStyle] : cases)
        EXPECT_EQ(surface.GetBorderStyleAPI(style), penStyle) << style;
}

TEST_F(Surface, ASecondRecordingIsRefusedAndTheFirstGoesOn)
{
    surface.DrawLine(0, 0, 150, 0);
    const auto open = surface.RecordingDC();
    // The refusal is a false return, not an error, and leaves the open recorder in place with the
    // line already in it.
    EXPECT_FALSE(surface.CreateMetaObject(&device));
    EXPECT_EQ(surface.RecordingDC(), open);
    surface.DrawLine(0, 15, 150, 15);
    EXPECT_EQ(records().size(), 2u);
}

TEST_F(Surface, OneRecordingPlaysAtHalfAndAtFullSize)
{
    // The recording's frame is the device's client area in hundredths of a
    // millimetre: 400 px at 96 dpi on a 106 mm device.
    EXPECT_EQ(surface.FrameRect(), (RectL{0, 0, 10600, 7900}));
    // Without a border the box inks its 200 x 100 pixels and no more, which makes the exact counts
    // below possible.
    surface.BorderStyle(moNone);
    surface.FillColor(Black);
    surface.DrawShape(moSquare, 0, 0, 3000, 1500);  // 200 x 100 pixels

    ImageDevice half(QSize(400, 300));
    // The result is false although the recording was played, so the tests judge by the target's
    // image and not by this value.
    EXPECT_FALSE(surface.PrintMetaObject(&half, 50));
    EXPECT_EQ(surface.RecordingDC(), nullptr);
    const auto played = surface.MetaFileHandle();
    ASSERT_NE(played, nullptr);
    // Playing replaces the frame with the target's size in pixels times the percentage: half of
    // 400 x 300 is 200 x 150.
    EXPECT_EQ(surface.FrameRect(), (RectL{0, 0, 200, 150}));
    // The box's far corner at half size: 200 x 100 becomes 100 x 50, so (99, 49) is the last black
    // pixel and (100, 50) the first white one.
    EXPECT_EQ(half.image().pixel(99, 49), qRgb(0, 0, 0));
    EXPECT_EQ(half.image().pixel(100, 50), qRgb(255, 255, 255));
    EXPECT_EQ(inkedPixels(half.image()), 100 * 50);
    EXPECT_EQ(half.refreshCount(), 1);

    ImageDevice full(QSize(400, 300));
    surface.PrintMetaObject(&full, 100);
    // The second playback reuses the recording closed by the first; nothing is drawn again in
    // between.
    EXPECT_EQ(surface.MetaFileHandle(), played);
    EXPECT_EQ(surface.FrameRect(), (RectL{0, 0, 400, 300}));
    EXPECT_EQ(inkedPixels(full.image()), 200 * 100);
}

TEST(SurfacePlayback, AnEmptyRecordingPlaysNothingAndRefreshesTheTarget)
{
    ImageDevice reference(QSize(100, 100));
    vuMetaCls recorded;
    ASSERT_TRUE(recorded.CreateMetaObject(&reference));
    // One surface has an open recording with no records, the other no recording at all. Playing
    // must accept both.
    vuMetaCls never;
    for (vuMetaCls* surface : {&recorded, &never}) {
        ImageDevice target(QSize(100, 100));
        EXPECT_FALSE(surface->PrintMetaObject(&target, 100));
        EXPECT_EQ(inkedPixels(target.image()), 0);
        EXPECT_EQ(target.refreshCount(), 1);
    }
}

TEST_F(Surface, DrawingAfterTheRecordingClosedGoesNowhere)
{
    surface.DrawLine(0, 0, 150, 0);
    surface.PrintMetaObject(&device, 100);
    // The results are the same as during a recording, so a caller cannot tell from them that
    // nothing was kept. The closed recording still holds its one line.
    EXPECT_EQ(surface.DrawLine(0, 0, 150, 150), 0);
    EXPECT_EQ(surface.DrawShape(moSquare, 0, 0, 150, 150), -1);
    EXPECT_EQ(surface.MetaFileHandle()->records().size(), 1u);

    // Text needs the device it measures on.
    vuMetaCls fresh;
    EXPECT_THROW(fresh.DrawText(QStringLiteral("x"), 0, 0, 0, 0, Black), pendrel::AppError);
    EXPECT_EQ(fresh.DrawLine(0, 0, 15, 15), 0);
}

TEST_F(Surface, FamilyNamesOfAnyLengthAndMissingFamiliesStillDraw)
{
    const QString names[] = {
        QStringLiteral("Liberation Sans"),
        QString(31, u'x'),
        QStringLiteral("A Family Name Longer Than Thirty-One Characters"),
        QStringLiteral("No Such Family On This System"),
    };
    int top = 0;
    for (const QString& name : names) {
        surface.FontName(name);
        surface.FontSize(10);
        EXPECT_EQ(surface.DrawText(QStringLiteral("Ann"), 0, top, 0, 0, Black), 0) << name.size();
        // 300 twips are 20 pixels, the height of the strip cut out for each name below.
        top += 300;
    }
    ASSERT_EQ(records().size(), 4u);
    // The record keeps the name as it was asked for, uncut and not replaced by the fallback.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(record<MetaText>(i).font.family(), names[i]);

    ImageDevice target(QSize(400, 300));
    surface.PrintMetaObject(&target, 100);
    // Each line is drawn, in the fallback family where the system lacks one.
    for (int line = 0; line < 4; ++line)
        EXPECT_GT(inkedPixels(target.image().copy(0, line * 20, 60, 20)), 0) << line;
}

// Each kind the surface knows, at the place the object holds.
TEST_F(Surface, DrawsEachKindOfControlByItsTypeName)
{
    PictureBoxObject picture;
    picture.Left = 300, picture.Top = 150, picture.Width = 150, picture.Height = 150;
    picture.ScaleWidth = 150, picture.ScaleHeight = 150;
    picture.Image = QImage(10, 10, QImage::Format_RGB32);
    picture.Image.fill(Qt::red);
    EXPECT_EQ(surface.DrawGivenObject(picture), 0);
    EXPECT_EQ(picture.BorderStyle, 0);

    TextBoxObject box;
    box.Left = 1500, box.Top = 750, box.text = QStringLiteral("box text");
    box.FontName = QStringLiteral("Arial"), box.FontSize = 12, box.Weight = 700;
    box.ForeColor = Blue, box.BackColor = Green;
    EXPECT_EQ(surface.DrawGivenObject(box), 0);

    LabelObject label;
    label.Left = 150, label.Top = 3000, label.Caption = QStringLiteral("caption");
    label.FontName = QStringLiteral("Arial"), label.FontSize = 8, label.Italic = true;
    EXPECT_EQ(surface.DrawGivenObject(label), 0);

    LineObject line;
    line.X1 = 0, line.Y1 = 15, line.X2 = 1500, line.Y2 = 3000;
    // These are two end points, not a place and a size, and style 2 is recorded as moDash.
    line.BorderStyle = 2, line.BorderWidth = 2, line.BorderColor = Red;
    EXPECT_EQ(surface.DrawGivenObject(line), 0);

    ShapeObject shape;
    shape.Left = 150, shape.Top = 300, shape.Width = 600, shape.Height = 450;
    shape.BorderStyle = 0, shape.FillColor = Green;
    EXPECT_EQ(surface.DrawGivenObject(shape), 0);

    ASSERT_EQ(records().size(), 5u);
    const auto& image = record<MetaImage>(0);
    // 300 + 150 twips end at pixel 30 and 150 + 150 at 20.
    EXPECT_EQ(image.target, (RectL{20, 10, 30, 20}));
    EXPECT_EQ(image.image.pixel(5, 5), qRgb(255, 0, 0));

    const auto& boxText = record<MetaText>(1);
    EXPECT_EQ(boxText.at, QPoint(100, 50));
    EXPECT_EQ(boxText.text, u"box text");
    EXPECT_EQ(boxText.font.weight(), QFont::Bold);
    EXPECT_EQ(boxText.color, QColor(0, 0, 255));
    EXPECT_EQ(boxText.backColor, QColor(0, 255, 0));
    EXPECT_EQ(boxText.escapement, 0);
    // Drawing text leaves its font selected on the reference device.
    EXPECT_EQ(device.font().family(), u"Arial");

    const auto& labelText = record<MetaText>(2);
    EXPECT_EQ(labelText.at, QPoint(10, 200));
    EXPECT_EQ(labelText.text, u"caption");
    EXPECT_TRUE(labelText.font.italic());
    // The point is still the label's, 10 and 200 pixels turned back into twips: the line and the
    // shape drawn after it do not move it.
    EXPECT_EQ(surface.CurrentX(), 150);
    EXPECT_EQ(surface.CurrentY(), 3000);

    expectLine(records()[3], {0, 1}, {100, 200}, pen(moDash, 2, Red));

    const auto& rectangle = record<MetaRectangle>(4);
    EXPECT_EQ(rectangle.rect, (RectL{10, 20, 50, 50}));
    EXPECT_EQ(rectangle.pen.style, moNone);
    EXPECT_EQ(rectangle.fill, QColor(0, 255, 0));
}

TEST_F(Surface, AnotherTypeIsNotDrawn)
{
    struct CommandButton : DrawnObject
    {
        QString typeName() const override { return QStringLiteral("CommandButton"); }
    } button;
    QVariant left(1500);
    // The type name picks the way of drawing. An unknown one returns 999 before the override is
    // touched, so it stays in twips.
    EXPECT_EQ(surface.DrawGivenObject(button, &left), 999);
    EXPECT_TRUE(records().empty());
    EXPECT_EQ(left.toInt(), 1500);
}

TEST_F(Surface, OverridesReplaceTheObjectsPlaceAndComeBackInPixels)
{
    ShapeObject shape;
    shape.Left = 15, shape.Top = 15, shape.Width = 150, shape.Height = 150;
    QVariant left(1500), width(300);
    // A null override leaves the object's own value in force, here Top. The given ones are
    // overwritten with pixels: 1500 becomes 100, and 1500 + 300 becomes 120. Set them again before
    // another call, which would read them as twips.
    EXPECT_EQ(surface.DrawGivenObject(shape, &left, nullptr, &width), 0);
    EXPECT_EQ(left.toDouble(), 100.0);
    EXPECT_EQ(width.toDouble(), 120.0);  // a shape's third value is its right edge
    EXPECT_EQ(record<MetaRectangle>(0).rect, (RectL{100, 1, 120, 11}));
}

TEST_F(Surface, APictureWithNothingToCopyIsLeftOutAndTheRestKept)
{
    surface.DrawLine(0, 0, 150, 0);
    PictureBoxObject empty;
    empty.Width = empty.Height = empty.ScaleWidth = empty.ScaleHeight = 1500;
    PictureBoxObject flat = empty;
    flat.Image = QImage(100, 100, QImage::Format_RGB32);
    // This one has pixels, but a ScaleHeight of zero leaves nothing to copy from them. Both
    // pictures still return 0.
    flat.ScaleHeight = 0;
    EXPECT_EQ(surface.DrawGivenObject(empty), 0);
    EXPECT_EQ(surface.DrawGivenObject(flat), 0);
    surface.DrawLine(0, 15, 150, 15);
    EXPECT_EQ(records().size(), 2u);
}

TEST_F(Surface, ATwipsSumBeyondThirtyTwoBitsFailsWithOverflow)
{
    try {
        // 2147483000 + 1000 is 2147484000, above the 32-bit limit of 2147483647. The sum fails
        // before anything is recorded, so no half-drawn rectangle stays behind.
        surface.DrawRect(2147483000, 0, 1000, 10, true);
        FAIL() << "no overflow";
    } catch (const pendrel::AppError& error) {
        EXPECT_EQ(error.number(), 6);
    }
    EXPECT_TRUE(records().empty());
}

} // namespace
