#include "labels/preview/piecelayout.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "labelctl/include/vulabel.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/preview/previewlogic.h"
#include "labels/stock/stockcategory.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmEnvix";

// Columns of later versions are added the first time the layout is read or
// written to a table made before they existed: IsVisible, and on the
// delivery address's row where it stood before it made room for the image.
void ensureLaterColumns()
{
    if (!MainDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    dao::SchemaEditor schema(MainDatabase);
    const QList<dao::FieldDef> later{{u"IsVisible"_s, dao::FieldType::YesNo},
                                     {u"LeftWithoutImage"_s, dao::FieldType::Text},
                                     {u"WidthWithoutImage"_s, dao::FieldType::Text}};
    const QList<dao::FieldDef> present = schema.fields(u"PieceLayout"_s);
    for (const dao::FieldDef& wanted : later) {
        auto named = [&](const dao::FieldDef& field) {
            return field.name.compare(wanted.name, Qt::CaseInsensitive) == 0;
        };
        if (std::none_of(present.cbegin(), present.cend(), named))
            schema.addField(u"PieceLayout"_s, wanted);
    }
}

// The room the delivery address made for the image: its left edge and width
// as making room left them, and as they were before. The control carries it
// while the preview is open; the address's stored row carries the place
// before.
struct ImageRoom
{
    float left = 0, width = 0;
    float freeLeft = 0, freeWidth = 0;
};

constexpr char kImageRoomProperty[] = "pendrelImageRoom";

std::optional<ImageRoom> imageRoom(const vulbl::vuLabelControl& label)
{
    const QVariantList values = label.property(kImageRoomProperty).toList();
    if (values.size() != 4)
        return std::nullopt;
    return ImageRoom{values[0].toFloat(), values[1].toFloat(), values[2].toFloat(),
                     values[3].toFloat()};
}

void setImageRoom(vulbl::vuLabelControl& label, const std::optional<ImageRoom>& room)
{
    label.setProperty(kImageRoomProperty,
                      room ? QVariantList{room->left, room->width, room->freeLeft, room->freeWidth}
                           : QVariant());
}

// How far a place or size may have moved through OK in the layout editor,
// which keeps them to hundredths of an inch and a box on its piece: less
// than the smallest step of its spin bars (0.03 in), the least the user
// moves a box by.
constexpr float kEditorRounding = 0.02f;

// Whether the address still stands where making room left it.
bool standsWhereTheRoomLeftIt(const vulbl::_vuItemCls& address, const ImageRoom& room)
{
    return std::fabs(address.Left1() - room.left) < kEditorRounding
           && std::fabs(address.Width() - room.width) < kEditorRounding;
}

// Whether the image item stands at that item's top-left corner, as far as
// the layout editor keeps places.
bool standsAtCorner(const vulbl::_vuItemCls& image, const vulbl::_vuItemCls& item)
{
    return std::fabs(image.Left1() - item.Left1()) < kEditorRounding
           && std::fabs(image.Top() - item.Top()) < kEditorRounding;
}

dao::Recordset layoutRow(const QString& pieceName, int itemNumber)
{
    return MainDatabase.openRecordset(
        u"select * from PieceLayout where PieceName = ? and ItemNumber = ?"_s,
        dao::RecordsetType::Dynaset, {dao::Value(pieceName), dao::Value(itemNumber)});
}

// The largest stored alignment or border: a 32-bit whole number.
constexpr double kWholeLimit = std::numeric_limits<int32_t>::max();
// The largest stored place or size, in inches: the label control works in
// twips held in 32 bits.
constexpr double kInchesLimit = std::numeric_limits<int32_t>::max() / 1440.0;

double numberOf(const dao::Recordset& row, const QString& column, double limit)
{
    const dao::Value value = row.field(column);
    return storedNumber(value.toStringOrEmpty(), value.isNull(), limit);
}

// Alignment, place, size and border of a stored row.
void applyRow(const dao::Recordset& row, vulbl::_vuItemCls& item)
{
    auto whole = [&](const QString& column) { return CLng(numberOf(row, column, kWholeLimit)); };
    auto inches = [&](const QString& column) {
        return float(numberOf(row, column, kInchesLimit));
    };
    item.setAlignHorizontal(vulbl::vuAlignmentHorizontal(whole(u"AlignHorizontal"_s)));
    item.setAlignVertical(vulbl::vuAlignmentVertical(whole(u"AlignVertical"_s)));
    item.setLeft1(inches(u"Left"_s));
    item.setTop(inches(u"Top"_s));
    item.setHeight(inches(u"Height"_s));
    item.setWidth(inches(u"Width"_s));
    item.setBorderStyle(vulbl::vuBorderStyle(whole(u"BorderStyle"_s)));
}

// The room the delivery address's row says it makes for the image; none
// for a row stored while it made none, or by an earlier version.
std::optional<ImageRoom> storedImageRoom(const dao::Recordset& row,
                                         const vulbl::_vuItemCls& address)
{
    if (row.field(u"LeftWithoutImage"_s).isNull() || row.field(u"WidthWithoutImage"_s).isNull())
        return std::nullopt;
    return ImageRoom{address.Left1(), address.Width(),
                     float(numberOf(row, u"LeftWithoutImage"_s, kInchesLimit)),
                     float(numberOf(row, u"WidthWithoutImage"_s, kInchesLimit))};
}

// The control's own records, given back to it, with its redrawing as it
// was, when this goes.
class KeptRecords
{
public:
    explicit KeptRecords(vulbl::vuLabelControl& control)
        : label(control), barCode(control.BarCodeProperties()),
          sheet(control.SheetProperties()), redraw(control.refreshOn())
    {
        for (int n = 1; n <= 7; ++n)
            items[size_t(n - 1)] = label.ItemProperties(n);
    }
    ~KeptRecords()
    {
        for (int n = 1; n <= 7; ++n)
            label.setItemProperties(n, items[size_t(n - 1)]);
        label.setBarCodeProperties(barCode);
        label.setSheetProperties(sheet);
        if (redraw)
            label.setRefreshOn(true);
    }

    vulbl::vuLabelControl& label;
    std::array<vulbl::ItemRef, 7> items;
    const vulbl::BarCodeRef barCode;
    const vulbl::SheetRef sheet;
    const bool redraw;
};

struct Place
{
    float left = 0, top = 0, width = 0, height = 0;
};

// Where the stock itself puts the delivery address, before any layout. The
// control lays a stock out anew on the records it holds: here on copies, so
// that its own records stay exactly as the preview set them up.
Place stockAddressPlace(vulbl::vuLabelControl& label)
{
    const KeptRecords kept(label);
    if (kept.redraw)
        label.setRefreshOn(false);
    for (int n = 1; n <= 7; ++n)
        label.setItemProperties(n, kept.items[size_t(n - 1)]->Copy());
    label.setBarCodeProperties(kept.barCode->Copy());
    label.setSheetProperties(kept.sheet->Copy());
    label.setPieceName(label.PieceName());
    const vulbl::ItemRef address = label.ItemProperties(1);
    return {address->Left1(), address->Top(), address->Width(), address->Height()};
}

// The room a layout stored before the address kept its place without the
// image still makes: its address stands where making room puts it from the
// stock's own place (the stock's top, height and right edge, narrowed by a
// quarter of its width and the gap), as far as the layout editor keeps
// places. An address the user moved or sized stands anywhere else, and
// none is known for it.
std::optional<ImageRoom> olderImageRoom(vulbl::vuLabelControl& label)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    // Making room moves the address right by a quarter of its width before
    // and the gap: one nearer the piece's left edge made none.
    const float widthBefore = (address->Width() + kImageGap) * 4 / 3;
    if (address->Left1() - widthBefore / 4 - kImageGap <= -kEditorRounding)
        return std::nullopt;
    const Place stock = stockAddressPlace(label);
    const float imageWidth = stock.width / 4;
    auto near = [](float a, float b) { return std::fabs(a - b) < kEditorRounding; };
    if (!near(address->Left1(), stock.left + imageWidth + kImageGap)
        || !near(address->Width(), stock.width - imageWidth - kImageGap)
        || !near(address->Top(), stock.top) || !near(address->Height(), stock.height))
        return std::nullopt;
    return ImageRoom{address->Left1(), address->Width(), stock.left, stock.width};
}

Place placeOf(const vulbl::_vuItemCls& item)
{
    return {item.Left1(), item.Top(), item.Width(), item.Height()};
}

// Whether the image's box comes nearer the address's than the gap kept
// between them (as far as the layout editor keeps places): the picture
// would print on or against the letters.
bool crowds(const Place& image, const Place& address)
{
    const float gap = kImageGap - kEditorRounding;
    return image.left < address.left + address.width + gap
           && address.left < image.left + image.width + gap
           && image.top < address.top + address.height + gap
           && address.top < image.top + image.height + gap;
}

// Whether the image's box is one the program made for an address standing
// at that place, never one the user placed: a quarter of the address's
// width, its height and its top, at the address's left edge or beside it
// (pulled onto the piece where beside it lay off the piece), as far as the
// layout editor keeps places.
bool madeForAddressAt(const Place& image, const Place& address)
{
    auto near = [](float a, float b) { return std::fabs(a - b) < kEditorRounding; };
    if (!near(image.width, address.width / 4) || !near(image.height, address.height)
        || !near(image.top, address.top))
        return false;
    return near(image.left, address.left)
           || near(image.left, std::max(0.0f, address.left - image.width))
           || near(image.left, std::max(0.0f, address.left - image.width - kImageGap));
}

// Whether the image's box, which the user never placed, stands on or
// against the letters of an address that makes no room for it: one the
// user moved or sized after the image's box was made for the address's
// earlier place (the stock's own, or its own before), or a box an earlier
// version pulled onto the piece beside it. That address makes room as on
// a stock never laid out.
bool imageCrowdsAddress(vulbl::vuLabelControl& label, const QString& pieceName)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    if (const std::optional<ImageRoom> room = imageRoom(label);
        room && standsWhereTheRoomLeftIt(*address, *room))
        return false;
    const Place image = placeOf(*label.ItemProperties(3));
    if (image.width <= 0 || !crowds(image, placeOf(*address)))
        return false;
    if (madeForAddressAt(image, placeOf(*address)))
        return true;
    return pieceName.compare(label.PieceName(), Qt::CaseInsensitive) == 0
           && madeForAddressAt(image, stockAddressPlace(label));
}

// The substitution lists the run's pieces get, one per label text.
QStringList runSubstitutions()
{
    const QStringList& texts = labelRun().LabelTextArray;
    QStringList lists;
    lists.reserve(texts.size());
    for (qsizetype i = 1; i < texts.size(); ++i)
        lists.append(substitutionText(texts[i]));
    return lists;
}

// The narrowest picture beside the address before it gives way altogether,
// and the steps by which it narrows.
constexpr float kSmallestImage = 0.1f;
constexpr float kImageStep = 0.05f;

// The widest picture, up to a quarter of the address's width, beside which
// the address, making room from that place, shows every label of the run
// whole: no word broken, no line left out. 0 where not even the smallest
// picture leaves it that room: the picture gives way, never the address.
// Leaves the address's place to the caller.
float imageWidthBeside(vulbl::vuLabelControl& label, float freeLeft, float freeWidth)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    auto notWhole = [&](float image, const QStringList& lists) {
        address->setWidth(freeWidth - image - kImageGap);
        address->setLeft1(image + freeLeft + kImageGap);
        return label.ItemTextsNotWhole(1, lists);
    };
    const QStringList lists = runSubstitutions();
    const float quarter = freeWidth / 4;
    const QList<int> cut = notWhole(quarter, lists);
    if (cut.isEmpty())
        return quarter;
    // Beside a narrower picture the texts that showed whole still do: only
    // those cut are laid out again.
    QStringList hard;
    for (const int i : cut)
        hard.append(lists[i]);
    for (int step = 1; quarter - step * kImageStep >= kSmallestImage; ++step) {
        const float image = quarter - step * kImageStep;
        if (notWhole(image, hard).isEmpty())
            return image;
    }
    return 0;
}

// Whether the image's box stands where making that room put it: at the
// address's place before, the gap before the address's left edge, on its
// top and as high, as far as the layout editor keeps places.
bool standsAsTheRoomPutIt(const vulbl::_vuItemCls& image, const vulbl::_vuItemCls& address,
                          const ImageRoom& room)
{
    auto near = [](float a, float b) { return std::fabs(a - b) < kEditorRounding; };
    return near(image.Left1(), room.freeLeft)
           && near(image.Left1() + image.Width() + kImageGap, address.Left1())
           && near(image.Top(), address.Top()) && near(image.Height(), address.Height());
}

// Whether the picture beside the address that makes room for it should be
// placed again from the address's place before: the address no longer
// shows every label of this run whole beside it, or it was made smaller for
// an earlier run than a quarter of the address. A picture the user moved or
// sized stays.
bool imageRoomToRemake(vulbl::vuLabelControl& label)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    const vulbl::ItemRef image = label.ItemProperties(3);
    const std::optional<ImageRoom> room = imageRoom(label);
    if (!room || !standsWhereTheRoomLeftIt(*address, *room)
        || !standsAsTheRoomPutIt(*image, *address, *room))
        return false;
    return image->Width() < room->freeWidth / 4 - kEditorRounding
           || !label.ItemTextsNotWhole(1, runSubstitutions()).isEmpty();
}

void applyDefaults(vulbl::_vuItemCls& item)
{
    item.setAlignHorizontal(vulbl::vbLeftJustify);
    item.setAlignVertical(vulbl::vbTop);
    item.setBorderStyle(vulbl::None);
}

} // namespace

double storedNumber(const QString& text, bool isNull, double limit)
{
    if (isNull)
        raiseError(94);
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale().toDouble(trimmed, &ok);
    // "nan", "inf" and numbers past the limit read as numbers, but are none
    // the layout can hold: refused as a text that is no number.
    if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
        raiseError(13);
    return value;
}

QString storedText(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

void deletePieceLayout(const QString& PieceName)
{
    MainDatabase.execute(u"delete from PieceLayout where PieceName = ?"_s, {dao::Value(PieceName)});
}

void AdjustForImage(vulbl::vuLabelControl& label, bool imageChosen)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    const vulbl::ItemRef image = label.ItemProperties(3);
    image->setLeft1(address->Left1());
    image->setTop(address->Top());
    image->setWidth(address->Width() / 4);
    image->setHeight(address->Height());
    if (imageChosen) {
        const float freeLeft = address->Left1();
        const float freeWidth = address->Width();
        image->setWidth(imageWidthBeside(label, freeLeft, freeWidth));
        if (image->Width() <= 0) {
            address->setLeft1(freeLeft);
            address->setWidth(freeWidth);
            setImageRoom(label, std::nullopt);
            return;
        }
        address->setWidth(freeWidth - image->Width() - kImageGap);
        address->setLeft1(image->Width() + freeLeft + kImageGap);
        setImageRoom(label, ImageRoom{address->Left1(), address->Width(), freeLeft, freeWidth});
    }
}

void keepImageBoxWithAddress(vulbl::vuLabelControl& label, const vulbl::_vuItemCls& addressBefore,
                             const vulbl::_vuItemCls& imageBefore)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    const vulbl::ItemRef image = label.ItemProperties(3);
    auto same = [](const Place& a, const Place& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    };
    if (image->Visible() || !same(placeOf(*image), placeOf(imageBefore))
        || same(placeOf(*address), placeOf(addressBefore)))
        return;
    if (standsAtCorner(imageBefore, addressBefore)
        || madeForAddressAt(placeOf(imageBefore), stockAddressPlace(label)))
        AdjustForImage(label, false);
}

void TakeBackImageRoom(vulbl::vuLabelControl& label)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    if (const std::optional<ImageRoom> room = imageRoom(label)) {
        // Moved or sized by the user since, or laid out afresh for a stock,
        // the address keeps the place it has now.
        setImageRoom(label, std::nullopt);
        if (standsWhereTheRoomLeftIt(*address, *room)) {
            address->setLeft1(room->freeLeft);
            address->setWidth(room->freeWidth);
        }
        return;
    }
    // A layout stored before the address kept its place without the image:
    // the image's box tells, where it still stands as the room left it.
    const vulbl::ItemRef image = label.ItemProperties(3);
    // The sizes went through single precision and a stored text.
    auto same = [](float a, float b) { return std::fabs(a - b) < 0.0005f; };
    const float width = address->Width() + image->Width() + kImageGap;
    if (image->Width() > 0 && same(image->Top(), address->Top())
        && same(image->Height(), address->Height())
        && same(image->Left1() + image->Width() + kImageGap, address->Left1())
        && same(image->Width(), width / 4)) {
        address->setWidth(width);
        address->setLeft1(image->Left1());
    }
}

void LoadPieceLayout(vulbl::vuLabelControl& label, const QString& PieceName)
{
    runProcedure(u"LoadPieceLayout", kModule, [&](Steps& step) {
        step(5, [&] { ensureLaterColumns(); });
        bool imageChosen = false;
        step(7, [&] { imageChosen = chosenLabelImage() > 0; });
        // The address the control holds may still make room for the image
        // of an earlier fill: it starts from its own place, so that room is
        // made once and only while an image is chosen.
        step(8, [&] { TakeBackImageRoom(label); });
        bool noAddressLayout = false;
        step(10, [&] {
            const dao::Recordset row = layoutRow(PieceName, 1);
            if (row.eof()) {
                applyDefaults(*label.ItemProperties(1));
                noAddressLayout = true;
            } else {
                const vulbl::ItemRef address = label.ItemProperties(1);
                applyRow(row, *address);
                std::optional<ImageRoom> room = storedImageRoom(row, *address);
                if (!room && PieceName.compare(label.PieceName(), Qt::CaseInsensitive) == 0)
                    room = olderImageRoom(label);
                setImageRoom(label, room);
            }
        });
        step(20, [&] {
            const dao::Recordset row = layoutRow(PieceName, 2);
            const vulbl::ItemRef item = label.ItemProperties(2);
            if (row.eof()) {
                applyDefaults(*item);
                return;
            }
            applyRow(row, *item);
            // Stock with a return address shows it by the preferences.
            if (!ShowReturn(label.PieceName()))
                item->setVisible(row.field(u"IsVisible"_s).toBool());
        });
        step(30, [&] {
            const dao::Recordset row = layoutRow(PieceName, 3);
            const vulbl::ItemRef item = label.ItemProperties(3);
            if (row.eof()) {
                applyDefaults(*item);
                return;
            }
            applyRow(row, *item);
            item->setVisible(imageChosen);
        });
        // A layout stored while an image was chosen: without one the
        // address takes its room back.
        if (!imageChosen)
            step(35, [&] { TakeBackImageRoom(label); });
        if (noAddressLayout)
            step(40, [&] { AdjustForImage(label, imageChosen); });
        // The image at the address's corner is where making room puts it
        // before the address moves, and where a layout stored while no image
        // was chosen keeps it: the user never placed it, so it is placed as
        // on a stock never laid out. An envelope's layout may also have it
        // at the return address's corner. So is an image box the user never
        // placed that the address, moved or sized since, now stands on, and
        // one an earlier run left no room at all.
        step(50, [&] {
            const vulbl::ItemRef image = label.ItemProperties(3);
            const bool envelope = GetStockCategory(PieceName) == u"Envelopes";
            if (image->Visible()
                && (image->Width() <= 0 || standsAtCorner(*image, *label.ItemProperties(1))
                    || (envelope && standsAtCorner(*image, *label.ItemProperties(2)))
                    || imageCrowdsAddress(label, PieceName)))
                AdjustForImage(label, imageChosen);
        });
        // The room made for the picture of an earlier run may leave this
        // run's addresses cut, or the picture smaller than they need: it is
        // made again from the address's place before.
        if (imageChosen)
            step(55, [&] {
                if (imageRoomToRemake(label)) {
                    TakeBackImageRoom(label);
                    AdjustForImage(label, true);
                }
            });
        step(60, [&] { label.ItemProperties(3)->setVisible(imageChosen); });
        step(70, [&] {
            const dao::Recordset row = layoutRow(PieceName, 5);
            if (row.eof())
                applyDefaults(*label.ItemProperties(5));
            else
                applyRow(row, *label.ItemProperties(5));
        });
    });
}

void SavePieceLayout(vulbl::vuLabelControl& label, const QString& PieceName,
                     const QString& ItemNumber, const QString& labelMode)
{
    runProcedure(u"SavePieceLayout", kModule, [&](Steps& step) {
        step(5, [&] { ensureLaterColumns(); });
        step(10, [&] {
            const int number = CLng(Val(ItemNumber));
            dao::Recordset row = layoutRow(PieceName, number);
            if (row.eof()) {
                row.addNew();
                row.setField(u"PieceName"_s, dao::Value(PieceName));
            } else {
                row.edit();
            }
            row.setField(u"ItemNumber"_s, dao::Value(number));
            if (ItemNumber == u"1" || ItemNumber == u"2" || ItemNumber == u"3"
                || ItemNumber == u"5") {
                const vulbl::ItemRef item = label.ItemProperties(number);
                row.setField(u"AlignHorizontal"_s,
                             dao::Value(QString::number(int32_t(item->AlignHorizontal()))));
                row.setField(u"AlignVertical"_s,
                             dao::Value(QString::number(int32_t(item->AlignVertical()))));
                row.setField(u"Left"_s, dao::Value(storedText(item->Left1())));
                row.setField(u"Top"_s, dao::Value(storedText(item->Top())));
                row.setField(u"Height"_s, dao::Value(storedText(item->Height())));
                row.setField(u"Width"_s, dao::Value(storedText(item->Width())));
                row.setField(u"BorderStyle"_s,
                             dao::Value(QString::number(int32_t(item->BorderStyle()))));
                row.setField(u"IsVisible"_s, dao::Value(item->Visible()));
            }
            if (ItemNumber == u"1") {
                // Where the address stood before it made room for the image,
                // while it still stands where making room left it.
                const std::optional<ImageRoom> room = imageRoom(label);
                const bool making =
                    room && standsWhereTheRoomLeftIt(*label.ItemProperties(1), *room);
                row.setField(u"LeftWithoutImage"_s,
                             making ? dao::Value(storedText(room->freeLeft)) : dao::Value());
                row.setField(u"WidthWithoutImage"_s,
                             making ? dao::Value(storedText(room->freeWidth)) : dao::Value());
            }
            row.update();
        });
        step(20, [&] { SetSOption(labelMode == u"Labels" ? 1 : 11, PieceName); });
    });
}

} // namespace pendrel
