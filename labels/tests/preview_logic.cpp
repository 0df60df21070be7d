// The label preview's rules over its control: the stock at load, the
// substitution list, the set-up of the items, the image's place, the page
// display, the print offsets and the printing of a range of sheets.

#include "previewfixture.h"

#include "foundation/fonts/fonts.h"
#include "labels/preview/previewlogic.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/outcomes.h"

#include <QLocale>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

using PreviewLogic = PreviewTest;

// The mode decides which option is read: 11 for exactly "Envelopes", 1 for other modes. A stored
// name that does not suit the mode gives way to a default, 8160 - Address for labels and Size 10 -
// Envelope for envelopes. So "Size 10 - Envelope" left in option 1 loads 8160 in label mode, and
// "5160 - Address" in option 11 loads Size 10 in envelope mode.
TEST_F(PreviewLogic, StockAtLoadByModeAndOptions)
{
    struct Case
    {
        const char* mode;
        const char* option1;
        const char* option11;
        const char* stock;
        const char* caption;
    };
    const Case cases[] = {
        {"Labels", "5160 - Address", "", "5160 - Address", "Label Type"},
        {"Labels", "", "", "8160 - Address", "Label Type"},
        {"Labels", "5843 - Badge Mtg", "", "8160 - Address", "Label Type"},
        {"Labels", "Size 10 - Envelope", "", "8160 - Address", "Label Type"},
        {"labels", "5160 - Address", "", "5160 - Address", "Label Type"},   // anything but Envelopes
        {"Envelopes", "5160 - Address", "Size 6 3/4 - Envelope", "Size 6 3/4 - Envelope",
         "Envelope Type"},
        {"Envelopes", "", "", "Size 10 - Envelope", "Envelope Type"},
        {"Envelopes", "", "5160 - Address", "Size 10 - Envelope", "Envelope Type"},
        {"Envelopes", "", "Custom Envelope", "Custom Envelope", "Envelope Type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + c.option1 + " / " + c.option11);
        // Both options are written for each case, blank ones too, because a value set by the case
        // before would otherwise still be there and could be picked instead of the default.
        SetSOption(1, QString::fromUtf8(c.option1));
        SetSOption(11, QString::fromUtf8(c.option11));
        FakeLabel label;
        EXPECT_EQ(chooseStockAtLoad(label, QString::fromUtf8(c.mode)), QString::fromUtf8(c.caption));
        EXPECT_EQ(label.PieceName(), QString::fromUtf8(c.stock));
        // The options are the load's to read, not to change.
        EXPECT_EQ(GetSOption(1), QString::fromUtf8(c.option1));
    }
}

// The text goes after the name "thedata" and a caret. A double quote turns into a single one and a
// vertical bar into the broken bar U+00A6. The closing carriage return stays here, whereas
// addPieces drops it, and a null text still yields the name and caret.
TEST_F(PreviewLogic, SubstitutionListKeepsTheTextWhole)
{
    const struct { QString text; QString list; } cases[] = {
        {u"Ann Lee\r1 Oak St\r"_s, u"thedata^Ann Lee\r1 Oak St\r"_s},
        {u"The \"Oaks\"\r"_s, u"thedata^The 'Oaks'\r"_s},
        {u"Unit 4|B\r"_s, u"thedata^Unit 4\u00a6B\r"_s},
        {QString(), u"thedata^"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(substitutionText(c.text), c.list);
}

// The numbering crosses over: font record 1 and memo 1 belong to the return address, which is item
// 2, while font record 2 belongs to the delivery address, item 1. The colours follow the items
// instead, option 519 for item 1 and 521 for item 2.
TEST_F(PreviewLogic, ItemsSetUpFromTheOptionsAndTheStock)
{
    FontRecord returnFont;
    returnFont.setName(u"Courier New"_s);
    returnFont.setSize(9);
    SaveFont(1, returnFont);
    FontRecord deliveryFont;
    deliveryFont.setName(u"Times New Roman"_s);
    deliveryFont.setSize(13);
    deliveryFont.setBold(true);
    SaveFont(2, deliveryFont);
    SaveMemo(1, u"Me\rMy Street\r"_s);
    SetNOption(519, 255);
    SetNOption(521, 65280);

    struct Case
    {
        const char* stock;
        // No value for option 6 means that its row is absent, which must hide the return address
        // just as a stored off would.
        std::optional<int> option6, option7;
        // showReturn is what setUpItems returns, returnShown is whether item 2 ends up visible.
        // They differ on 8160, where the function returns false and yet item 2 remains visible.
        bool showReturn, returnShown, stampShown;
    };
    const Case cases[] = {
        {"Size 10 - Envelope", 1, 0, true, true, false},
        {"Size 10 - Envelope", std::nullopt, 1, true, false, true},
        {"8387 - Post Card", 1, 1, true, true, true},
        // No return address on this stock: item 2 stays as it was (shown
        // by the fake's stock layout), the stamp hidden.
        {"8160 - Address", 1, 1, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        // The row has to be deleted, not skipped: the case before stored 1 in option 6, and that
        // would show the return address again.
        if (c.option6)
            SetNOption(6, *c.option6);
        else
            MainDatabase.execute(u"delete from NumberOptions where OptionNumber = 6"_s);
        if (c.option7)
            SetNOption(7, *c.option7);
        FakeLabel label;
        label.setPieceName(QString::fromUtf8(c.stock));
        EXPECT_EQ(setUpItems(label, u"Envelopes"_s), c.showReturn);

        // The name between the marks must match the one substitutionText writes before the caret,
        // since that is how a piece's text is tied to this item.
        EXPECT_EQ(label.item(1).text, u"<<thedata>>");
        // The return address text is filled in even where it is hidden or the stock has no place
        // for it.
        EXPECT_EQ(label.item(2).text, u"Me\rMy Street\r");
        for (int n = 3; n <= 7; ++n)
            EXPECT_TRUE(label.item(n).text.isEmpty()) << n;
        EXPECT_TRUE(label.item(1).visible);
        EXPECT_EQ(label.item(2).visible, c.returnShown);
        EXPECT_EQ(label.item(5).visible, c.stampShown);
        EXPECT_EQ(label.item(5).border, vulbl::FixedSingle);
        for (int n : {4, 6, 7})
            EXPECT_FALSE(label.item(n).visible) << n;
        EXPECT_FALSE(label.BarCodeProperties()->Visible());
        for (int n : {1, 2}) {
            EXPECT_EQ(label.item(n).alignH, vulbl::vbLeftJustify);
            EXPECT_EQ(label.item(n).alignV, vulbl::vbTop);
            EXPECT_EQ(label.item(n).border, vulbl::None);
        }
        EXPECT_EQ(label.item(1).font->Name(), u"Times New Roman");
        EXPECT_EQ(label.item(1).font->Size(), 13);
        EXPECT_TRUE(label.item(1).font->Bold());
        EXPECT_EQ(label.item(2).font->Name(), u"Courier New");
        EXPECT_EQ(label.item(1).FontColor(), 255);
        EXPECT_EQ(label.item(2).FontColor(), 65280);
        EXPECT_EQ(CurrentStock, QString::fromUtf8(c.stock));
        // The mode passed in decides where the stock is stored, not the kind of stock: the 8160
        // label goes into option 11 here because the call says Envelopes.
        EXPECT_EQ(GetSOption(11), QString::fromUtf8(c.stock));
    }
    // Label mode stores the stock as the last label stock.
    FakeLabel label;
    label.setPieceName(u"5160 - Address"_s);
    // The loop left 8160 in option 11, so a different name is put there to show that label mode
    // writes option 1 and leaves this one alone.
    SetSOption(11, u"Size 10 - Envelope"_s);
    setUpItems(label, u"Labels"_s);
    EXPECT_EQ(GetSOption(1), u"5160 - Address");
    EXPECT_EQ(GetSOption(11), u"Size 10 - Envelope");
}

// The first entry of the list is an unused slot and makes no piece, so four entries give three
// pieces. The characters are replaced as in substitutionText, but each text loses its closing
// carriage return.
TEST_F(PreviewLogic, OnePiecePerLabelTextInOrder)
{
    FakeLabel label;
    addPieces(label, {QString(), u"A\"1\r"_s, u"B|2\r"_s, u"C\r"_s});
    EXPECT_EQ(label.pieces,
              (QStringList{u"thedata^A'1"_s, u"thedata^B\u00a62"_s, u"thedata^C"_s}));
    // The pieces of the first call are cleared so that the final check sees only what the next two
    // calls add: nothing for an empty list, and nothing for one holding just the unused slot.
    label.DeleteAllData();
    addPieces(label, {});
    addPieces(label, {QString()});
    EXPECT_TRUE(label.pieces.isEmpty());
}

// Positions are rounded to whole inches before the image is compared with the address. If it
// counts as inside, it goes to the address's top, with its left at the address's left less its own
// width and a 1/8 inch gap, unless that left would be negative. In the first case 0.6 and 0.7 both
// round to 1, and the image lands at 0.7 - 0.5 - 0.125 = 0.075.
TEST_F(PreviewLogic, ImageMovesBesideTheAddressByWholeInches)
{
    struct Case
    {
        float imageTop, imageLeft, addressTop, addressLeft;
        // Says which formula the result must meet, not that the place differs: in the last case
        // 3.275 - 0.625 gives 2.65, where the image already was.
        bool moves;
    };
    const Case cases[] = {
        {0.6f, 0.6f, 1.4f, 0.7f, true},     // 1 against 1: inside
        {0.4f, 0.6f, 0.6f, 0.6f, false},    // 0 against 1: outside
        {1.0f, 2.0f, 1.0f, 1.0f, true},
        {1.0f, 0.4f, 1.0f, 1.0f, false},    // left 0 against 1
        {0.1f, 0.3f, 0.1f, 0.25f, false},   // beside it would be off the label
        {0.6f, 0.6f, 1.4f, 0.6f, false},    // beside it, with the gap, too
        // Already beside it with the gap, counted inside by whole inches:
        // it keeps the gap rather than touching the address.
        {1.5f, 2.65f, 1.5f, 3.275f, true},
    };
    for (const Case& c : cases) {
        FakeLabel label;
        FakeItem& image = label.item(3);
        FakeItem& address = label.item(1);
        image.top = c.imageTop;
        image.left = c.imageLeft;
        // With this width the address must start at least 0.5 + 0.125 = 0.625 inches from the edge
        // for the image to fit, which is why an address at 0.6 leaves the image alone.
        image.width = 0.5f;
        image.height = 0.5f;
        address.top = c.addressTop;
        address.left = c.addressLeft;
        address.width = 3;
        address.height = 1;
        placeImageBesideAddress(label);
        if (c.moves) {
            EXPECT_FLOAT_EQ(image.left, c.addressLeft - 0.5f - 0.125f);
            EXPECT_FLOAT_EQ(image.top, c.addressTop);
        } else {
            EXPECT_FLOAT_EQ(image.left, c.imageLeft);
            EXPECT_FLOAT_EQ(image.top, c.imageTop);
        }
    }
}

// The page comes from the current piece at 30 pieces to a sheet: 75 pieces make three pages, and
// piece 31 is the first on page 2. Back is off on the first page and forward on the last, so a
// single page or an empty label has both off.
TEST_F(PreviewLogic, PageDisplayAndItsButtons)
{
    struct Case
    {
        int pieces, current;
        const char* caption;
        bool back, forward;
    };
    const Case cases[] = {
        {30, 1, "Page 1 of 1", false, false},
        {0, 0, "Page 0 of 0", false, false},
        {75, 1, "Page 1 of 3", false, true},
        {75, 31, "Page 2 of 3", true, true},
        {75, 75, "Page 3 of 3", true, false},
    };
    for (const Case& c : cases) {
        FakeLabel label;
        for (int i = 0; i < c.pieces; ++i)
            label.AddPiece();
        label.setCurrentPiece(c.current);
        const PageDisplay display = pageDisplay(label);
        EXPECT_EQ(display.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(display.backEnabled, c.back) << c.caption;
        EXPECT_EQ(display.forwardEnabled, c.forward) << c.caption;
    }
}

// The list runs from the furthest up to the furthest down with zero in the middle, at index 10. A
// step is .05 inch and up is positive, so .50 up is 10 steps and .50 down is -10.
TEST_F(PreviewLogic, PrintOffsetEntries)
{
    const QList<PrintOffset> entries = printOffsetEntries();
    ASSERT_EQ(entries.size(), 21);
    EXPECT_EQ(entries[0].text, u"Up .50 Inches");
    EXPECT_EQ(entries[0].steps, 10);
    EXPECT_EQ(entries[9].text, u"Up .05 Inches");
    EXPECT_EQ(entries[10].text, u"Adjust Print 0");
    EXPECT_EQ(entries[10].steps, 0);
    EXPECT_EQ(entries[11].text, u"Down .05 Inches");
    EXPECT_EQ(entries[20].text, u"Down .50 Inches");
    EXPECT_EQ(entries[20].steps, -10);
}

TEST_F(PreviewLogic, CopiesArePrintJobsOfTheirOwn)
{
    // A print queue: "Print to PDF" would ask for a file for each copy.
    installPrinters({std::make_shared<RecordingPrinter>()});
    FakeLabel label;
    for (int i = 0; i < 75; ++i)
        label.AddPiece();
    // Sheet numbers become piece numbers: sheet 2 starts at piece 31, and sheet 3 would end at 90
    // but is cut to the 75 pieces there are. Each copy is a separate PrintRange call over the same
    // pieces.
    printSheets(label, 2, 3, 3);
    EXPECT_EQ(label.calls, (QStringList{u"PrintRange 31 75"_s, u"PrintRange 31 75"_s,
                                        u"PrintRange 31 75"_s}));
    label.calls.clear();
    // Zero copies must start no job at all.
    printSheets(label, 1, 1, 0);
    EXPECT_TRUE(label.calls.isEmpty());
    resetPrinters();
}

// Options 400, 401 and 402 give the position, the offset and the automatic feed. Without rows the
// first two become -1 and the feed is automatic. Of the stored values tried, 1 and -1 turn it on,
// 0 and 2 turn it off, so it is not a plain test for nonzero.
TEST_F(PreviewLogic, EnvelopeFeedFromOptions)
{
    struct Case
    {
        std::optional<int> o400, o401, o402;
        int position, offset;
        bool automatic;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, -1, -1, true},
        {4, 2, 0, 4, 2, false},
        {6, 0, 1, 6, 0, true},
        {1, 0, -1, 1, 0, true},
        {1, 0, 2, 1, 0, false},
    };
    auto recorder = std::make_shared<RecordingPrinter>();
    installPrinters({recorder});
    // The bin is set on the printer, not in the options, and must reach the label's sheet in every
    // case, whatever the envelope options say.
    printer().setPaperBin(4);
    for (const Case& c : cases) {
        // An option without a value has its row deleted, so that the default is tested and not a
        // value stored earlier.
        for (auto [number, value] : {std::pair{400, c.o400}, {401, c.o401}, {402, c.o402}}) {
            if (value)
                SetNOption(number, *value);
            else
                MainDatabase.execute(u"delete from NumberOptions where OptionNumber = ?"_s,
                                     {dao::Value(number)});
        }
        FakeLabel label;
        applyEnvelopeSettings(label);
        EXPECT_EQ(label.EnvelopePosition(), c.position);
        EXPECT_EQ(label.EnvelopeOffset(), c.offset);
        EXPECT_EQ(label.EnvelopeAuto(), c.automatic);
        EXPECT_EQ(label.SheetProperties()->PaperBinNum(), 4);
    }
    installPrinters({});
}

// The entries are turned into whole numbers first and then checked: the starting page against the
// page count, then the ending page. With 6 and 6 of 5 pages both are out of range, and the message
// is about the starting page.
TEST_F(PreviewLogic, PrintRangeChecks)
{
    using Box = RangeCheck::Box;
    struct Case
    {
        // When false, the two page boxes are not looked at, so text such as "abc" passes and a
        // count of 0 raises no message; the copies are still checked.
        bool pages;
        const char* from;
        const char* to;
        const char* count;
        const char* copies;
        Box box;
        const char* message;
    };
    const Case cases[] = {
        {false, "1", "5", "5", "1", Box::None, ""},
        {false, "abc", "99", "5", "1", Box::None, ""},     // All checks no range
        {true, "3", "2", "5", "1", Box::To, "Ending Page must be equal to or larger than Starting Page"},
        {true, "abc", "2", "5", "1", Box::From, "Starting Page must be between 1 and 5"},
        {true, "6", "6", "5", "1", Box::From, "Starting Page must be between 1 and 5"},
        {true, "1", "6", "5", "1", Box::To, "Ending Page must be between 1 and 5"},
        {true, "1", "1", "0", "1", Box::From, "Starting Page must be between 1 and 0"},
        {false, "1", "1", "0", "1", Box::None, ""},
        {true, "2", "3", "5", "0", Box::Copies, "Number of Copies must be 1 or greater"},
        {false, "1", "1", "1", "", Box::Copies, "Number of Copies must be 1 or greater"},
        {true, "1.5", "2.5", "5", "1", Box::None, ""},     // 2 and 2
        {true, "2.5", "1.5", "5", "1", Box::None, ""},     // 2 and 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to + " " + c.copies);
        const RangeCheck check = checkPrintRange(c.pages, QString::fromUtf8(c.from),
                                                 QString::fromUtf8(c.to), QString::fromUtf8(c.count),
                                                 QString::fromUtf8(c.copies));
        EXPECT_EQ(check.box, c.box);
        EXPECT_EQ(check.message, QString::fromUtf8(c.message));
    }
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. This is why a range
    // typed as 2.5 to 1.5 passes above: both ends become 2.
    EXPECT_EQ(boxNumber(u"2.5"_s), 2);
    EXPECT_EQ(boxNumber(u"3.5"_s), 4);
    // Digits at the start count and the rest is dropped; text with no leading digits, such as
    // "abc", fails the range check as a page below 1.
    EXPECT_EQ(boxNumber(u"12abc"_s), 12);
    // The value is beyond a 32-bit integer, and the conversion raises error 6 rather than wrapping
    // round.
    EXPECT_EQ(raisedBy([] { boxNumber(u"99999999999"_s); }), 6);
}

TEST_F(PreviewLogic, AChosenImageThatIsGoneCountsAsNone)
{
    EXPECT_EQ(chosenLabelImage(), 0);
    const int32_t number = chooseImage();
    EXPECT_EQ(chosenLabelImage(), number);
    // Option 800 now holds a number that no stored image has; chosenLabelImage must answer 0, the
    // same as when nothing is chosen.
    SetNOption(800, number + 40);
    EXPECT_EQ(chosenLabelImage(), 0);

    FakeLabel label;
    // Hidden beforehand, so that the item being visible afterwards proves that loadLabelImage
    // showed it.
    label.item(3).visible = false;
    // The image number is passed in directly, so the load works although option 800 still names a
    // missing image.
    loadLabelImage(label, number);
    EXPECT_TRUE(label.item(3).visible);
    EXPECT_FALSE(label.item(3).picture->image().isNull());
    // The picture keeps the stored image's pixel size; loading does not scale it to the item's
    // box.
    EXPECT_EQ(label.item(3).picture->image().size(), storedImage(number).size());
}

} // namespace
} // namespace pendrel::test
