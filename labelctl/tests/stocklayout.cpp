// Loading a stock onto a control's records: orientation, the default item
// layout by piece size and name, and the fallback stock.

#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/records/vusheetcls.h"
#include "labelctl/stock/elabel.h"
#include "labelctl/tests/stockfixture.h"
#include "platform/errors/apperror.h"
#include "tests/support/printers.h"

using namespace pendrel;
using namespace vulbl;
using namespace Qt::StringLiterals;

namespace {

// Every item slot is filled, because LoadPieceLayout rejects an empty one; the test that wants
// that failure resets a slot itself.
struct Records
{
    vuSheetCls sheet;
    std::array<ItemRef, 7> items;
    vuBarCodeCls barCode;

    Records()
    {
        for (ItemRef& item : items)
            item = std::make_shared<vuItemCls>();
    }
};

// Where an item (1 to 7) or the bar code (0) lies: top, left, width, height.
struct Place
{
    int item;
    float top, left, width, height;
    bool visible;
};

// Checks only the places listed: an item left out is not tested, as with items 6 and 7 in the 4 x
// 2 case.
void expectPlaces(const Records& r, std::initializer_list<Place> places, const char* what)
{
    for (const Place& p : places) {
        SCOPED_TRACE(std::string(what) + " item " + std::to_string(p.item));
        if (p.item == 0) {
            EXPECT_FLOAT_EQ(r.barCode.Top(), p.top);
            EXPECT_FLOAT_EQ(r.barCode.Left1(), p.left);
            EXPECT_FLOAT_EQ(r.barCode.Width(), p.width);
            EXPECT_FLOAT_EQ(r.barCode.Height(), p.height);
            EXPECT_EQ(r.barCode.Visible(), p.visible);
        } else {
            const _vuItemCls& item = *r.items[size_t(p.item - 1)];
            EXPECT_FLOAT_EQ(item.Top(), p.top);
            EXPECT_FLOAT_EQ(item.Left1(), p.left);
            EXPECT_FLOAT_EQ(item.Width(), p.width);
            EXPECT_FLOAT_EQ(item.Height(), p.height);
            EXPECT_EQ(item.Visible(), p.visible);
        }
    }
}

// Lays out a piece without a catalogue: only the name and the piece size are set before
// DefaultItemLayout, so the expected places follow from these alone.
Records laidOut(const QString& name, float width, float height)
{
    Records r;
    r.sheet.setPieceName(name);
    r.sheet.setPieceWidth(width);
    r.sheet.setPieceHeight(height);
    DefaultItemLayout(r.sheet, r.items, r.barCode);
    return r;
}

TEST(StockLayout, AnEnvelopeUsesEveryItem)
{
    const Records r = laidOut(u"Size 10 - Envelope"_s, 9.5f, 4.125f);
    // On the left, items 2, 3, 4 and 7 stack without overlapping: item 2 ends at 0.25 + 1.16 =
    // 1.41 and item 3 starts at 1.4825; item 4 runs from 2.135 to 2.715 and item 7 from 2.75125 to
    // 3.33125, above the lower edge at 4.125.
    expectPlaces(r,
                 {{1, 1.7f, 3.85f, 4.25f, 1.26875f, true},
                  {2, 0.25f, 0.25f, 5.4f, 1.16f, true},
                  {3, 1.4825f, 0.25f, 3.6f, 0.58f, true},
                  {4, 2.135f, 0.25f, 3.6f, 0.58f, true},
                  {5, 0.25f, 8.15f, 0.75f, 0.75f, true},
                  {6, 1.51875f, 4.5f, 4.0f, 0.435f, true},
                  {7, 2.75125f, 0.25f, 3.6f, 0.58f, true},
                  {0, 3.3675f, 3.85f, 1.4375f, 0.125f, true}},
                 "Size 10");
    for (const ItemRef& item : r.items) {
        EXPECT_TRUE(item->Enabled());
        EXPECT_FLOAT_EQ(item->LineSpacing(), 1);
    }
}

TEST(StockLayout, SmallerPiecesKeepFewerItems)
{
    // Medium (1.95 up to 3): address, one message beside it, the bar code
    // below; the hidden stamp kept clear of the address.
    const Records medium = laidOut(u"Ordinary"_s, 4, 2);
    // The address ends at 0.85 + 0.525 = 1.375, above the bar code at 1.475, and item 3 ends at
    // 0.25 + 1.4 = 1.65, just where the address begins.
    expectPlaces(medium,
                 {{1, 0.85f, 1.65f, 1.5f, 0.525f, true},
                  {2, 0.25f, 0.25f, 2.1f, 0.48f, true},
                  {3, 0.85f, 0.25f, 1.4f, 0.24f, true},
                  {4, 1.03f, 0.25f, 1.4f, 0.24f, false},
                  {5, 0.25f, 2.65f, 0.75f, 0.5f, false},
                  {0, 1.475f, 1.65f, 1.4375f, 0.125f, true}},
                 "4 x 2");
    // 1.95 itself still counts as medium. Item 3 shown with item 4 hidden marks that layout: a
    // shorter piece hides both, and a piece of 3 inches shows both.
    EXPECT_TRUE(laidOut(u"Ordinary"_s, 4, 1.95f).items[2]->Visible());
    EXPECT_FALSE(laidOut(u"Ordinary"_s, 4, 1.95f).items[3]->Visible());

    // 3 inches is no longer medium.
    const Records three = laidOut(u"Ordinary"_s, 4, 3);
    for (const ItemRef& item : three.items)
        EXPECT_TRUE(item->Visible());
    EXPECT_TRUE(three.barCode.Visible());

    // Shipping labels (any case) and short pieces: the address fills the
    // piece, from 0.01 below its top (nothing below 0.01) down to its lower
    // edge and not past it; the stamp at least 0.1 high.
    const struct { const char* name; float width, height; } alone[] = {
        {"5264 - Shipping", 4, 3.33f},
        {"Big SHIPPING label", 4, 2.5f},  // medium and shipping: shipping wins
        {"8160 - Address", 2.625f, 1},
        {"4013 - Continuous Address", 3.5f, 0.9375f},
    };
    for (const auto& a : alone) {
        const Records r = laidOut(QString::fromUtf8(a.name), a.width, a.height);
        // For 4 x 3.33 this gives a width of 3.75 and a height of 3.32; starting at 0.25 and 0.01,
        // the box ends at the right and lower edges.
        expectPlaces(r, {{1, 0.01f, 0.25f, a.width - 0.25f, a.height - 0.01f, true}}, a.name);
        for (int i = 1; i < 7; ++i)
            EXPECT_FALSE(r.items[size_t(i)]->Visible()) << a.name << " item " << i + 1;
        EXPECT_FALSE(r.barCode.Visible()) << a.name;
        EXPECT_FLOAT_EQ(r.items[4]->Height(), 0.1f) << a.name;
    }
}

TEST(StockLayout, OrientationFollowsTheUsedExtentOfThePieces)
{
    // Three columns reach 0.1875 + 2 * 2.75 + 2.625 = 8.3125 across and ten rows reach 10.5 down,
    // so the extent is taller and gives 1. Two continuous labels reach 7.5 across but 0.96875 down
    // and give 2. Equal extents, and no pieces at all, give 1.
    const struct { const char* what; int across, down; float pitchAcross, pitchDown, left, top,
                   width, height; int orientation; } cases[] = {
        {"30 address labels", 3, 10, 2.75f, 1, 0.1875f, 0.5f, 2.625f, 1, 1},
        {"wide envelope", 1, 1, 9.5f, 4.125f, 0, 0, 9.5f, 4.125f, 2},
        {"continuous, two across", 2, 1, 3.75f, 1, 0.25f, 0.03125f, 3.5f, 0.9375f, 2},
        {"square", 1, 1, 0, 0, 0, 0, 4, 4, 1},
        {"no pieces", 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        vuSheetCls sheet;
        sheet.setWidth(c.orientation == 1 ? 100 : 1);  // the page plays no part
        sheet.setNumAcross(int16_t(c.across));
        sheet.setNumDown(int16_t(c.down));
        sheet.setPiecePitchAcross(c.pitchAcross);
        sheet.setPiecePitchDown(c.pitchDown);
        sheet.setMarginleft(c.left);
        sheet.setMarginTop(c.top);
        sheet.setPieceWidth(c.width);
        sheet.setPieceHeight(c.height);
        SetSheetOrientation(sheet);
        EXPECT_EQ(sheet.Orientation(), c.orientation) << c.what;
    }
}

class StockLoading : public vulbl::test::StockFixture
{
protected:
    // Broken has a piece size but 0 columns, which makes it a stock without pieces. The Size 10
    // entry must stay, since the fallback looks it up by that name.
    static constexpr char kCatalogue[] =
        "[Details]\n"
        "Size 10 - Envelope=Envelopes,9.5 x 4.125,9.5 x 4.125,0 x 0,9.5 x 4.125,1 x 1,No 10,CUT\n"
        "5264 - Shipping=Shipping,4 x 3.33,8.5 x 11,0.15625 x 0.5,4.1875 x 3.33,2 x 3,Letter,CUT\n"
        "Broken=Shipping,4 x 3.33,8.5 x 11,0 x 0,4 x 3.33,0 x 3,Letter,CUT\n";
};

TEST_F(StockLoading, AStockFillsTheRecordsInPlace)
{
    writeCatalogue(kCatalogue);
    Records r;
    r.sheet.setPieceName(u"5264 - Shipping"_s);
    // PrintFrom and the substitute text are no part of a catalogue entry, so the load must leave
    // them as set here.
    r.sheet.setPrintFrom(3);
    r.items[0]->setTextSubstitute(u"<<thedata>>"_s);
    // Kept to show that the load changes the existing record rather than putting a new one in its
    // slot, where other holders of the pointer would miss it.
    const _vuItemCls* first = r.items[0].get();
    LoadPieceLayout(r.sheet, r.items, r.barCode);
    EXPECT_EQ(r.sheet.PieceName(), u"5264 - Shipping"_s);
    EXPECT_EQ(r.sheet.NumAcross(), 2);
    EXPECT_EQ(r.sheet.NumDown(), 3);
    EXPECT_FLOAT_EQ(r.sheet.Height(), 11);
    EXPECT_EQ(r.sheet.Orientation(), 1);
    EXPECT_EQ(r.sheet.PrintFrom(), 3);
    EXPECT_EQ(r.items[0].get(), first);
    EXPECT_EQ(r.items[0]->TextSubstitute(), u"<<thedata>>"_s);
    expectPlaces(r, {{1, 0.01f, 0.25f, 3.75f, 3.32f, true}}, "shipping");
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(StockLoading, AStockWithoutPiecesFallsBackToTheSize10Envelope)
{
    writeCatalogue(kCatalogue);
    for (const char* name : {"Not in the catalogue", "Broken", ""}) {
        Records r;
        r.sheet.setPieceName(QString::fromUtf8(name));
        LoadPieceLayout(r.sheet, r.items, r.barCode);
        EXPECT_EQ(r.sheet.PieceName(), u"Size 10 - Envelope"_s) << name;
        EXPECT_FLOAT_EQ(r.sheet.PieceWidth(), 9.5f) << name;
        EXPECT_EQ(r.sheet.NumAcross(), 1) << name;
        EXPECT_EQ(r.sheet.Orientation(), 2) << name;
        // Index 6 is item 7, which short and shipping pieces hide. Its being shown means that the
        // layout was made after the fallback had set the envelope's size.
        EXPECT_TRUE(r.items[6]->Visible()) << name;
    }

    // A fallback that yields nothing either is taken once, its zeros kept.
    writeCatalogue("[Details]\nOther=Labels,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,A,CUT\n");
    Records r;
    r.sheet.setPieceName(u"Missing"_s);
    LoadPieceLayout(r.sheet, r.items, r.barCode);
    EXPECT_EQ(r.sheet.PieceName(), u"Size 10 - Envelope"_s);
    EXPECT_EQ(r.sheet.NumAcross(), 0);
    EXPECT_TRUE(prompts().asked.isEmpty());

    // A catalogue without a Details section: the same, without a message.
    writeCatalogue("[Envelopes]\nPiece(1)=Size 10 - Envelope\n");
    Records s;
    s.sheet.setPieceName(u"5264 - Shipping"_s);
    LoadPieceLayout(s.sheet, s.items, s.barCode);
    EXPECT_EQ(s.sheet.PieceName(), u"Size 10 - Envelope"_s);
    EXPECT_FLOAT_EQ(s.sheet.PieceHeight(), 0);
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(StockLoading, WithoutACatalogueEverythingIsZeroAndFloored)
{
    Records r;
    r.sheet.setPieceName(u"5264 - Shipping"_s);
    // Set beforehand so that the zero checked below proves that the failed lookup clears the
    // sheet.
    r.sheet.setWidth(8.5f);
    // Two answers for two lookups, the named stock and then the fallback, each of which reports
    // the missing catalogue. They are queued first because the load asks while it runs.
    prompts().answer(vbOK);
    prompts().answer(vbOK);
    LoadPieceLayout(r.sheet, r.items, r.barCode);
    EXPECT_EQ(missingMessages(), 2);
    EXPECT_EQ(r.sheet.PieceName(), u"Size 10 - Envelope"_s);
    for (float value : {r.sheet.Width(), r.sheet.Height(), r.sheet.Marginleft(),
                        r.sheet.MarginTop(), r.sheet.PiecePitchAcross(), r.sheet.PiecePitchDown(),
                        r.sheet.PieceWidth(), r.sheet.PieceHeight()})
        EXPECT_FLOAT_EQ(value, 0);
    EXPECT_EQ(r.sheet.Orientation(), 1);
    // A height of 0 counts as a short piece, so the address alone is shown.
    EXPECT_TRUE(r.items[0]->Visible());
    for (int i = 1; i < 7; ++i)
        EXPECT_FALSE(r.items[size_t(i)]->Visible());
    // With a piece size of 0 the address width would be 0 - 0.25, below zero; the floor of 0.01
    // holds for hidden boxes too.
    for (const ItemRef& item : r.items)
        for (float value : {item->Top(), item->Left1(), item->Width(), item->Height()})
            EXPECT_GE(value, 0.01f);
    for (float value : {r.barCode.Top(), r.barCode.Left1(), r.barCode.Width(), r.barCode.Height()})
        EXPECT_GE(value, 0.01f);
}

TEST_F(StockLoading, AMissingItemRecordFailsBeforeAnythingChanges)
{
    writeCatalogue(kCatalogue);
    Records r;
    r.sheet.setPieceName(u"5264 - Shipping"_s);
    r.items[3].reset();
    EXPECT_THROW(LoadPieceLayout(r.sheet, r.items, r.barCode), AppError);
    // The stock has 2 columns, so the 0 of a new record shows that the items were checked before
    // the sheet was filled.
    EXPECT_EQ(r.sheet.NumAcross(), 0);
}

} // namespace
