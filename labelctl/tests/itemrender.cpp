// An item drawn onto a surface: alignments, font and colour, the cut at the
// bottom, background, picture and border, and the label that shows nothing.

#include "itemtesting.h"
#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/vuitem.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/records/stdobjects.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace vulbl;
using vulbl::test::FixedMeasurer;
using vulbl::test::textsOf;

namespace {

// The lowest byte is red, the reverse of the usual RRGGBB reading.
constexpr OleColor Red = 0x0000FF;

// An item measured at 100 twips a character and 200 a line, no border,
// held from painting itself.
std::unique_ptr<vuItem> newItem(float width, float height)
{
    // The hold on painting comes before the measurers and sizes, so no setter paints an item that
    // is only half set up. It does not stop the explicit drawing calls the tests make.
    auto item = std::make_unique<vuItem>();
    item->InitProperties();
    item->setDontPaint(true);
    item->setMeasurers(std::make_shared<FixedMeasurer>(), std::make_shared<FixedMeasurer>());
    item->setBorderStyle(0);
    item->setWidth(width);
    item->setHeight(height);
    return item;
}

// Draws the item at a position onto a surface of 1 twip to the pixel.
class Rendered
{
public:
    // The surface needs its recording before the item can draw into it. The check is an EXPECT
    // because the ASSERT macros return from the function, which a constructor does not allow.
    Rendered(vuItem& item, int32_t left, int32_t top)
    {
        EXPECT_TRUE(surface.CreateMetaObject(&device));
        item.MFRender(surface, left, top);
    }
    // The reference lives only as long as this object, whereas texts() and all() return copies
    // that may outlive a temporary Rendered.
    const MetaFile& recording() const { return *surface.RecordingDC(); }
    QList<MetaText> texts() const { return textsOf(recording()); }

    // Picks the records of one kind and keeps them in drawing order.
    template <class Kind>
    QList<Kind> all() const
    {
        QList<Kind> found;
        for (const MetaRecord& record : recording().records())
            if (const auto* one = std::get_if<Kind>(&record))
                found.append(*one);
        return found;
    }

private:
    // There are 1440 twips to an inch, so at this resolution recorded coordinates can be read as
    // twips. The device is declared before the surface that was given its address, and so is
    // destroyed after it.
    ImageDevice device{QSize(200, 200), 1440};
    vuMetaCls surface;
};

TEST(ItemRender, AlignsTheLinesInTheirBox)
{
    // Box at (1000, 500), 2000 x 1000; lines "ab" and "cdef".
    const struct Case
    {
        // Vertically the two lines take 400 of 1000 twips, so centring starts them at 500 + 600 /
        // 2 = 800 and the bottom at 500 + 600 = 1100. Horizontally 2 centres: "ab" is 200 wide,
        // giving 1000 + 1800 / 2 = 1900. 1 aligns right, less a space of 100: 3000 - 200 - 100 =
        // 2700.
        int vertical, horizontal;
        int top;           // of the first line
        int left1, left2;  // of each line
    } cases[] = {
        {0, 0, 500, 1000, 1000},
        {1, 0, 800, 1000, 1000},
        {2, 0, 1100, 1000, 1000},
        {0, 2, 500, 1900, 1800},
        {0, 1, 500, 2700, 2500},  // one space short of the right edge
        {7, 0, 500, 1000, 1000},  // an alignment it does not know: the top
    };
    for (const Case& c : cases) {
        auto item = newItem(2000, 1000);
        item->setAlignVertical(c.vertical);
        item->setAlignHorizontal(c.horizontal);
        item->setTextControl(QStringLiteral("ab\r\ncdef"));
        const auto texts = Rendered(*item, 1000, 500).texts();
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0].at, QPoint(c.left1, c.top)) << c.vertical << ' ' << c.horizontal;
        EXPECT_EQ(texts[1].at, QPoint(c.left2, c.top + 200)) << c.vertical << ' ' << c.horizontal;
    }
}

TEST(ItemRender, CentredAndRightAlignedLinesLoseTheirOuterSpaces)
{
    auto item = newItem(2000, 1000);
    item->setAlignVertical(0);
    item->setAlignHorizontal(1);
    // With its spaces the line would be 600 twips wide and start at 1300. Trimmed to 200 it starts
    // at 2000 - 200 - 100 = 1700.
    item->setTextControl(QStringLiteral("  ab  "));
    const auto texts = Rendered(*item, 0, 0).texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].text, u"ab");
    EXPECT_EQ(texts[0].at.x(), 1700);
}

TEST(ItemRender, TextTallerThanItsBoxStartsAtTheTopAndIsCut)
{
    // Eight lines need 1600 twips in a box of 1000. Plain arithmetic would start centred text at
    // 200 and bottom-aligned text at -100, above the box, so the top is held at 500 for all three
    // alignments.
    for (int vertical : {0, 1, 2}) {
        auto item = newItem(2000, 1000);
        item->setAlignVertical(vertical);
        item->setTextControl(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
        const auto texts = Rendered(*item, 0, 500).texts();
        // Tops 500 to 1300 lie more than 160 twips above the bottom at 1500.
        ASSERT_EQ(texts.size(), 5) << vertical;
        EXPECT_EQ(texts[0].at.y(), 500);
        EXPECT_EQ(texts[4].text, u"5");
    }
}

TEST(ItemRender, ALineIsCutWhenItsTopIsNotMoreThanFourFifthsOfALineAboveTheBottom)
{
    // Four fifths of a 200 twip line are 160. One more twip of height leaves 161 below the fifth
    // line's top, and it is drawn although 39 twips of it hang over the bottom.
    const struct { float height; int lines; } cases[] = {
        {960, 4},  // the fifth line's top, 800, is exactly 160 above the bottom
        {961, 5},
    };
    for (const auto& c : cases) {
        auto item = newItem(2000, c.height);
        item->setAlignVertical(0);
        item->setTextControl(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6"));
        EXPECT_EQ(Rendered(*item, 0, 0).texts().size(), c.lines) << c.height;
    }
}

TEST(ItemRender, EveryLineInTheItemFontAndFontColor)
{
    auto item = newItem(2000, 1000);
    FontRef font = newStdFont();
    font->setName(QStringLiteral("Liberation Serif"));
    // The fraction shows the rounding: kept as it is, 12.4 points would come to 248 pixels at this
    // resolution.
    font->setSize(12.4);
    font->setItalic(true);
    font->setWeight(700);
    item->setFont(font);
    item->setFontColor(0x00FF00);
    item->setForeColor(Red);  // the caption's colour plays no part
    item->setTextControl(QStringLiteral("first\r\nsecond"));
    const auto texts = Rendered(*item, 0, 0).texts();
    ASSERT_EQ(texts.size(), 2);
    for (const MetaText& text : texts) {
        EXPECT_EQ(text.font.family(), u"Liberation Serif");
        EXPECT_EQ(text.font.pixelSize(), 240);  // whole points: 12 at 1440 dpi
        EXPECT_TRUE(text.font.italic());
        EXPECT_TRUE(text.font.bold());
        EXPECT_EQ(text.color, QColor(0, 255, 0));
    }
}

TEST(ItemRender, BackgroundAndBorderWithTheTextSixTwipsInside)
{
    const struct { int border; float width; int lines; QPoint at; } cases[] = {
        {1, 1012, 1, {1006, 506}},  // 1000 twips of room inside the border
        {1, 1011, 2, {1006, 506}},  // 999: the word is broken
        {0, 1000, 1, {1000, 500}},
    };
    for (const auto& c : cases) {
        auto item = newItem(c.width, 1000);
        item->setAlignVertical(0);
        item->setBorderStyle(c.border);
        item->setBackColor(0xFFFF00);
        item->setTextControl(QStringLiteral("abcdefghij"));
        Rendered rendered(*item, 1000, 500);
        const auto texts = rendered.texts();
        ASSERT_EQ(texts.size(), c.lines) << c.width;
        EXPECT_EQ(texts[0].at, c.at);
        const auto rectangles = rendered.all<MetaRectangle>();
        ASSERT_EQ(rectangles.size(), 1);
        // With blue in the highest byte, 0xFFFF00 is cyan. Reading the bytes the other way round
        // would give yellow, so the check also covers their order.
        EXPECT_EQ(rectangles[0].fill, QColor(0, 255, 255));
        EXPECT_EQ(rectangles[0].rect.left, 1000);
        EXPECT_EQ(rectangles[0].rect.top, 500);
        // The filled background is outlined in its own colour; a border
        // adds four black lines.
        const auto lines = rendered.all<MetaLine>();
        // Only black lines are counted, because the background's own outline may be recorded as
        // lines too.
        const qsizetype black =
            std::count_if(lines.begin(), lines.end(),
                          [](const MetaLine& line) { return line.pen.color == Qt::black; });
        EXPECT_EQ(black, c.border ? 4 : 0) << c.width;
    }
}

TEST(ItemRender, ALabelOfALoneLineBreakDrawsNothing)
{
    const struct { QString list; bool drawn; } cases[] = {
        {QStringLiteral("thedata^\r\n"), false},
        {QStringLiteral("thedata^"), true},
        {QStringLiteral("thedata^\r\nx"), true},
    };
    for (const auto& c : cases) {
        auto item = newItem(1000, 1000);
        // The border gives the empty text something to draw, so the second case can be told from
        // the first, where even background and border are left out.
        item->setBorderStyle(1);
        item->setTextControl(QStringLiteral("<<thedata>>"));
        item->setTextSubstitute(c.list);
        EXPECT_EQ(Rendered(*item, 0, 0).recording().records().empty(), !c.drawn);
    }
}

// The ratio is width over height, and the box's own is 2. A wider picture fills the width: at 4 it
// is 2000 / 4 = 500 high, and the vertical alignment shares out the spare 500. A narrower one
// fills the height: at 0.5 it is 500 wide, and centring puts it at 1500 / 2 = 750.
TEST(ItemPictureFit, FillsTheWidthOrTheHeightByTheAlignments)
{
    // A box of 2000 x 1000 twips.
    const struct { double ratio; int vertical; int horizontal; std::optional<QRect> place; } cases[] = {
        {4, 0, 0, QRect(0, 0, 2000, 500)},
        {4, 1, 0, QRect(0, 250, 2000, 500)},
        {4, 2, 2, QRect(0, 500, 2000, 500)},
        {2, 1, 0, QRect(0, 0, 2000, 1000)},  // the box's own proportion
        {4, 3, 0, std::nullopt},              // an unknown vertical alignment
        {1, 0, 0, QRect(0, 0, 1000, 1000)},
        {1, 2, 1, QRect(1000, 0, 1000, 1000)},
        {1, 0, 2, QRect(500, 0, 1000, 1000)},
        {0.5, 0, 2, QRect(750, 0, 500, 1000)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitPicture(2000, 1000, c.ratio, c.vertical, c.horizontal), c.place)
            << c.ratio << ' ' << c.vertical << ' ' << c.horizontal;
    // Without a width or a ratio there is no place to give, so the answer is empty rather than a
    // rectangle of no size.
    EXPECT_EQ(fitPicture(0, 1000, 1, 0, 0), std::nullopt);
    EXPECT_EQ(fitPicture(1000, 1000, 0, 0, 0), std::nullopt);
}

TEST(ItemRender, APictureShowsFittedOverLightGreyOnlyWhenOpaque)
{
    PictureRef picture = newStdPicture();
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    picture->setImage(red);
    for (int backStyle : {1, 0}) {
        // 1500 twips square: 100 pixels of its own; the picture fills the
        // width, 50 pixels high, in the middle.
        auto item = newItem(1500, 1500);
        item->setPicture(picture);
        item->setAlignVertical(1);
        item->setBackStyle(backStyle);
        Rendered rendered(*item, 300, 200);
        const auto images = rendered.all<MetaImage>();
        // A transparent item records no image at all, so there is nothing further to look at in
        // this pass.
        if (backStyle == 0) {
            EXPECT_TRUE(images.isEmpty());
            continue;
        }
        ASSERT_EQ(images.size(), 1);
        // The image covers the whole item, grey bands included, not just the fitted picture: 300 +
        // 1500 = 1800 and 200 + 1500 = 1700.
        EXPECT_EQ(images[0].target, (RectL{300, 200, 1800, 1700}));
        const QImage& shown = images[0].image;
        ASSERT_EQ(shown.size(), QSize(100, 100));
        // The picture takes rows 25 to 74 of the 100, so rows 10 and 90 fall in the bands above
        // and below it.
        EXPECT_EQ(QColor(shown.pixel(50, 10)), QColor(208, 208, 208));
        EXPECT_EQ(QColor(shown.pixel(50, 50)), QColor(Qt::red));
        EXPECT_EQ(QColor(shown.pixel(50, 90)), QColor(208, 208, 208));
        // The drawing area keeps no border for the copy and gets its own back.
        EXPECT_EQ(item->BorderStyle(), 0);
    }
}

TEST(ItemRender, RenderSelfDrawsAtLeftAndTopGivenTopFirst)
{
    auto item = newItem(1500, 600);
    item->setBackColor(Red);
    item->setTextControl(QString());
    ImageDevice target(QSize(400, 300));
    // Cleared first because the checks also read pixels outside the item, which nothing else
    // draws.
    target.clear();
    int32_t top = 10 * 15, left = 20 * 15;
    // Swapping the two positions would put the corner on pixel (10, 20) and leave (21, 11) outside
    // the item. The item still has DontPaint set, which does not hold back this call.
    item->RenderSelf(target, top, left, 100);
    // The background's corner lands on the pixel (20, 10).
    EXPECT_EQ(QColor(target.image().pixel(21, 11)), QColor(Qt::red));
    EXPECT_NE(QColor(target.image().pixel(19, 11)), QColor(Qt::red));
    EXPECT_NE(QColor(target.image().pixel(21, 9)), QColor(Qt::red));
}

} // namespace

namespace {

TEST(ItemRender, TheSecondDrawingCopiesTheCaptionAsALabel)
{
    auto item = newItem(1500, 600);
    item->setBorderStyle(1);
    item->setAlignHorizontal(2);
    item->setBackColor(Red);
    item->setTextControl(QStringLiteral("<<thedata>>"));
    item->setTextSubstitute(QStringLiteral("thedata^Ann"));
    ImageDevice device(QSize(200, 200), 1440);
    vuMetaCls surface;
    ASSERT_TRUE(surface.CreateMetaObject(&device));
    int32_t left = 300, top = 200;
    item->MFRenderXXX(surface, left, top);
    const auto& records = surface.RecordingDC()->records();
    // Just the shape and then its text, so the text lies on top. Even with border 1 there are no
    // separate line records, unlike the four black lines MFRender adds.
    ASSERT_EQ(records.size(), 2u);
    const auto& shape = std::get<MetaRectangle>(records[0]);
    EXPECT_EQ(shape.rect, (RectL{300, 200, 1800, 800}));
    EXPECT_EQ(shape.fill, QColor(Qt::red));
    EXPECT_EQ(shape.pen.style, moInsideSolid);
    const auto& text = std::get<MetaText>(records[1]);
    EXPECT_EQ(text.text, u"Ann");
    // A resize leaves the area at 100, and newItem resized this one; after the drawing it stands
    // at 0.
    EXPECT_EQ(item->ItemPic().left(), 0);
}

} // namespace
