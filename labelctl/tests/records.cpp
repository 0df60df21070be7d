// The sheet, item, bar-code and address records: what a new record holds,
// values kept as given, the copy rules, and where trapped members report
// from.

#include "labelctl/records/vuaddresscls.h"
#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/records/vusheetcls.h"
#include "labelctl/support/errorhandling.h"
#include "platform/errors/apperror.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pendrel;
using namespace vulbl;

namespace {

// The sheet record checks nothing it is given: a negative width, a grid of 0 across and a print
// range that ends before it starts are all stored. Code that uses a sheet has to cope with such
// values itself.
TEST(SheetRecord, StartsEmptyKeepsValuesAsGivenAndCopiesIndependently)
{
    vuSheetCls sheet;
    EXPECT_EQ(sheet.PieceName(), u"");
    EXPECT_EQ(sheet.NumAcross(), 0);
    EXPECT_EQ(sheet.Width(), 0.0f);
    EXPECT_EQ(sheet.PrintTo(), 0);

    sheet.setPrintTo(-3);   // below PrintFrom: kept
    sheet.setPrintFrom(9);
    sheet.setPieceName(u"5160 - Address"_qs);
    sheet.setStartingPiece(4);
    sheet.setPiecePitchDown(1.0f);
    sheet.setPiecePitchAcross(2.75f);
    sheet.setPieceWidth(-1.5f);
    sheet.setPieceHeight(1.0f);
    sheet.setWidth(8.5f);
    sheet.setHeight(11.0f);
    sheet.setPrinterTop(0.125f);
    sheet.setPrinterLeft(-0.25f);
    sheet.setOrientation(2);
    sheet.setNumDown(10);
    sheet.setNumAcross(0);
    sheet.setPaperBinNum(15);
    sheet.setPaperSizeNum(20);
    sheet.setMarginTop(0.5f);
    sheet.setMarginleft(0.1875f);

    const SheetRef copy = sheet.Copy();
    ASSERT_NE(copy.get(), &sheet);
    // Takes the base type so that one list serves both the record and its copy. A field added to
    // the sheet has to be added here as well, or a Copy() that forgets it goes unnoticed.
    auto all = [](const _vuSheetCls& s) {
        return QStringList{QString::number(s.PrintTo()), QString::number(s.PrintFrom()),
                           s.PieceName(), QString::number(s.StartingPiece()),
                           QString::number(s.PiecePitchDown()), QString::number(s.PiecePitchAcross()),
                           QString::number(s.PieceWidth()), QString::number(s.PieceHeight()),
                           QString::number(s.Width()), QString::number(s.Height()),
                           QString::number(s.PrinterTop()), QString::number(s.PrinterLeft()),
                           QString::number(s.Orientation()), QString::number(s.NumDown()),
                           QString::number(s.NumAcross()), QString::number(s.PaperBinNum()),
                           QString::number(s.PaperSizeNum()), QString::number(s.MarginTop()),
                           QString::number(s.Marginleft())};
    };
    EXPECT_EQ(all(*copy), all(sheet));
    // Comparing the two lists alone would pass if a setter stored nothing, since both sides would
    // then be wrong alike. The literal ties each field to the value set above.
    EXPECT_EQ(all(sheet).join(u' '),
              u"-3 9 5160 - Address 4 1 2.75 -1.5 1 8.5 11 0.125 -0.25 2 10 0 15 20 0.5 0.1875");

    // Independence is tested both ways: changes to the copy do not reach the sheet, and the
    // sheet's new count of 1 down leaves the copy at 10.
    copy->setPieceName(u"Other"_qs);
    copy->setWidth(4);
    sheet.setNumDown(1);
    EXPECT_EQ(sheet.PieceName(), u"5160 - Address");
    EXPECT_EQ(sheet.Width(), 8.5f);
    EXPECT_EQ(copy->NumDown(), 10);
}

TEST(ItemRecord, NewRecordsHoldTheirDefaults)
{
    vuItemCls item;
    EXPECT_FALSE(item.Visible());
    // A new item is enabled while a new bar code is not, so code that handles both cannot assume
    // one default.
    EXPECT_TRUE(item.Enabled());
    EXPECT_TRUE(item.Wrap());
    EXPECT_EQ(item.LineSpacing(), 1.0f);
    EXPECT_EQ(item.BackColor(), 0xD0D0D0u);
    EXPECT_EQ(item.BorderStyle(), None);
    EXPECT_EQ(item.AlignVertical(), vbTop);
    EXPECT_EQ(item.AlignHorizontal(), vbLeftJustify);
    // A new item always has a text font and a picture object, the picture being empty, but its
    // first-line font is null. Callers have to test Line1Font() before using it.
    ASSERT_TRUE(item.Font());
    EXPECT_FALSE(item.Line1Font());
    ASSERT_TRUE(item.Picture());
    EXPECT_TRUE(item.Picture()->isEmpty());
    EXPECT_EQ(item.TextControl(), u"");
    EXPECT_EQ(item.Height(), 0.0f);

    vuBarCodeCls bar;
    EXPECT_FALSE(bar.Visible());
    EXPECT_FALSE(bar.Enabled());
    EXPECT_FALSE(bar.AutoSize());
    EXPECT_EQ(bar.BackColor(), 0xD0D0D0u);
    EXPECT_EQ(bar.BorderStyle(), 0);
    EXPECT_EQ(bar.Value(), u"");
    ASSERT_TRUE(bar.Picture());
    EXPECT_TRUE(bar.Picture()->isEmpty());
}

TEST(ItemRecord, SystemColoursReadAsBlackEachColourOnItsOwn)
{
    vuItemCls item;
    // The high bit marks a system colour, which makes the value negative as a signed number. It
    // reads back as 0 and is not looked up in the system palette.
    item.setFontColor(int32_t(0x80000008u));
    EXPECT_EQ(item.FontColor(), 0);
    item.setFontColor(255);
    // Setting one colour must not disturb the other: FontColor stays 255 while the first-line
    // colour turns to 0.
    item.setLine1FontColor(int32_t(0x80000008u));
    EXPECT_EQ(item.FontColor(), 255);
    EXPECT_EQ(item.Line1FontColor(), 0);
    item.setLine1FontColor(0x00FF00);
    EXPECT_EQ(item.FontColor(), 255);
    item.setAlignVertical(vuAlignmentVertical(7));  // kept as given
    EXPECT_EQ(item.AlignVertical(), 7);
}

TEST(ItemRecord, FontIsHandedOutLiveAndBoldnessIsTheWeight)
{
    vuItemCls item;
    // The getter returns the item's own font, so changes made through this reference show in the
    // item without setting the font again. Whoever wants a private font has to copy it.
    const FontRef font = item.Font();
    EXPECT_EQ(item.Font(), font);  // the same object twice
    font->setName(u"Arial"_qs);
    font->setSize(14.1);
    EXPECT_EQ(item.Font()->Name(), u"Arial");
    EXPECT_DOUBLE_EQ(item.Font()->Size(), 14.1);

    font->setBold(true);
    EXPECT_EQ(font->Weight(), 700);
    // Boldness is not stored apart from the weight. The limit lies between 550 and 551, and
    // setBold only writes 700 or 400, so a weight of 551 is lost once bold is switched off and on
    // again.
    font->setWeight(551);
    EXPECT_TRUE(font->Bold());
    font->setWeight(550);
    EXPECT_FALSE(font->Bold());
    font->setBold(false);
    EXPECT_EQ(font->Weight(), 400);
}

TEST(ItemRecord, CopyTakesValuesAndFontSharesThePictureAndDropsTheFirstLineFont)
{
    vuItemCls item;
    item.setTextControl(u"<<Item1>>"_qs);
    item.setTextSubstitute(u"Item1^Ann"_qs);
    // Set to a system colour to show that the copy holds the 0 that the getter reports.
    item.setFontColor(int32_t(0x80000008u));
    item.setLine1FontColor(255);
    item.setBackColor(0xFFFFFF);
    item.setBorderStyle(FixedSingle);
    item.setAlignHorizontal(vbCenter);
    item.setAlignVertical(vbBottom);
    item.setWrap(false);
    item.setVisible(true);
    item.setEnabled(false);
    item.setLineSpacing(1.5f);
    item.setLeft1(0.25f);
    item.setTop(0.5f);
    item.setWidth(3.0f);
    item.setHeight(1.25f);
    // Set on purpose: without it, the null first-line font of the copy would prove nothing, as a
    // new item has none either.
    item.setLine1Font(newStdFont());
    // The font is changed only through this reference, so the copy can have these values only if
    // Copy() reads the item's live font.
    const FontRef font = item.Font();
    font->setName(u"Times New Roman"_qs);
    font->setSize(14.3);
    font->setItalic(true);
    font->setUnderline(true);
    font->setStrikethrough(true);
    font->setCharset(2);
    font->setBold(true);
    font->setWeight(1);  // the weight, set last, decides: not bold

    const ItemRef copy = item.Copy();
    EXPECT_EQ(copy->TextControl(), u"<<Item1>>");
    EXPECT_EQ(copy->TextSubstitute(), u"Item1^Ann");
    EXPECT_EQ(copy->FontColor(), 0);
    EXPECT_EQ(copy->Line1FontColor(), 255);
    EXPECT_EQ(copy->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(copy->BorderStyle(), FixedSingle);
    EXPECT_EQ(copy->AlignHorizontal(), vbCenter);
    EXPECT_EQ(copy->AlignVertical(), vbBottom);
    EXPECT_FALSE(copy->Wrap());
    EXPECT_TRUE(copy->Visible());
    EXPECT_FALSE(copy->Enabled());
    EXPECT_EQ(copy->LineSpacing(), 1.5f);
    EXPECT_EQ(copy->Left1(), 0.25f);
    EXPECT_EQ(copy->Top(), 0.5f);
    EXPECT_EQ(copy->Width(), 3.0f);
    EXPECT_EQ(copy->Height(), 1.25f);

    const FontRef copied = copy->Font();
    // The copy has a font of its own, which is why the size of 20 set on it below leaves the
    // original at 14.3.
    ASSERT_NE(copied, font);
    EXPECT_EQ(copied->Name(), u"Times New Roman");
    EXPECT_DOUBLE_EQ(copied->Size(), 14.3);
    EXPECT_TRUE(copied->Italic());
    EXPECT_TRUE(copied->Underline());
    EXPECT_TRUE(copied->Strikethrough());
    EXPECT_EQ(copied->Weight(), 1);
    EXPECT_FALSE(copied->Bold());
    EXPECT_EQ(copied->Charset(), 0);  // not carried
    copied->setSize(20);
    EXPECT_DOUBLE_EQ(font->Size(), 14.3);

    // Unlike the font, the picture is the same object in both items, so an image put into it
    // through one of them shows in the other.
    EXPECT_EQ(copy->Picture(), item.Picture());
    EXPECT_FALSE(copy->Line1Font());
}

TEST(BarCodeRecord, CopyKeepsValueGeometryAndThePicture)
{
    vuBarCodeCls bar;
    bar.setValue(u"45402"_qs);
    // These flags, the border and the back colour are all set away from what a new bar code holds,
    // so a field that Copy() skipped would show as its default.
    bar.setVisible(true);
    bar.setEnabled(true);
    bar.setAutoSize(true);
    bar.setBorderStyle(1);
    bar.setBackColor(0);
    bar.setAlignHorizontal(vbRightJustify);
    bar.setAlignVertical(vbMiddle);
    bar.setLeft1(0.3f);
    bar.setTop(2.0f);
    bar.setWidth(3.2f);
    bar.setHeight(0.25f);
    const BarCodeRef copy = bar.Copy();
    EXPECT_EQ(copy->Value(), u"45402");
    EXPECT_TRUE(copy->Visible());
    EXPECT_TRUE(copy->Enabled());
    EXPECT_TRUE(copy->AutoSize());
    EXPECT_EQ(copy->BorderStyle(), 1);
    EXPECT_EQ(copy->BackColor(), 0u);
    EXPECT_EQ(copy->AlignHorizontal(), vbRightJustify);
    EXPECT_EQ(copy->AlignVertical(), vbMiddle);
    EXPECT_EQ(copy->Left1(), 0.3f);
    EXPECT_EQ(copy->Top(), 2.0f);
    EXPECT_EQ(copy->Width(), 3.2f);
    EXPECT_EQ(copy->Height(), 0.25f);
    // The picture object is shared, as with items, while the value set on the copy below stays its
    // own.
    EXPECT_EQ(copy->Picture(), bar.Picture());
    copy->setValue(u"1"_qs);
    EXPECT_EQ(bar.Value(), u"45402");
}

// Where a member reports a failure from: its location text, or "" when the
// member traps nothing and the failure is never turned into the class error.
QString reportedFrom(const std::function<void()>& member)
{
    // The hook makes a member fail with error 5 at the point where it consults the hook. A member
    // that traps turns this into the class error, with its location as the source.
    setPropertyFault([](const char*) { raiseError(5); });
    QString source;
    try {
        member();
    } catch (const AppError& error) {
        // An error 5 that arrives unchanged fails this test, so the source stays empty. A member
        // that never consults the hook throws nothing and ends with the same empty result.
        if (error.number() == -2147211505 && error.description() == u"An unknown error has occurred!")
            source = error.source();
    }
    // The hook is shared by all records, so it is withdrawn before returning. Otherwise the plain
    // read of the zip code at the end of the next test would raise as well.
    setPropertyFault(nullptr);
    return source;
}

TEST(RecordErrors, TrappedMembersReportFromTheirLocations)
{
    vuSheetCls sheet;
    vuItemCls item;
    vuBarCodeCls bar;
    vuAddressCls address;
    // The locations are compared letter for letter and cannot be worked out from the member:
    // Visible on a bar code reports ItemVisible, Marginleft reports SheetMarginLeft, and the
    // address record reports as vuNameCls. Renaming a member must leave its text alone.
    const struct
    {
        std::function<void()> member;
        const char* location;
    } cases[] = {
        {[&] { sheet.setMarginTop(1); }, "vuSheetCls:SheetMarginTop Property Let"},
        {[&] { sheet.Marginleft(); }, "vuSheetCls:SheetMarginLeft Property Get"},
        {[&] { sheet.setPrinterTop(1); }, "vuSheetCls:SheetPrinterTop Property Let"},
        {[&] { sheet.NumAcross(); }, "vuSheetCls:SheetNumAcross Property Get"},
        {[&] { sheet.setPaperSizeNum(1); }, "vuSheetCls:SheetPaperSizeNum Property Let"},
        {[&] { sheet.setWidth(1); }, ""},
        {[&] { sheet.PieceName(); }, ""},
        {[&] { item.setPicture(newStdPicture()); }, "vuItemCls:Picture Property Set"},
        {[&] { item.Font(); }, "vuItemCls:Font Property Get"},
        {[&] { item.setLine1Font(nullptr); }, "vuItemCls:Line1Font Property Set"},
        {[&] { item.setLineSpacing(2); }, "vuItemCls:LineSpacing Property Let"},
        {[&] { item.Left1(); }, "vuItemCls:Left1 Property Get"},
        {[&] { item.setTextControl({}); }, ""},
        {[&] { item.FontColor(); }, ""},
        {[&] { bar.setVisible(true); }, "vuBarCodeCls:ItemVisible Property Let"},
        {[&] { bar.Visible(); }, "vuBarCodeCls:ItemVisible Property Get"},
        {[&] { bar.Picture(); }, "vuBarCodeCls:Picture Property Get"},
        {[&] { bar.setEnabled(true); }, "vuBarCodeCls:Enabled Property Let"},
        {[&] { bar.setValue({}); }, ""},
        {[&] { address.setZip(u"1"_qs); }, "vuNameCls:Zip Property Let"},
        {[&] { address.AddressLine2(); }, "vuNameCls:AddressLine2 Property Get"},
        {[&] { address.CurrentText(); }, "vuNameCls:CurrentText Property Get"},
        {[&] { address.setHeader1({}); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reportedFrom(c.member), QString::fromLatin1(c.location)) << c.location;

    // A failing let keeps the value it was given.
    EXPECT_EQ(address.Zip(), u"1");
}

} // namespace
