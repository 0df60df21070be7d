// An item's settings: a new item's values, what its bag keeps and reads
// back, when it paints itself, and the values its 16-bit stores refuse.

#include "itemtesting.h"
#include "labelctl/control/memorypropertybag.h"
#include "labelctl/engine/itemview.h"
#include "labelctl/engine/vuitem.h"
#include "labelctl/records/stdobjects.h"
#include "platform/errors/apperror.h"
#include "tests/support/printers.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace vulbl;
using vulbl::test::FixedMeasurer;

namespace {

// A list of names from one comma-separated text.
QStringList names(const char* list)
{
    // The text is split exactly at the commas: a space after one would become part of the next
    // name, and no part is dropped, so a list compares equal only if it has the same names in the
    // same order.
    return QString::fromLatin1(list).split(u',');
}

// A bag that also notes every write, in order.
class NotingBag : public MemoryPropertyBag
{
public:
    using MemoryPropertyBag::WriteProperty;
    // Overriding this one overload would hide the base class's others by name, which is why the
    // using declaration above brings them back.
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue) override
    {
        // The name is noted before the base class decides whether to keep the value, so written
        // also holds names whose value equals the default, while keys() shows only those that were
        // kept.
        written.append(name);
        MemoryPropertyBag::WriteProperty(name, value, defaultValue);
    }
    QStringList written;
};

// An item that counts its self-paints and the properties it reports.
struct Watched
{
    // The handlers go in last, so nothing done while setting up is counted. They capture this, so
    // a Watched must stay where it was built and not be copied or moved.
    Watched()
    {
        item.InitProperties();
        item.setMeasurers(std::make_shared<FixedMeasurer>(), std::make_shared<FixedMeasurer>());
        vuItem::Events events;
        events.paint = [this] { ++paints; };
        events.propertyChanged = [this](const QString& name) { changed.append(name); };
        item.setEvents(events);
    }
    vuItem item;
    int paints = 0;
    QStringList changed;
};

TEST(ItemProperties, ANewItemsValuesAndWhatItsBagKeeps)
{
    vuItem item;
    item.InitProperties();
    EXPECT_EQ(item.TextControl(), u"0");
    EXPECT_EQ(item.TextSubstitute(), u"0");
    EXPECT_EQ(item.FontColor(), 0);
    EXPECT_EQ(item.AlignVertical(), 1);
    EXPECT_EQ(item.AlignHorizontal(), 0);
    EXPECT_EQ(item.LineSpacing(), 0);
    EXPECT_FALSE(item.Wrap());
    EXPECT_FALSE(item.DontPaint());
    // The drawing area keeps its border of none; the stored field says 1.
    EXPECT_EQ(item.BorderStyle(), 0);

    // The item's own font doubles as the ambient one, so its Font write carries no difference and
    // leaves no key in the bag.
    const FontRef ambient = item.Font();
    NotingBag bag;
    item.WriteProperties(bag, ambient);
    // The order is part of the expectation, and AlignHorizontal is really written twice, once on
    // each side of BorderStyle.
    EXPECT_EQ(bag.written, names("Enabled,BackStyle,Font,Border,AlignVertical,LineSpacing,Wrap,TextControl,TextSubstitute,DontPaint,BackColor,AlignHorizontal,BorderStyle,AlignHorizontal,PrintWhiteBacks"));
    // Only the drawing area's designed grey differs from its default.
    EXPECT_EQ(bag.keys(), names("backcolor"));

    vuItem reloaded;
    reloaded.setDontPaint(true);
    reloaded.ReadProperties(bag, ambient);
    // The bag holds no border style because the stored field equals its default, so reading yields
    // 1 even though the item that was written showed 0.
    EXPECT_EQ(reloaded.BorderStyle(), 1);
    EXPECT_EQ(reloaded.TextControl(), u"0");
    EXPECT_EQ(reloaded.BackColor(), 0xC0C0C0u);
}

TEST(ItemProperties, TheBagKeepsEveryChangedValueAndReadsItBack)
{
    Watched watched;
    vuItem& item = watched.item;
    // Painting is held first so that the setters below only store their values.
    item.setDontPaint(true);
    item.setAlignHorizontal(2);
    item.setAlignVertical(2);
    item.setLineSpacing(3);
    item.setWrap(true);
    item.setTextControl(QStringLiteral("<<thedata>>"));
    item.setTextSubstitute(QStringLiteral("thedata^Ann"));
    item.setBackColor(0x123456);
    item.setBackStyle(0);
    item.setBorderStyle(0);
    // A colour other than 0 is needed here, or the last check could not tell a dropped colour from
    // a kept one.
    item.setFontColor(0x00FF00);
    PictureRef picture = newStdPicture();
    QImage blue(4, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    picture->setImage(blue);
    item.setPicture(picture);
    FontRef font = newStdFont();
    font->setName(QStringLiteral("Liberation Mono"));

    // A fresh font serves as the ambient one, so the item's differently named font counts as
    // changed and is kept.
    const FontRef ambient = newStdFont();
    item.setFont(font);
    NotingBag bag;
    item.WriteProperties(bag, ambient);
    // Both writes of the alignment land on one key, which the bag holds in lower case.
    EXPECT_EQ(bag.written.count(u"AlignHorizontal"), 2);
    EXPECT_EQ(bag.keys().count(u"alignhorizontal"), 1);

    vuItem reloaded;
    // Going through JSON shows that the values, the picture and the font among them, survive as
    // text and not just as live objects in the bag.
    reloaded.ReadProperties(MemoryPropertyBag::fromJson(bag.toJson()), ambient);
    EXPECT_TRUE(reloaded.DontPaint());
    EXPECT_EQ(reloaded.AlignHorizontal(), 2);
    EXPECT_EQ(reloaded.AlignVertical(), 2);
    EXPECT_EQ(reloaded.LineSpacing(), 3);
    EXPECT_TRUE(reloaded.Wrap());
    EXPECT_EQ(reloaded.TextControl(), u"<<thedata>>");
    EXPECT_EQ(reloaded.TextSubstitute(), u"thedata^Ann");
    EXPECT_EQ(reloaded.BackColor(), 0x123456u);
    EXPECT_EQ(reloaded.BackStyle(), 0);
    EXPECT_EQ(reloaded.BorderStyle(), 0);
    EXPECT_EQ(reloaded.Font()->Name(), u"Liberation Mono");
    ASSERT_TRUE(reloaded.Picture());
    EXPECT_EQ(reloaded.Picture()->image().size(), QSize(4, 2));
    // The text colour is not kept.
    EXPECT_EQ(reloaded.FontColor(), 0);
}

TEST(ItemProperties, DontPaintHoldsTheSelfPaint)
{
    Watched watched;
    vuItem& item = watched.item;
    item.setDontPaint(true);
    item.setTextSubstitute(QStringLiteral("thedata^x"));
    item.setForeColor(0xFF);
    item.setBackColor(0xFF);
    item.setBackStyle(0);
    item.MFPaint(100);
    // Lifting the hold does not make up for the paints that were missed: the count is still 0
    // after it.
    item.setDontPaint(false);
    EXPECT_EQ(watched.paints, 0);

    item.setTextSubstitute(QStringLiteral("thedata^y"));
    item.setForeColor(0xFF00);
    item.setBackColor(0xFF00);
    item.setBackStyle(1);
    // One paint for each of the four setters above.
    EXPECT_EQ(watched.paints, 4);
    // A text or vertical alignment resizes without painting.
    item.setTextControl(QStringLiteral("<<thedata>>"));
    item.setAlignVertical(0);
    EXPECT_EQ(watched.paints, 4);
    // Changes are reported whether or not painting is held, and both switches of DontPaint count
    // as changes. MFPaint adds no name.
    EXPECT_EQ(watched.changed,
              names("DontPaint,TextSubstitute,ForeColor,BackColor,BackStyle,DontPaint,TextSubstitute,ForeColor,BackColor,BackStyle,TextControl,AlignVertical"));
}

TEST(ItemProperties, APaintFromThePaintEventDoesNotNest)
{
    Watched watched;
    vuItem& item = watched.item;
    vuItem::Events events;
    // Setting the back colour normally paints by itself, so without a guard in the item this
    // handler would call itself without end. It replaces the handler Watched installed, so each
    // paint is counted once.
    events.paint = [&] {
        ++watched.paints;
        item.setBackColor(0xFF);
    };
    item.setEvents(events);
    item.MFPaint(100);
    EXPECT_EQ(watched.paints, 1);
}

TEST(ItemProperties, AResizeMovesTheDrawingAreaUntilTheNextPaint)
{
    Watched watched;
    vuItem& item = watched.item;
    item.setWidth(1500);
    EXPECT_EQ(item.ItemPic().left(), 100);
    EXPECT_EQ(item.ItemPic().width(), 1500);
    // Any setter that paints would do here; the paint is what brings the area back from 100 to 0.
    item.setBackColor(0xFF);
    EXPECT_EQ(item.ItemPic().left(), 0);
}

TEST(ItemProperties, SelfPaintDrawsIntoTheDrawingArea)
{
    Watched watched;
    vuItem& item = watched.item;
    item.setBorderStyle(0);
    item.setWidth(1500);
    item.setHeight(750);
    item.setBackColor(0x0000FF);
    // At 15 twips to the pixel, 1500 by 750 twips make 100 by 50 pixels.
    ASSERT_EQ(item.ItemPic().drawn().size(), QSize(100, 50));
    // Colours hold red in the lowest byte, so 0x0000FF is red. Row 45 is near the bottom edge,
    // away from the vertically centred text.
    EXPECT_EQ(QColor(item.ItemPic().drawn().pixel(50, 45)), QColor(Qt::red));
    EXPECT_EQ(item.Caption(), u"0");
}

TEST(ItemProperties, TheViewShowsWhatTheItemPainted)
{
    Watched watched;
    vuItem& item = watched.item;
    item.setBorderStyle(0);
    item.setBackColor(0x00FF00);
    ItemView view(item);
    view.resize(60, 30);
    view.show();
    // The view's size in pixels sets the item's size in twips: 60 * 15 = 900 and 30 * 15 = 450.
    EXPECT_EQ(item.Width(), 900);
    EXPECT_EQ(item.Height(), 450);
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(30, 25)), QColor(Qt::green));
}

TEST(ItemProperties, SixteenBitStoresRefuseWhatTheyCannotHold)
{
    // Two kinds of refusal: a number outside -32768 to 32767 raises 6, while one that fits but is
    // not a value the property knows raises 380. So 32768, one past the top, gives 6 and 3 gives
    // 380.
    const struct { const char* what; std::function<void(vuItem&)> set; int error; } cases[] = {
        {"back style", [](vuItem& i) { i.setBackStyle(40000); }, 6},
        {"vertical alignment", [](vuItem& i) { i.setAlignVertical(-40000); }, 6},
        {"border style", [](vuItem& i) { i.setBorderStyle(70000); }, 6},
        {"horizontal alignment", [](vuItem& i) { i.setAlignHorizontal(32768); }, 6},
        {"border style 2", [](vuItem& i) { i.setBorderStyle(2); }, 380},
        {"horizontal alignment 3", [](vuItem& i) { i.setAlignHorizontal(3); }, 380},
        {"horizontal alignment -1", [](vuItem& i) { i.setAlignHorizontal(-1); }, 380},
    };
    for (const auto& c : cases) {
        Watched watched;
        // A new item shows border 0, so it is set to 1 to make a refused border that still changed
        // something visible. That setter reports its own change, hence the clearing that follows.
        watched.item.setBorderStyle(1);
        watched.changed.clear();
        try {
            c.set(watched.item);
            // This records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << " was taken";
        } catch (const pendrel::AppError& error) {
            EXPECT_EQ(error.number(), c.error) << c.what;
        }
        // A refusal must come before any effect: no change is reported and the earlier values
        // stand.
        EXPECT_TRUE(watched.changed.isEmpty()) << c.what;
        EXPECT_EQ(watched.item.BorderStyle(), 1) << c.what;
        EXPECT_EQ(watched.item.AlignHorizontal(), 0) << c.what;
        EXPECT_EQ(watched.item.AlignVertical(), 1) << c.what;
    }
}

} // namespace
