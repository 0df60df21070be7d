// The per-stock layout of the preview's items: stored and read back, names
// matched without regard to case, the image placed beside the delivery
// address, older tables without IsVisible, and numbers across locales.

#include "previewfixture.h"

#include "labels/preview/piecelayout.h"
#include "labels/preview/previewlogic.h"
#include "platform/dao/schemaeditor.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"

#include <QLocale>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class PieceLayoutStore : public PreviewTest
{
protected:
    static int rows(const QString& stock)
    {
        dao::Recordset found = MainDatabase.openRecordset(
            u"select * from PieceLayout where PieceName = ?"_s, dao::RecordsetType::Snapshot,
            {dao::Value(stock)});
        int count = 0;
        for (; !found.eof(); found.moveNext())
            ++count;
        return count;
    }
    static QString column(const QString& stock, int item, const QString& name)
    {
        dao::Recordset row = MainDatabase.openRecordset(
            u"select * from PieceLayout where PieceName = ? and ItemNumber = ?"_s,
            dao::RecordsetType::Snapshot, {dao::Value(stock), dao::Value(item)});
        return row.eof() ? u"<none>"_s : row.field(name).toStringOrEmpty();
    }
    // A control on the stock with the delivery address where the stock
    // puts it (inches).
    static void placeAddress(FakeLabel& label, const QString& stock, const QRectF& place)
    {
        label.setPieceName(stock);
        label.item(1).left = float(place.left());
        label.item(1).top = float(place.top());
        label.item(1).width = float(place.width());
        label.item(1).height = float(place.height());
    }
    static void storeRow(const QString& stock, int item, const QStringList& values,
                         bool visible = true)
    {
        MainDatabase.execute(
            u"insert into PieceLayout (PieceName, ItemNumber, AlignHorizontal, AlignVertical, "
            "BorderStyle, Left, Top, Width, Height, IsVisible) values (?,?,?,?,?,?,?,?,?,?)"_s,
            {dao::Value(stock), dao::Value(item), dao::Value(values[0]), dao::Value(values[1]),
             dao::Value(values[2]), dao::Value(values[3]), dao::Value(values[4]),
             dao::Value(values[5]), dao::Value(values[6]), dao::Value(visible)});
    }
};

TEST_F(PieceLayoutStore, AStockNeverStoredGetsNeutralAlignmentAndTheImageBesideTheAddress)
{
    for (bool image : {false, true}) {
        SCOPED_TRACE(image ? "with image" : "without image");
        if (image)
            chooseImage();
        FakeLabel label;
        label.setPieceName(u"5160 - Address"_s);
        label.item(1).left = 0.25f;
        label.item(1).width = 3.75f;
        label.item(1).top = 0.5f;
        label.item(1).height = 1.25f;
        LoadPieceLayout(label, u"5160 - Address"_s);
        for (int n : {1, 2, 3, 5}) {
            EXPECT_EQ(label.item(n).alignH, vulbl::vbLeftJustify) << n;
            EXPECT_EQ(label.item(n).alignV, vulbl::vbTop) << n;
            EXPECT_EQ(label.item(n).border, vulbl::None) << n;
        }
        EXPECT_FLOAT_EQ(label.item(3).left, 0.25f);
        EXPECT_FLOAT_EQ(label.item(3).top, 0.5f);
        EXPECT_FLOAT_EQ(label.item(3).width, 0.9375f);
        EXPECT_FLOAT_EQ(label.item(3).height, 1.25f);
        EXPECT_FLOAT_EQ(label.item(1).width, image ? 2.6875f : 3.75f);
        EXPECT_FLOAT_EQ(label.item(1).left, image ? 1.3125f : 0.25f);
        EXPECT_EQ(label.item(3).visible, image);
        // Untouched geometry of the others.
        EXPECT_FLOAT_EQ(label.item(5).top, 1.25f);
    }
}

// Labels whose addresses need more width than a quarter picture leaves: the
// picture narrows step by step while that lets more addresses show whole
// beside it, all pictures one size; a label whose address still would not
// goes without it, the address in its place before, and an address cut
// there too never narrows it. The preview says so in words. A later run of
// shorter addresses gets the quarter picture back, and without a picture
// the address takes back its place. The control tells which texts a box of
// the address's width would cut: here those needing more width than it has
// (a text "long 3.0" needs 3 inches).
TEST_F(PieceLayoutStore, ThePictureGivesWayToAddressesThatNeedTheRoom)
{
    const QString stock = u"5160 - Address"_s;
    const float freeLeft = 0.25f, freeWidth = 3.75f;
    const float quarter = freeWidth / 4;
    const struct
    {
        const char* what;
        QStringList needs;  // of the long addresses, beside short ones
        bool narrowed;
        int without;
        QString note;
    } cases[] = {
        {"room beside a quarter picture", {u"2.6"_s}, false, 0, {}},
        {"room beside a narrower one", {u"3.0"_s}, true, 0,
         u"The picture prints smaller so that every address fits beside it."_s},
        {"no room beside the smallest", {u"3.6"_s}, false, 1,
         u"1 label prints without the picture: its address would not fit beside it."_s},
        {"cut without the picture too", {u"4.0"_s, u"3.9"_s}, false, 2,
         u"2 labels print without the picture: their addresses would not fit beside it."_s},
        {"one narrows it, two go without", {u"3.0"_s, u"3.6"_s, u"4.0"_s}, true, 2,
         u"The picture prints smaller. 2 labels print without the picture: their addresses "
         "would not fit beside it."_s},
    };
    chooseImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainDatabase.execute(u"delete from PieceLayout"_s);
        FakeLabel label;
        placeAddress(label, stock, {freeLeft, 0.5, freeWidth, 1.25});
        bool longOnes = true;
        label.notWhole = [&](int n, const QStringList& lists) {
            EXPECT_EQ(n, 1);
            QList<int> cut;
            for (int i = 0; i < lists.size(); ++i) {
                const qsizetype at = lists[i].indexOf(u"long "_s);
                if (longOnes && at >= 0 && label.item(1).width < lists[i].mid(at + 5).toFloat())
                    cut.append(i);
            }
            return cut;
        };
        labelRun().LabelTextArray = {QString(), u"short"_s};
        for (const QString& need : c.needs)
            labelRun().LabelTextArray << u"long "_s + need << u"short"_s;
        LoadPieceLayout(label, stock);
        const FakeItem& address = label.item(1);
        const FakeItem& image = label.item(3);
        EXPECT_FLOAT_EQ(image.left, freeLeft);
        EXPECT_FLOAT_EQ(image.top, 0.5f);
        EXPECT_GT(image.width, 0.09f);
        EXPECT_FLOAT_EQ(address.left, freeLeft + image.width + kImageGap);
        EXPECT_FLOAT_EQ(address.left + address.width, freeLeft + freeWidth);
        if (c.narrowed) {
            EXPECT_LT(image.width, quarter);
            // A picture a step wider would cut one more address.
            const float wider = freeWidth - image.width - 0.05f - kImageGap;
            EXPECT_TRUE(std::any_of(c.needs.cbegin(), c.needs.cend(), [&](const QString& need) {
                return wider < need.toFloat() && need.toFloat() <= address.width;
            }));
        } else {
            EXPECT_FLOAT_EQ(image.width, quarter);
        }
        // Those cut beside it go without it: the control is told where
        // the address stands then.
        EXPECT_FLOAT_EQ(label.givesWay.besideLeft, address.left);
        EXPECT_FLOAT_EQ(label.givesWay.besideWidth, address.width);
        EXPECT_FLOAT_EQ(label.givesWay.freeLeft, freeLeft);
        EXPECT_FLOAT_EQ(label.givesWay.freeWidth, freeWidth);
        const int cutBeside = int(label.notWhole(1, labelRun().LabelTextArray.mid(1)).size());
        EXPECT_EQ(cutBeside, c.without);
        EXPECT_EQ(pictureNote(label, u"Labels"_s), c.note);
        for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
            SavePieceLayout(label, stock, item, u"Labels"_s);

        // A later run of short addresses only.
        longOnes = false;
        LoadPieceLayout(label, stock);
        EXPECT_FLOAT_EQ(image.width, quarter);
        EXPECT_FLOAT_EQ(address.left, freeLeft + quarter + kImageGap);
        EXPECT_EQ(pictureNote(label, u"Labels"_s), QString());
        for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
            SavePieceLayout(label, stock, item, u"Labels"_s);

        // The long ones again, then none chosen.
        longOnes = true;
        LoadPieceLayout(label, stock);
        EXPECT_EQ(label.notWhole(1, labelRun().LabelTextArray.mid(1)).size(), c.without);
        EXPECT_EQ(pictureNote(label, u"Envelopes"_s).isEmpty(), c.note.isEmpty());
        SetNOption(800, 0);
        LoadPieceLayout(label, stock);
        EXPECT_FLOAT_EQ(address.left, freeLeft);
        EXPECT_FLOAT_EQ(address.width, freeWidth);
        EXPECT_EQ(label.givesWay.freeWidth, 0.0f);
        EXPECT_EQ(pictureNote(label, u"Labels"_s), QString());
        chooseImage();
    }
}

TEST_F(PieceLayoutStore, StoredLayoutRoundTripsUnderAnyLetterCase)
{
    chooseImage();
    FakeLabel label;
    label.setPieceName(u"5160 - Address"_s);
    label.item(1) .left = 1.5f;
    label.item(1).top = 0.1f;
    label.item(1).width = 2.2f;
    label.item(1).height = 0.8f;
    label.item(1).alignH = vulbl::vbCenter;
    label.item(1).alignV = vulbl::vbMiddle;
    label.item(1).border = vulbl::FixedSingle;
    label.item(3).left = 0.05f;
    label.item(3).top = 0.1f;
    label.item(3).width = 0.4f;
    label.item(3).height = 0.7f;
    label.item(2).visible = false;
    for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
        SavePieceLayout(label, u"5160 - Address"_s, item, u"Labels"_s);
    EXPECT_EQ(rows(u"5160 - Address"_s), 4);
    EXPECT_EQ(GetSOption(1), u"5160 - Address");
    EXPECT_EQ(column(u"5160 - Address"_s, 1, u"Left"_s), u"1.5");
    EXPECT_EQ(column(u"5160 - Address"_s, 1, u"Top"_s), u"0.1");

    // Saved again: the rows are updated, not doubled.
    label.item(1).left = 1.25f;
    SavePieceLayout(label, u"5160 - ADDRESS"_s, u"1"_s, u"Labels"_s);
    EXPECT_EQ(rows(u"5160 - Address"_s), 4);

    FakeLabel fresh;
    fresh.setPieceName(u"5160 - Address"_s);
    LoadPieceLayout(fresh, u"5160 - address"_s);
    EXPECT_FLOAT_EQ(fresh.item(1).left, 1.25f);
    EXPECT_FLOAT_EQ(fresh.item(1).top, 0.1f);
    EXPECT_FLOAT_EQ(fresh.item(1).width, 2.2f);
    EXPECT_EQ(fresh.item(1).alignH, vulbl::vbCenter);
    EXPECT_EQ(fresh.item(1).alignV, vulbl::vbMiddle);
    EXPECT_EQ(fresh.item(1).border, vulbl::FixedSingle);
    // The image stays where it was stored: it is not at the address's corner.
    EXPECT_FLOAT_EQ(fresh.item(3).left, 0.05f);
    EXPECT_FLOAT_EQ(fresh.item(3).width, 0.4f);
    EXPECT_TRUE(fresh.item(3).visible);
    // A label stock shows the return address as stored.
    EXPECT_FALSE(fresh.item(2).visible);
}

// An image stored at the address's corner, as a layout stored while no
// image was chosen keeps it (to the editor's hundredths), or on an envelope
// at the return address's corner, is placed beside the address as on a
// stock never laid out; one the user moved off the corner stays.
TEST_F(PieceLayoutStore, ImageStoredAtTheAnchorsCornerIsMovedBesideTheAddress)
{
    chooseImage();
    struct Case
    {
        const char* what;
        const char* stock;
        const char16_t* left;
        const char16_t* top;
        bool moved;
    };
    const Case cases[] = {
        {"at the address's corner", "5160 - Address", u"2", u"2", true},
        {"a hundredth off it", "5160 - Address", u"2.01", u"1.99", true},
        {"moved by the user", "5160 - Address", u"2.05", u"2", false},
        {"at the return address's corner", "Size 10 - Envelope", u"0.5", u"0.25", true},
        {"at the envelope's address's corner", "Size 10 - Envelope", u"2", u"2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString stock = QString::fromUtf8(c.stock);
        deletePieceLayout(stock);
        storeRow(stock, 1, {u"0"_s, u"0"_s, u"0"_s, u"2"_s, u"2"_s, u"4"_s, u"1"_s});
        storeRow(stock, 2, {u"0"_s, u"0"_s, u"0"_s, u"0.5"_s, u"0.25"_s, u"3"_s, u"1"_s});
        storeRow(stock, 3, {u"0"_s, u"0"_s, u"0"_s, QString::fromUtf16(c.left),
                            QString::fromUtf16(c.top), u"1"_s, u"1"_s});
        FakeLabel label;
        label.setPieceName(stock);
        LoadPieceLayout(label, stock);
        EXPECT_TRUE(label.item(3).visible);
        if (c.moved) {
            EXPECT_FLOAT_EQ(label.item(3).left, 2);
            EXPECT_FLOAT_EQ(label.item(3).top, 2);
            EXPECT_FLOAT_EQ(label.item(3).width, 1);
            EXPECT_FLOAT_EQ(label.item(1).left, 3.125f);
            EXPECT_FLOAT_EQ(label.item(1).width, 2.875f);
        } else {
            EXPECT_FLOAT_EQ(label.item(3).left, 2.05f);
            EXPECT_FLOAT_EQ(label.item(1).left, 2);
            EXPECT_FLOAT_EQ(label.item(1).width, 4);
        }
    }
}

// An image box the user never placed (made for the stock's own address, or
// one an earlier version pulled onto the label beside the address) that an
// address moved or sized since stands on or against: with the image the
// address makes room as on a stock never laid out, keeping its top and
// height. A box clear of the address by the gap, or one the user moved or
// sized, stays. The fake stock's address: left 0.25, top 0.25, 3.5 by 0.75.
TEST_F(PieceLayoutStore, AnAddressPlacedOnAnImageBoxNeverPlacedMakesRoomForTheImage)
{
    chooseImage();
    const QString stock = u"5160 - Address"_s;
    struct Case
    {
        const char* what;
        QStringList address;  // left, top, width, height as stored
        QStringList image;
        bool makesRoom;
    };
    // The image's box made for the stock's own address, to hundredths.
    const QStringList made{u"0.25"_s, u"0.25"_s, u"0.88"_s, u"0.75"_s};
    const Case cases[] = {
        {"the address moved down onto it", {u"0.25"_s, u"0.5"_s, u"3.5"_s, u"0.75"_s}, made, true},
        {"the address sized and moved right onto it", {u"0.5"_s, u"0.25"_s, u"2"_s, u"0.75"_s},
         made, true},
        {"the address moved to within the gap of it", {u"1.2"_s, u"0.25"_s, u"2.5"_s, u"0.75"_s},
         made, true},
        {"the address moved clear of it", {u"1.5"_s, u"0.25"_s, u"2.2"_s, u"0.75"_s}, made,
         false},
        {"an earlier version's box pulled onto the label beside the address",
         {u"0.24"_s, u"0.25"_s, u"3.5"_s, u"0.75"_s}, {u"0"_s, u"0.25"_s, u"0.88"_s, u"0.75"_s},
         true},
        {"a box the user moved onto the address", {u"0.25"_s, u"0.5"_s, u"3.5"_s, u"0.75"_s},
         {u"0.6"_s, u"0.25"_s, u"0.88"_s, u"0.75"_s}, false},
        {"a box the user widened over the address", {u"1.4"_s, u"0.25"_s, u"2.3"_s, u"0.75"_s},
         {u"0.25"_s, u"0.25"_s, u"1.5"_s, u"0.75"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deletePieceLayout(stock);
        storeRow(stock, 1, QStringList{u"0"_s, u"0"_s, u"0"_s} + c.address);
        storeRow(stock, 3, QStringList{u"0"_s, u"0"_s, u"0"_s} + c.image);
        FakeLabel label;
        label.setPieceName(stock);
        LoadPieceLayout(label, stock);
        const float left = c.address[0].toFloat();
        const float top = c.address[1].toFloat();
        const float width = c.address[2].toFloat();
        const FakeItem& address = label.item(1);
        const FakeItem& image = label.item(3);
        EXPECT_TRUE(image.visible);
        EXPECT_FLOAT_EQ(address.top, top);
        EXPECT_FLOAT_EQ(address.height, 0.75f);
        if (c.makesRoom) {
            EXPECT_FLOAT_EQ(image.left, left);
            EXPECT_FLOAT_EQ(image.top, top);
            EXPECT_FLOAT_EQ(image.width, width / 4);
            EXPECT_FLOAT_EQ(image.height, 0.75f);
            EXPECT_FLOAT_EQ(address.left, left + width / 4 + 0.125f);
            EXPECT_FLOAT_EQ(address.width, width * 3 / 4 - 0.125f);
        } else {
            EXPECT_FLOAT_EQ(image.left, c.image[0].toFloat());
            EXPECT_FLOAT_EQ(image.width, c.image[2].toFloat());
            EXPECT_FLOAT_EQ(address.left, left);
            EXPECT_FLOAT_EQ(address.width, width);
        }
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The delivery address makes room for the image once, however often the
// preview is filled, and takes its room back when the image is taken away,
// in the open preview or in one reopened on the layout stored with it,
// wherever the layout editor has put the image's box since. An address the
// user moved or sized keeps its place.
TEST_F(PieceLayoutStore, TheAddressMakesRoomForTheImageOnceAndOnlyWhileOneIsChosen)
{
    const int32_t image = chooseImage();
    const QString stock = u"5160 - Address"_s;
    auto stockLayout = [&](FakeLabel& label) {
        placeAddress(label, stock, QRectF(0.25, 0.5, 3.75, 1.25));
    };
    auto load = [&](FakeLabel& label, bool chosen) {
        SetNOption(800, chosen ? image : 0);
        LoadPieceLayout(label, stock);
    };
    // What OK in the layout editor leaves: every place and size to
    // hundredths of an inch, after the user's changes.
    auto editor = [](std::function<void(FakeLabel&)> change) {
        return [change](FakeLabel& label) {
            change(label);
            for (int n = 1; n <= 7; ++n) {
                FakeItem& item = label.item(n);
                for (float* value : {&item.left, &item.top, &item.width, &item.height})
                    *value = std::round(*value * 100) / 100;
            }
        };
    };
    const auto pictureMoved = editor([](FakeLabel& l) { l.item(3).left += 0.4f; });
    const auto pictureSized = editor([](FakeLabel& l) {
        l.item(3).width = 0.5f;
        l.item(3).top += 0.1f;
    });
    const auto untouched = editor([](FakeLabel&) {});
    const auto addressMoved = editor([](FakeLabel& l) { l.item(1).left = 1.5f; });
    const struct
    {
        const char* what;
        QList<bool> fills;  // image chosen at each fill of the open preview
        std::function<void(FakeLabel&)> edit;  // then OK in the layout editor
        std::optional<bool> reopened;  // then stored, and reopened with or without one
        float left, width;
    } cases[] = {
        {"filled twice with the image", {true, true}, {}, {}, 1.3125f, 2.6875f},
        {"the image taken away in the open preview", {true, false}, {}, {}, 0.25f, 3.75f},
        {"taken away and chosen again", {true, false, true}, {}, {}, 1.3125f, 2.6875f},
        {"reopened without the image it was stored with", {true}, {}, false, 0.25f, 3.75f},
        {"reopened with the image it was stored with", {true}, {}, true, 1.3125f, 2.6875f},
        {"stored without an image, reopened with one", {false}, {}, true, 1.3125f, 2.6875f},
        {"the picture moved, reopened without it", {true}, pictureMoved, false, 0.25f, 3.75f},
        {"the picture sized, reopened without it", {true}, pictureSized, false, 0.25f, 3.75f},
        {"the layout kept, reopened without the picture", {true}, untouched, false, 0.25f, 3.75f},
        {"the picture moved, reopened with it", {true}, pictureMoved, true, 1.31f, 2.69f},
        {"the picture moved, then taken away and chosen again", {true}, pictureMoved, std::nullopt,
         1.31f, 2.69f},
        {"the address moved, reopened without the picture", {true}, addressMoved, false, 1.5f,
         2.69f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deletePieceLayout(stock);
        FakeLabel open;
        stockLayout(open);
        for (const bool chosen : c.fills)
            load(open, chosen);
        if (c.edit) {
            c.edit(open);
            for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
                SavePieceLayout(open, stock, item, u"Labels"_s);
            if (!c.reopened) {
                load(open, false);
                EXPECT_FLOAT_EQ(open.item(1).left, 0.25f);
                EXPECT_FLOAT_EQ(open.item(1).width, 3.75f);
                load(open, true);
            }
        }
        FakeLabel* shown = &open;
        FakeLabel reopened;
        if (c.reopened) {
            for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
                SavePieceLayout(open, stock, item, u"Labels"_s);
            stockLayout(reopened);
            load(reopened, *c.reopened);
            shown = &reopened;
        }
        EXPECT_FLOAT_EQ(shown->item(1).left, c.left);
        EXPECT_FLOAT_EQ(shown->item(1).width, c.width);
        EXPECT_FLOAT_EQ(shown->item(1).top, 0.5f);
        EXPECT_EQ(shown->item(3).visible, c.reopened.value_or(c.fills.last()));
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// Another user of the main database stores the layout of a stock whose
// address made room for the image, the columns of that room among it, while
// this program has the database open and has read the layout before: this
// program takes the room back without the image and keeps it with one.
TEST_F(PieceLayoutStore, TheRoomAnotherProgramStoredIsTakenBackHere)
{
    const int32_t image = chooseImage();
    const QString stock = u"5160 - Address"_s;
    auto stockLayout = [&](FakeLabel& label) {
        placeAddress(label, stock, QRectF(0.25, 0.01, 2.375, 1));
    };
    FakeLabel before;
    stockLayout(before);
    LoadPieceLayout(before, stock);

    const QString path = MainDatabase.path();
    const int stored = test::runWithin(20, [&] {
        // The connection this process had before the fork is left alone:
        // the other program has a connection of its own.
        static auto* inherited = new dao::Database(std::move(MainDatabase));
        (void)inherited;
        MainDatabase = dao::Database(path);
        deletePieceLayout(stock);
        FakeLabel other;
        stockLayout(other);
        LoadPieceLayout(other, stock);
        other.item(3).left += 0.3f;   // the picture moved
        for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
            SavePieceLayout(other, stock, item, u"Labels"_s);
        MainDatabase.close();
        return scriptedPrompts().asked.isEmpty() ? 0 : 1;
    });
    ASSERT_EQ(stored, 0);

    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "with the image" : "without it");
        SetNOption(800, chosen ? image : 0);
        FakeLabel here;
        stockLayout(here);
        LoadPieceLayout(here, stock);
        EXPECT_FLOAT_EQ(here.item(1).left, chosen ? 0.96875f : 0.25f);
        EXPECT_FLOAT_EQ(here.item(1).width, chosen ? 1.65625f : 2.375f);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A program of an earlier version, which kept no place of the address
// without the image, stores a layout whose address made room for the image
// and whose image the user moved, while this program has the database open
// and has read the layout before. Without the image this program gives the
// address back the stock's own place, unless the user moved or sized the
// address; with it the address keeps its room, which is stored from then on.
// The stock's items other than the address stay as the preview set them up.
TEST_F(PieceLayoutStore, AnEarlierVersionsRoomIsTakenBackWithoutTheImage)
{
    const int32_t image = chooseImage();
    const QString stock = u"5160 - Address"_s;
    // The fake stock's own address: left 0.25, top 0.25, 3.5 by 0.75; making
    // room for the image puts it at left 1.25, 2.5 wide.
    FakeLabel before;
    before.setPieceName(stock);
    LoadPieceLayout(before, stock);

    const struct
    {
        const char* what;
        QStringList address;  // left, top, width, height as stored
        bool madeRoom;
    } cases[] = {
        {"the room as the editor kept it", {u"1.25"_s, u"0.25"_s, u"2.5"_s, u"0.75"_s}, true},
        {"a hundredth off it", {u"1.24"_s, u"0.25"_s, u"2.51"_s, u"0.75"_s}, true},
        {"the address moved", {u"1.5"_s, u"0.25"_s, u"2.5"_s, u"0.75"_s}, false},
        {"the address moved down", {u"1.25"_s, u"0.5"_s, u"2.5"_s, u"0.75"_s}, false},
        {"the address narrowed", {u"1.25"_s, u"0.25"_s, u"2.2"_s, u"0.75"_s}, false},
    };
    const QString path = MainDatabase.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int stored = test::runWithin(20, [&] {
            static auto* inherited = new dao::Database(std::move(MainDatabase));
            (void)inherited;
            MainDatabase = dao::Database(path);
            deletePieceLayout(stock);
            // Rows as a version without the room's columns writes them.
            storeRow(stock, 1, QStringList{u"0"_s, u"0"_s, u"0"_s} + c.address);
            storeRow(stock, 3, {u"0"_s, u"0"_s, u"0"_s, u"0.35"_s, u"0.25"_s, u"0.88"_s, u"0.75"_s});
            MainDatabase.close();
            return 0;
        });
        ASSERT_EQ(stored, 0);
        const float left = c.address[0].toFloat();
        const float width = c.address[2].toFloat();

        SetNOption(800, 0);
        FakeLabel here;
        here.setPieceName(stock);
        here.item(4).left = 2.5f;
        here.item(4).visible = false;
        const vulbl::FontRef font = here.item(1).Font();
        LoadPieceLayout(here, stock);
        EXPECT_FLOAT_EQ(here.item(1).left, c.madeRoom ? 0.25f : left);
        EXPECT_FLOAT_EQ(here.item(1).width, c.madeRoom ? 3.5f : width);
        EXPECT_FLOAT_EQ(here.item(3).left, 0.35f);
        EXPECT_FLOAT_EQ(here.item(4).left, 2.5f);
        EXPECT_FALSE(here.item(4).visible);
        EXPECT_EQ(here.item(1).Font(), font);

        SetNOption(800, image);
        FakeLabel pictured;
        pictured.setPieceName(stock);
        LoadPieceLayout(pictured, stock);
        EXPECT_FLOAT_EQ(pictured.item(1).left, left);
        EXPECT_FLOAT_EQ(pictured.item(1).width, width);
        EXPECT_FLOAT_EQ(pictured.item(3).left, 0.35f);
        SavePieceLayout(pictured, stock, u"1"_s, u"Labels"_s);
        EXPECT_EQ(column(stock, 1, u"LeftWithoutImage"_s), c.madeRoom ? u"0.25"_s : QString());
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(PieceLayoutStore, ReturnAddressVisibilityIsStoredOnlyForStockWithoutOne)
{
    for (const char* stock : {"Size 10 - Envelope", "8160 - Address"}) {
        const QString name = QString::fromUtf8(stock);
        storeRow(name, 2, {u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s}, false);
        FakeLabel label;
        label.setPieceName(name);
        label.item(2).visible = true;
        LoadPieceLayout(label, name);
        EXPECT_EQ(label.item(2).visible, name.contains(u"Envelope")) << stock;
    }
}

TEST_F(PieceLayoutStore, AnOlderTableGainsIsVisibleOnFirstUse)
{
    // PieceLayout as it was made before the column existed.
    dao::SchemaEditor schema(MainDatabase);
    schema.deleteTable(u"PieceLayout"_s);
    QList<dao::FieldDef> fields{{u"PieceName"_s, dao::FieldType::Text, 25},
                                {u"ItemNumber"_s, dao::FieldType::Long}};
    for (const QString& name : {u"AlignHorizontal"_s, u"AlignVertical"_s, u"BorderStyle"_s,
                                u"Height"_s, u"Width"_s, u"Left"_s, u"Top"_s})
        fields.append({name, dao::FieldType::Text});
    schema.createTable({u"PieceLayout"_s, fields,
                        {{u"PieceNameIndex"_s, {u"PieceName"_s, u"ItemNumber"_s}, true, true, true}}});
    MainDatabase.execute(u"insert into PieceLayout (PieceName, ItemNumber, AlignHorizontal, "
                         "AlignVertical, BorderStyle, Left, Top, Width, Height) values "
                         "('8160 - Address', 2, '1', '0', '0', '0.5', '0.5', '2', '1')"_s);

    FakeLabel label;
    label.setPieceName(u"8160 - Address"_s);
    LoadPieceLayout(label, u"8160 - Address"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(label.item(2).alignH, vulbl::vbRightJustify);
    // A row from before the column reads as hidden.
    EXPECT_FALSE(label.item(2).visible);

    SavePieceLayout(label, u"8160 - Address"_s, u"5"_s, u"Envelopes"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(column(u"8160 - Address"_s, 5, u"IsVisible"_s), u"-1");
    EXPECT_EQ(GetSOption(11), u"8160 - Address");
    EXPECT_EQ(GetSOption(1), QString());
}

TEST_F(PieceLayoutStore, NumbersReadInEitherSeparatorAndWrittenWithAPoint)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FakeLabel label;
    label.setPieceName(u"O'Brien's Stock"_s);
    label.item(1).left = 0.3f;
    label.item(1).width = 2.875f;
    SavePieceLayout(label, u"O'Brien's Stock"_s, u"1"_s, u"Labels"_s);
    EXPECT_EQ(column(u"O'Brien's Stock"_s, 1, u"Left"_s), u"0.3");
    EXPECT_EQ(column(u"O'Brien's Stock"_s, 1, u"Width"_s), u"2.875");

    // A row written where the separator was a comma.
    MainDatabase.execute(u"update PieceLayout set Top = '1,75' where ItemNumber = 1"_s);
    FakeLabel back;
    back.setPieceName(u"O'Brien's Stock"_s);
    LoadPieceLayout(back, u"O'Brien's Stock"_s);
    EXPECT_FLOAT_EQ(back.item(1).left, 0.3f);
    EXPECT_FLOAT_EQ(back.item(1).width, 2.875f);
    EXPECT_FLOAT_EQ(back.item(1).top, 1.75f);
    QLocale::setDefault(saved);

    EXPECT_EQ(storedNumber(u"1.5"_s), 1.5);
    EXPECT_EQ(raisedBy([] { storedNumber(u"wide"_s); }), 13);
    EXPECT_EQ(raisedBy([] { storedNumber(u""_s); }), 13);
    EXPECT_EQ(raisedBy([] { storedNumber(QString(), true); }), 94);
}

TEST_F(PieceLayoutStore, ABadStoredNumberIsReportedAndLeavesTheItemsBefore)
{
    storeRow(u"5160 - Address"_s, 1, {u"0"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s});
    storeRow(u"5160 - Address"_s, 2, {u"1"_s, u"0"_s, u"0"_s, u"oops"_s, u"1"_s, u"2"_s, u"1"_s});
    scriptedPrompts().answer(u"Ignore"_s);
    FakeLabel label;
    label.setPieceName(u"5160 - Address"_s);
    LoadPieceLayout(label, u"5160 - Address"_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"LoadPieceLayout"));
    EXPECT_FLOAT_EQ(label.item(1).left, 1);
}

// A stored number that is not finite, or too large for what it stands for,
// is refused as an empty or wordy one is: the load reports a type mismatch
// at that item, and no item gets a place or size that is not a number.
TEST_F(PieceLayoutStore, NumbersNotFiniteOrOutOfRangeAreRefusedAsNoNumber)
{
    struct Case
    {
        int column;  // in the stored row: 0-2 alignments and border, 3-6 place and size
        const char16_t* text;
    };
    const Case refused[] = {
        {6, u"nan"},  {6, u"NaN"},     {5, u"inf"},   {4, u"-inf"},       {3, u"Infinity"},
        {6, u"1e39"}, {6, u"-1e39"},   {5, u"1e300"}, {3, u"1491309"},    {0, u"nan"},
        {0, u"inf"},  {1, u"1e39"},    {2, u"3e9"},   {2, u"-2147483649"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString() + " in column "
                     + std::to_string(c.column));
        MainDatabase.execute(u"delete from PieceLayout"_s);
        QStringList values{u"0"_s, u"0"_s, u"0"_s, u"0.5"_s, u"0.25"_s, u"2"_s, u"1"_s};
        storeRow(u"5160 - Address"_s, 1, values);
        values[c.column] = QString::fromUtf16(c.text);
        storeRow(u"5160 - Address"_s, 2, values);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(u"Ignore"_s);
        FakeLabel label;
        label.setPieceName(u"5160 - Address"_s);
        LoadPieceLayout(label, u"5160 - Address"_s);
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_TRUE(scriptedPrompts().asked[0].title.startsWith(u"Error 13 in LoadPieceLayout"))
            << scriptedPrompts().asked[0].title.toStdString();
        EXPECT_FLOAT_EQ(label.item(1).width, 2);
        for (int n : {1, 2, 3, 5}) {
            const FakeItem& item = label.item(n);
            for (float value : {item.left, item.top, item.width, item.height})
                EXPECT_TRUE(std::isfinite(value)) << "item " << n;
        }
        EXPECT_EQ(raisedBy([&] { storedNumber(QString::fromUtf16(c.text), false, 1491308); }), 13);
    }

    // The largest values that still fit are taken.
    EXPECT_EQ(storedNumber(u"1491308"_s, false, std::numeric_limits<int32_t>::max() / 1440.0),
              1491308);
    EXPECT_EQ(storedNumber(u"-2147483647"_s, false, std::numeric_limits<int32_t>::max()),
              -2147483647.0);
    EXPECT_EQ(storedNumber(u"3.4e38"_s), 3.4e38);
    EXPECT_EQ(raisedBy([] { storedNumber(u"3.5e38"_s); }), 13);
}

TEST_F(PieceLayoutStore, ALongStockNameIsRefusedWithoutARow)
{
    const QString name(26, u'x');
    scriptedPrompts().answer(u"Ignore"_s);
    FakeLabel label;
    label.setPieceName(name);
    SavePieceLayout(label, name, u"1"_s, u"Labels"_s);
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(rows(name), 0);
}

} // namespace
} // namespace pendrel::test
