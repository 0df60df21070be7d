/*
 * Builds the default sheet, item and bar-code records and moves records to and from a property bag
 * by way of key tables. A table entry joins a short code to one function that writes the field and
 * one that reads it, so the same loops serve all three record types. A name in the bag is a family
 * prefix plus the code, such as "Item3PropertiesHE". Writing follows the tables, while reading
 * follows separate order lists and leaves a field alone when its key is missing or fails. The
 * stock name is read first and handed to reloadStock, and the other stored keys are applied after
 * that.
 */
#include "labelctl/control/propertysets.h"

#include "labelctl/control/propertyvalues.h"
#include "labelctl/records/stdobjects.h"
#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/records/vusheetcls.h"

#include <initializer_list>

namespace vulbl {

namespace {

// One persisted field of a record: its key code, how it is written and how
// a stored value is taken back.
template <class Record>
struct Key
{
    // Only the pointer is kept, so the text must outlive the table; string literals do.
    const char* code;
    std::function<QVariant(const Record&)> write;
    std::function<void(Record&, const QVariant&)> read;
};

// A field stored as S (16-bit, 32-bit, float, text, Boolean) whatever its
// own type (an enumeration, an unsigned colour).
template <class S, class Record, class T, class Value>
Key<Record> field(const char* code, T (Record::*get)() const, void (Record::*set)(Value),
                  std::optional<S> (*convert)(const QVariant&))
{
    // The accessors and the converter are captured by value, so an entry depends on nothing but
    // the record passed to it.
    return {code,
            [get](const Record& r) { return QVariant::fromValue(static_cast<S>((r.*get)())); },
            [set, convert](Record& r, const QVariant& v) {
                // A value that cannot be converted leaves the field as it was. Otherwise it is
                // cast to the setter's own parameter type, stripped of const and reference, which
                // is what lets a stored number go back into an enumeration.
                if (const std::optional<S> s = convert(v))
                    (r.*set)(static_cast<std::remove_cvref_t<Value>>(*s));
            }};
}

// The counterpart of field() for fonts and pictures: the reference goes into the QVariant under
// its own type, without a cast, so that a bag can recognise it by that type.
template <class Record, class Ref>
Key<Record> object(const char* code, Ref (Record::*get)() const, void (Record::*set)(Ref),
                   std::optional<Ref> (*convert)(const QVariant&))
{
    return {code, [get](const Record& r) { return QVariant::fromValue((r.*get)()); },
            [set, convert](Record& r, const QVariant& v) {
                // This asks whether the conversion succeeded, not whether the reference is null.
                if (const std::optional<Ref> o = convert(v))
                    (r.*set)(*o);
            }};
}

using S = _vuSheetCls;
using I = _vuItemCls;
using B = _vuBarCodeCls;

// The sheet keys but the stock name, in writing (and reading) order.
const std::vector<Key<S>>& sheetKeys()
{
    // Built once, on first use. An entry added here is written at once, but it is read back only
    // when its code is also added to the order list in ReadPropertySets.
    static const std::vector<Key<S>> keys = {
        field<float>("HE", &S::Height, &S::setHeight, asFloat),
        field<float>("ML", &S::Marginleft, &S::setMarginleft, asFloat),
        field<float>("MT", &S::MarginTop, &S::setMarginTop, asFloat),
        field<int16_t>("NA", &S::NumAcross, &S::setNumAcross, asInt16),
        field<int16_t>("PB", &S::PaperBinNum, &S::setPaperBinNum, asInt16),
        field<int16_t>("PS", &S::PaperSizeNum, &S::setPaperSizeNum, asInt16),
        field<int16_t>("ND", &S::NumDown, &S::setNumDown, asInt16),
        field<int16_t>("OR", &S::Orientation, &S::setOrientation, asInt16),
        field<float>("PH", &S::PieceHeight, &S::setPieceHeight, asFloat),
        field<float>("PA", &S::PiecePitchAcross, &S::setPiecePitchAcross, asFloat),
        field<float>("PD", &S::PiecePitchDown, &S::setPiecePitchDown, asFloat),
        field<float>("PW", &S::PieceWidth, &S::setPieceWidth, asFloat),
        field<float>("PL", &S::PrinterLeft, &S::setPrinterLeft, asFloat),
        field<float>("PT", &S::PrinterTop, &S::setPrinterTop, asFloat),
        field<int32_t>("RF", &S::PrintFrom, &S::setPrintFrom, asInt32),
        field<int32_t>("RT", &S::PrintTo, &S::setPrintTo, asInt32),
        field<int16_t>("SP", &S::StartingPiece, &S::setStartingPiece, asInt16),
        field<float>("WI", &S::Width, &S::setWidth, asFloat),
    };
    return keys;
}

const Key<S>& stockNameKey()
{
    // Kept out of sheetKeys() because it has to be read before reloadStock runs, ahead of the rest
    // of the family.
    static const Key<S> key = field<QString>("PN", &S::PieceName, &S::setPieceName, asText);
    return key;
}

// Every item key, in writing order; reading takes them in its own order.
const std::vector<Key<I>>& itemKeys()
{
    static const std::vector<Key<I>> keys = {
        field<int32_t>("AH", &I::AlignHorizontal, &I::setAlignHorizontal, asInt32),
        field<int32_t>("AV", &I::AlignVertical, &I::setAlignVertical, asInt32),
        field<int32_t>("BC", &I::BackColor, &I::setBackColor, asInt32),
        field<int32_t>("BS", &I::BorderStyle, &I::setBorderStyle, asInt32),
        field<bool>("EN", &I::Enabled, &I::setEnabled, asBool),
        object("FO", &I::Font, &I::setFont, asFont),
        field<int32_t>("FC", &I::FontColor, &I::setFontColor, asInt32),
        object("L1FO", &I::Line1Font, &I::setLine1Font, asFont),
        field<int32_t>("L1FC", &I::Line1FontColor, &I::setLine1FontColor, asInt32),
        field<float>("HE", &I::Height, &I::setHeight, asFloat),
        field<float>("LE", &I::Left1, &I::setLeft1, asFloat),
        field<float>("LS", &I::LineSpacing, &I::setLineSpacing, asFloat),
        object("PI", &I::Picture, &I::setPicture, asPicture),
        field<QString>("TC", &I::TextControl, &I::setTextControl, asText),
        field<float>("TO", &I::Top, &I::setTop, asFloat),
        field<bool>("VI", &I::Visible, &I::setVisible, asBool),
        field<float>("WI", &I::Width, &I::setWidth, asFloat),
        field<bool>("WR", &I::Wrap, &I::setWrap, asBool),
    };
    return keys;
}

const std::vector<Key<B>>& barCodeKeys()
{
    // BorderStyle is stored as 16 bits here but as 32 bits for an item, so the "BS" entries of the
    // two tables are not interchangeable.
    static const std::vector<Key<B>> keys = {
        field<int32_t>("AH", &B::AlignHorizontal, &B::setAlignHorizontal, asInt32),
        field<int32_t>("AV", &B::AlignVertical, &B::setAlignVertical, asInt32),
        field<bool>("AS", &B::AutoSize, &B::setAutoSize, asBool),
        field<int32_t>("BC", &B::BackColor, &B::setBackColor, asInt32),
        field<int16_t>("BS", &B::BorderStyle, &B::setBorderStyle, asInt16),
        field<bool>("EN", &B::Enabled, &B::setEnabled, asBool),
        field<float>("HE", &B::Height, &B::setHeight, asFloat),
        field<float>("LE", &B::Left1, &B::setLeft1, asFloat),
        object("PI", &B::Picture, &B::setPicture, asPicture),
        field<float>("TO", &B::Top, &B::setTop, asFloat),
        field<QString>("VA", &B::Value, &B::setValue, asText),
        field<bool>("VI", &B::Visible, &B::setVisible, asBool),
        field<float>("WI", &B::Width, &B::setWidth, asFloat),
    };
    return keys;
}

template <class Record>
const Key<Record>& keyOf(const std::vector<Key<Record>>& keys, const char* code)
{
    for (const Key<Record>& key : keys)
        if (qstrcmp(key.code, code) == 0)
            return key;
    // The code must be in the table. Reaching this point is undefined behaviour, not an exception,
    // so the catch in readFamily gives no protection against a mistyped code.
    Q_UNREACHABLE();
}

template <class Record>
void writeFamily(PropertyBag& bag, const QString& family, const std::vector<Key<Record>>& keys,
                 const Record& record)
{
    // Uses the form without a default value, so fields that still equal their defaults are handed
    // to the bag too.
    for (const Key<Record>& key : keys)
        bag.WriteProperty(family + QLatin1StringView(key.code), key.write(record));
}

// Reads the named keys in the given order; each failing key only leaves
// its own field.
template <class Record>
void readFamily(const PropertyBag& bag, const QString& family, const std::vector<Key<Record>>& keys,
                std::initializer_list<const char*> order, Record& record)
{
    for (const char* code : order) {
        try {
            // A missing key reads as invalid and keeps what the record already holds. A null font
            // or picture, for which MemoryPropertyBag keeps no entry, therefore reads as "no
            // change" and does not clear the field.
            const QVariant value = bag.ReadProperty(family + QLatin1StringView(code));
            if (value.isValid())
                keyOf(keys, code).read(record, value);
        } catch (...) {
        }
    }
}

QString itemFamily(int n)
{
    // Here n counts from 1 to 7, while the matching record sits at items[n - 1].
    return QStringLiteral("Item%1Properties").arg(n);
}

} // namespace

LabelRecords LabelRecords::copy() const
{
    // The sheet, the bar code and every item must be set, since each is dereferenced to make its
    // copy.
    LabelRecords copies;
    copies.sheet = sheet->Copy();
    for (size_t i = 0; i < items.size(); ++i)
        copies.items[i] = items[i]->Copy();
    copies.barCode = barCode->Copy();
    return copies;
}

LabelRecords BuildDefaultRecords()
{
    LabelRecords records;
    // Fields not set below, such as PieceName and StartingPiece, keep what the constructor gave
    // them.
    auto sheet = std::make_shared<vuSheetCls>();
    sheet->setHeight(11);
    sheet->setWidth(8.5f);
    sheet->setNumAcross(2);
    sheet->setNumDown(4);
    sheet->setPaperBinNum(1);
    sheet->setPaperSizeNum(1);
    sheet->setMarginleft(1);
    sheet->setMarginTop(0.5f);
    sheet->setOrientation(1);
    sheet->setPrinterTop(0);
    sheet->setPrinterLeft(0);
    sheet->setPieceWidth(3);
    sheet->setPieceHeight(2.25f);
    // Each pitch is 0.25 more than the piece, which leaves a gap between neighbours. Across, 1 +
    // 3.25 + 3 = 7.25 fits the width of 8.5; down, 0.5 + 3 * 2.5 + 2.25 = 10.25 fits the height of
    // 11.
    sheet->setPiecePitchAcross(3.25f);
    sheet->setPiecePitchDown(2.5f);
    records.sheet = sheet;

    // This item is the pattern for the other six, so whatever they are to have in common must be
    // set before the copying loop.
    auto first = std::make_shared<vuItemCls>();
    first->setAlignHorizontal(vbCenter);
    first->setAlignVertical(vbBottom);
    first->setBackColor(0xD0D0D0);
    first->setBorderStyle(None);
    first->setEnabled(false);
    first->setVisible(true);
    first->setWrap(true);
    first->setLeft1(0.25f);
    first->setWidth(0.75f);
    first->setHeight(0.5f);
    first->setLineSpacing(1);
    first->setTop(0.25f);
    first->setTextControl(QStringLiteral("<<Item1>>"));
    const FontRef font = first->Font();
    font->setName(QStringLiteral("Arial"));
    font->setBold(false);
    font->setItalic(false);
    font->setUnderline(false);
    font->setStrikethrough(false);
    font->setWeight(1);  // as the stocks were always laid out; draws as normal
    first->setFontColor(0);
    first->setLine1FontColor(first->FontColor());
    first->setPicture(newStdPicture());
    records.items[0] = first;
    // A copy shares its source's picture; each item keeps a picture of its
    // own, so that a picture given to one item shows in that item only.
    for (int n = 2; n <= 7; ++n) {
        records.items[n - 1] = first->Copy();
        records.items[n - 1]->setPicture(newStdPicture());
    }
    for (int n = 1; n <= 7; ++n) {
        // Gives sizes from 14.1 for item 1 to 14.7 for item 7. This needs a font object per item:
        // with a shared one, all would end at 14.7.
        records.items[n - 1]->Font()->setSize(14.0 + n / 10.0);
        if (n > 1) {
            records.items[n - 1]->setTextControl(QStringLiteral("<<Item%1>>").arg(n));
            // Item 2 starts at 0.25 + 0.75 = 1.0 and item 7 at 4.75. With a height of 0.5 each,
            // 0.25 stays free between items.
            records.items[n - 1]->setTop(0.25f + 0.75f * float(n - 1));
        }
    }

    auto bar = std::make_shared<vuBarCodeCls>();
    bar->setAlignHorizontal(vbLeftJustify);
    bar->setAlignVertical(vbTop);
    bar->setAutoSize(true);
    bar->setEnabled(true);
    bar->setVisible(false);
    bar->setLeft1(0.5f);
    // Below the last item, which ends at 4.75 + 0.5 = 5.25.
    bar->setTop(5.5f);
    bar->setWidth(1.4375f);
    bar->setHeight(0.125f);
    bar->setPicture(newStdPicture());
    records.barCode = bar;
    return records;
}

void WritePropertySets(PropertyBag& bag, const LabelRecords& records)
{
    const QString sheetFamily = QStringLiteral("SheetProperties");
    bag.WriteProperty(sheetFamily + QLatin1StringView(stockNameKey().code),
                      stockNameKey().write(*records.sheet));
    writeFamily(bag, sheetFamily, sheetKeys(), *records.sheet);
    for (int n = 1; n <= 7; ++n)
        writeFamily(bag, itemFamily(n), itemKeys(), *records.items[n - 1]);
    writeFamily(bag, QStringLiteral("BarCodeProperties"), barCodeKeys(), *records.barCode);
}

void ReadPropertySets(const PropertyBag& bag, LabelRecords& records,
                      const std::function<void(const QString& pieceName)>& reloadStock)
{
    // The records are filled in place, so the caller must pass a complete set, for example from
    // BuildDefaultRecords.
    const QString sheetFamily = QStringLiteral("SheetProperties");
    try {
        const QVariant name = bag.ReadProperty(sheetFamily + QLatin1StringView("PN"));
        if (name.isValid())
            stockNameKey().read(*records.sheet, name);
    } catch (...) {
    }
    // Called even when no name was stored, with the name the record already has. It must come
    // before the other sheet keys, so that stored sizes and margins replace whatever it sets. It
    // stands outside the try blocks, so an exception from it ends the reading here.
    reloadStock(records.sheet->PieceName());

    // Each order list may hold only codes from its own table, as keyOf demands; a code left out is
    // written but not read back.
    readFamily(bag, sheetFamily, sheetKeys(),
               {"HE", "ML", "MT", "NA", "PB", "PS", "ND", "OR", "PH", "PA", "PD", "PW", "PL",
                "PT", "RF", "RT", "SP", "WI"},
               *records.sheet);
    for (int n = 1; n <= 7; ++n)
        readFamily(bag, itemFamily(n), itemKeys(),
                   {"AH", "AV", "BC", "BS", "EN", "HE", "LE", "LS", "TC", "TO", "VI", "WI", "WR",
                    "FO", "FC", "L1FO", "L1FC", "PI"},
                   *records.items[n - 1]);
    // The bar-code picture is read back too, so that it survives a save.
    readFamily(bag, QStringLiteral("BarCodeProperties"), barCodeKeys(),
               {"AH", "AV", "AS", "BC", "BS", "EN", "HE", "LE", "TO", "VA", "VI", "WI", "PI"},
               *records.barCode);
}

} // namespace vulbl
