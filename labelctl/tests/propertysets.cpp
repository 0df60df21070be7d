// The default records and saving and restoring the records through a
// property bag and its stored text.

#include "labelctl/control/memorypropertybag.h"
#include "labelctl/control/propertysets.h"
#include "labelctl/records/stdobjects.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace vulbl;

namespace {

// Fixes what BuildDefaultRecords hands out, because the tests below start from these records and
// judge a restore by what differs from them. Items are numbered from 1 in their texts and from 0
// in the array, so item 5 is items[4].
TEST(DefaultRecords, DescribeALetterSheetOfSevenItems)
{
    const LabelRecords records = BuildDefaultRecords();
    const auto& sheet = *records.sheet;
    EXPECT_EQ(sheet.Width(), 8.5f);
    EXPECT_EQ(sheet.Height(), 11.0f);
    EXPECT_EQ(sheet.NumAcross(), 2);
    EXPECT_EQ(sheet.NumDown(), 4);
    EXPECT_EQ(sheet.PaperSizeNum(), 1);
    EXPECT_EQ(sheet.PiecePitchDown(), 2.5f);
    EXPECT_EQ(sheet.PieceName(), u"");

    const auto& item5 = *records.items[4];
    EXPECT_EQ(item5.TextControl(), u"<<Item5>>");
    EXPECT_EQ(item5.Top(), 3.25f);
    EXPECT_EQ(item5.Font()->Name(), u"Arial");
    EXPECT_DOUBLE_EQ(item5.Font()->Size(), 14.5);
    // A weight of 1 is kept as it is and not raised to a normal weight; it reads as not bold.
    EXPECT_EQ(item5.Font()->Weight(), 1);
    EXPECT_EQ(item5.AlignHorizontal(), vbCenter);
    EXPECT_FALSE(item5.Enabled());
    EXPECT_TRUE(item5.Visible());
    // The tops checked here fit a step of 0.75 inch from 0.25: item 5 is at 0.25 + 4 * 0.75 = 3.25
    // and item 7 at 0.25 + 6 * 0.75 = 4.75.
    EXPECT_EQ(records.items[0]->Top(), 0.25f);
    EXPECT_EQ(records.items[6]->Top(), 4.75f);
    EXPECT_DOUBLE_EQ(records.items[6]->Font()->Size(), 14.7);
    // The items must not share a font object, or restyling one would restyle the other.
    EXPECT_NE(records.items[0]->Font(), records.items[1]->Font());

    const auto& bar = *records.barCode;
    EXPECT_FALSE(bar.Visible());
    EXPECT_TRUE(bar.AutoSize());
    EXPECT_EQ(bar.Width(), 1.4375f);
    EXPECT_EQ(bar.Height(), 0.125f);
    EXPECT_EQ(bar.Left1(), 0.5f);
    EXPECT_EQ(bar.Top(), 5.5f);
}

// Records with a value in every field that differs from the defaults.
LabelRecords changedRecords()
{
    LabelRecords records = BuildDefaultRecords();
    auto& sheet = *records.sheet;
    sheet.setPieceName(u"5160 - Address"_qs);
    sheet.setNumAcross(3);
    sheet.setNumDown(10);
    sheet.setPrintFrom(4);
    sheet.setPrintTo(40);
    sheet.setStartingPiece(2);
    sheet.setMarginleft(0.1875f);
    sheet.setPrinterTop(-0.125f);
    for (int n = 1; n <= 7; ++n) {
        auto& item = *records.items[n - 1];
        item.setTextControl(QStringLiteral("Line %1: <<thedata>>").arg(n));
        item.setLeft1(0.1f * float(n));
        // The product differs for each item (255 for the first, 1785 for the seventh), so a
        // restore that mixed up two items would show.
        item.setFontColor(0x0000FF * n);
        item.setBackColor(0xFFFFFF);
        item.setBorderStyle(FixedSingle);
        item.setWrap(false);
        item.Font()->setName(u"Liberation Serif"_qs);
        item.Font()->setBold(true);
        // The character set is saved with the font, although an item's Copy() does not carry it.
        item.Font()->setCharset(2);
    }
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    records.items[5]->Picture()->setImage(image);
    // Only the third item gets a first-line font, so one round trip covers both a font that is
    // present and fonts that are absent.
    records.items[2]->setLine1Font(newStdFont());
    records.items[2]->Line1Font()->setSize(9);
    records.barCode->setValue(u"45402"_qs);
    records.barCode->setVisible(true);
    records.barCode->setBorderStyle(1);
    records.barCode->Picture()->setImage(image);
    return records;
}

// Every persisted value of the records as one text per key, to compare.
QStringList persisted(const LabelRecords& records)
{
    MemoryPropertyBag bag;
    WritePropertySets(bag, records);
    QStringList values;
    for (const QString& key : bag.keys()) {
        // A font or picture has no text of its own and would come out as an empty string, so any
        // two would compare equal. The two casts below give null for other kinds of value and
        // replace the text only for these objects.
        const QVariant value = bag.ReadProperty(key);
        QString text = value.toString();
        if (const auto font = value.value<FontRef>())
            text = QStringLiteral("%1 %2 %3 %4 %5").arg(font->Name()).arg(font->Size())
                       .arg(font->Weight()).arg(font->Italic()).arg(font->Charset());
        // Only the size of a picture goes into the text, so its pixels need a check of their own.
        if (const auto picture = value.value<PictureRef>())
            text = QStringLiteral("%1x%2").arg(picture->image().width()).arg(picture->image().height());
        values << key + u'=' + text;
    }
    return values;
}

TEST(PropertySets, EveryKeyIsWrittenInLowerCaseAndAnAbsentFontLeavesNone)
{
    MemoryPropertyBag bag;
    WritePropertySets(bag, BuildDefaultRecords());
    // 158 keys less the seven absent first-line fonts.
    EXPECT_EQ(bag.keys().size(), 151);
    // The default piece name is empty and its key is still written: WritePropertySets stores
    // values that were never changed.
    EXPECT_TRUE(bag.keys().contains(u"sheetpropertiespn"_qs));
    EXPECT_TRUE(bag.keys().contains(u"item7propertieswr"_qs));
    EXPECT_FALSE(bag.keys().contains(u"item1propertiesl1fo"_qs));
    EXPECT_TRUE(bag.keys().contains(u"barcodepropertiespi"_qs));
    EXPECT_EQ(bag.ReadProperty(u"SheetPropertiesNA"_qs).toInt(), 2);  // case ignored
}

TEST(PropertySets, SaveAndRestoreThroughTheStoredTextKeepsEveryField)
{
    const LabelRecords saved = changedRecords();
    MemoryPropertyBag bag;
    WritePropertySets(bag, saved);
    const QByteArray json = bag.toJson();
    EXPECT_TRUE(json.contains("\"sheetpropertiespn\":\"5160 - Address\""));

    // Starts again from the defaults, so a changed value found afterwards can only have come
    // through the stored text.
    LabelRecords restored = BuildDefaultRecords();
    QString reloadedWith = u"<none>"_qs;
    // The callback has to run before the saved fields are read. Were it called last, its 9 across
    // would replace the saved 3, and its top margin would survive too.
    ReadPropertySets(MemoryPropertyBag::fromJson(json), restored, [&](const QString& name) {
        reloadedWith = name;
        restored.sheet->setNumAcross(9);  // the stock's own grid; the saved one wins
        restored.sheet->setMarginTop(0.75f);
    });
    EXPECT_EQ(reloadedWith, u"5160 - Address");
    EXPECT_EQ(persisted(restored), persisted(saved));
    EXPECT_EQ(restored.items[5]->Picture()->image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(restored.barCode->Picture()->image().size(), QSize(4, 3));  // kept too
    EXPECT_TRUE(restored.items[2]->Line1Font());
    EXPECT_FALSE(restored.items[3]->Line1Font());
    EXPECT_TRUE(restored.items[0]->Font()->Bold());
}

TEST(PropertySets, BadValuesLeaveTheirFieldsAndReadingGoesOn)
{
    MemoryPropertyBag bag;
    bag.WriteProperty(u"SheetPropertiesHE"_qs, u"tall"_qs);
    // 40000 is above 32767, the most a 16-bit count holds, so the field keeps its default of 2
    // instead of wrapping to a negative number.
    bag.WriteProperty(u"SheetPropertiesNA"_qs, 40000);
    bag.WriteProperty(u"SheetPropertiesND"_qs, u"7"_qs);  // a numeric text reads
    bag.WriteProperty(u"Item6PropertiesPI"_qs, 12);
    bag.WriteProperty(u"Item6PropertiesFO"_qs, u"Arial"_qs);
    // A font object cannot be read as a yes or no, so the item stays visible.
    bag.WriteProperty(u"Item2PropertiesVI"_qs, QVariant::fromValue(newStdFont()));
    // Written so that a good value among the bad ones shows that reading did not stop at the first
    // failure.
    bag.WriteProperty(u"BarCodePropertiesVA"_qs, u"90210"_qs);

    LabelRecords records = BuildDefaultRecords();
    // The objects are held to check that the records keep the very same picture and font, not
    // merely equal ones.
    const PictureRef picture = records.items[5]->Picture();
    const FontRef font = records.items[5]->Font();
    ReadPropertySets(bag, records, [](const QString&) {});
    EXPECT_EQ(records.sheet->Height(), 11.0f);
    EXPECT_EQ(records.sheet->NumAcross(), 2);
    EXPECT_EQ(records.sheet->NumDown(), 7);
    EXPECT_EQ(records.items[5]->Picture(), picture);
    EXPECT_EQ(records.items[5]->Font(), font);
    EXPECT_TRUE(records.items[1]->Visible());
    EXPECT_EQ(records.barCode->Value(), u"90210");
}

TEST(PropertySets, AnEmptyBagReloadsTheRecordsOwnStock)
{
    LabelRecords records = BuildDefaultRecords();
    records.sheet->setPieceName(u"Size 10 - Envelope"_qs);
    QString reloadedWith;
    // Text that does not parse gives an empty bag, not an error. With no saved piece name, the
    // callback gets the name the records already hold, and the items keep their values.
    ReadPropertySets(MemoryPropertyBag::fromJson("not json at all"), records,
                     [&](const QString& name) { reloadedWith = name; });
    EXPECT_EQ(reloadedWith, u"Size 10 - Envelope");
    EXPECT_EQ(records.items[0]->TextControl(), u"<<Item1>>");
}

TEST(PropertyBag, ValuesAtTheirDefaultAreNotStoredAndObjectsAreSnapshots)
{
    MemoryPropertyBag bag;
    // The third argument is the default. A value equal to it is left out, so a reader has to pass
    // the same default to get the value back.
    bag.WriteProperty(u"Zoom"_qs, 0, 0);
    bag.WriteProperty(u"CompanyName"_qs, u"Acme"_qs, u"Your Company Name Here"_qs);
    EXPECT_EQ(bag.keys(), QStringList{u"companyname"_qs});
    EXPECT_EQ(bag.ReadProperty(u"Zoom"_qs, 0).toInt(), 0);
    EXPECT_EQ(bag.ReadProperty(u"COMPANYNAME"_qs).toString(), u"Acme");
    // A value that returns to its default is no longer stored.
    bag.WriteProperty(u"CompanyName"_qs, u"Your Company Name Here"_qs, u"Your Company Name Here"_qs);
    EXPECT_TRUE(bag.isEmpty());

    const FontRef font = newStdFont();
    font->setSize(12);
    bag.WriteProperty(u"f"_qs, QVariant::fromValue(font));
    font->setSize(20);  // after the save
    // The bag copied the font when it was written, so the later size of 20 does not reach it, and
    // reading gives an object other than the caller's.
    const FontRef read = bag.ReadProperty(u"f"_qs).value<FontRef>();
    ASSERT_TRUE(read);
    EXPECT_NE(read, font);
    EXPECT_DOUBLE_EQ(read->Size(), 12);
}

} // namespace
