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
// before. Where making room was worked out for this run, it also tells how
// many labels go without the picture and whether the picture is narrower
// than a quarter of the address.
struct ImageRoom
{
    float left = 0, width = 0;
    float freeLeft = 0, freeWidth = 0;
    int without = -1;  // not worked out
    bool narrowed = false;
};

constexpr char kImageRoomProperty[] = "pendrelImageRoom";

std::optional<ImageRoom> imageRoom(const vulbl::vuLabelControl& label)
{
    const QVariantList values = label.property(kImageRoomProperty).toList();
    if (values.size() != 6)
        return std::nullopt;
    return ImageRoom{values[0].toFloat(), values[1].toFloat(), values[2].toFloat(),
                     values[3].toFloat(), values[4].toInt(),   values[5].toBool()};
}

// The control is told the room too: a label whose address would not show
// whole beside the picture goes without it, the address in its place before.
void setImageRoom(vulbl::vuLabelControl& label, const std::optional<ImageRoom>& room)
{
    label.setProperty(kImageRoomProperty,
                      room ? QVariantList{room->left, room->width, room->freeLeft, room->freeWidth,
                                          room->without, room->narrowed}
                           : QVariant());
    if (room)
        label.setPictureGivesWay(room->left, room->width, room->freeLeft, room->freeWidth);
    else
        label.setPictureGivesWay(0, 0, 0, 0);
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

// The substitution lists of the run's pieces, one per label text, with
// which the delivery address as it stands does not show whole. They are
// made and checked a thousand at a time: memory does not grow with the run.
QStringList runTextsCut(vulbl::vuLabelControl& label)
{
    constexpr qsizetype kAtATime = 1000;
    const QStringList& texts = labelRun().LabelTextArray;
    QStringList cut, lists;
    lists.reserve(kAtATime);
    for (qsizetype first = 1; first < texts.size(); first += kAtATime) {
        lists.clear();
        for (qsizetype i = first; i < std::min(texts.size(), first + kAtATime); ++i)
            lists.append(substitutionText(texts[i]));
        for (const int i : label.ItemTextsNotWhole(1, lists))
            cut.append(lists[i]);
    }
    return cut;
}

// The narrowest picture beside the address, and the steps by which it
// narrows.
constexpr float kSmallestImage = 0.1f;
constexpr float kImageStep = 0.05f;

// The picture beside the address for the run: its width, how many labels go
// without it, and whether it is narrower than a quarter of the address.
struct PictureFit
{
    float width = 0;
    int without = 0;
    bool narrowed = false;
};

// The widest picture, up to a quarter of the address's width, beside which
// the address, making room from that place, shows whole (no word broken, no
// line left out) every label text of the run that shows whole beside the
// smallest picture. The other labels go without the picture, their address
// in its place before, but for an address cut there too that shows the
// same lines beside the picture; such an address is no reason to narrow
// it. Leaves the address's place to the caller.
PictureFit pictureFitBeside(vulbl::vuLabelControl& label, float freeLeft, float freeWidth)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    auto notWhole = [&](float image, const QStringList& lists) {
        address->setWidth(freeWidth - image - kImageGap);
        address->setLeft1(image + freeLeft + kImageGap);
        return label.ItemTextsNotWhole(1, lists);
    };
    auto only = [](const QStringList& lists, const QList<int>& indexes) {
        QStringList chosen;
        chosen.reserve(indexes.size());
        for (const int i : indexes)
            chosen.append(lists[i]);
        return chosen;
    };
    const float quarter = freeWidth / 4;
    address->setWidth(freeWidth - quarter - kImageGap);
    address->setLeft1(quarter + freeLeft + kImageGap);
    const QStringList cut = runTextsCut(label);
    if (cut.isEmpty())
        return {quarter, 0, false};
    // Those cut without the picture as well.
    address->setWidth(freeWidth);
    address->setLeft1(freeLeft);
    const QList<int> cutAnyway = label.ItemTextsNotWhole(1, cut);
    QStringList hard, anyway;
    for (qsizetype i = 0, n = 0; i < cut.size(); ++i) {
        if (n < cutAnyway.size() && cutAnyway[n] == i) {
            anyway.append(cut[i]);
            ++n;
        } else {
            hard.append(cut[i]);
        }
    }
    // Of those, the ones that show other lines beside a picture of that
    // width than without it go without it.
    QList<QStringList> shownWithout;
    if (!anyway.isEmpty())
        shownWithout = label.ItemTextsShown(1, anyway);
    auto changedBeside = [&](float image) {
        if (anyway.isEmpty())
            return 0;
        address->setWidth(freeWidth - image - kImageGap);
        address->setLeft1(image + freeLeft + kImageGap);
        const QList<QStringList> shown = label.ItemTextsShown(1, anyway);
        int changed = 0;
        for (qsizetype i = 0; i < shown.size(); ++i)
            changed += shown[i] != shownWithout[i] ? 1 : 0;
        return changed;
    };
    // Beside a narrower picture the texts that showed whole still do. Those
    // cut beside the smallest picture go without it; the picture is as wide
    // as the widest step at which every other one shows whole, found by
    // halving the steps between.
    int smallest = 0;  // the step of the smallest picture
    while (quarter - (smallest + 1) * kImageStep >= kSmallestImage)
        ++smallest;
    if (smallest < 1 || hard.isEmpty())
        return {quarter, int(hard.size()) + changedBeside(quarter), false};
    const QList<int> never = notWhole(quarter - smallest * kImageStep, hard);
    QStringList fitting;
    for (qsizetype i = 0, n = 0; i < hard.size(); ++i) {
        if (n < never.size() && never[n] == i)
            ++n;
        else
            fitting.append(hard[i]);
    }
    if (fitting.isEmpty())
        return {quarter, int(never.size()) + changedBeside(quarter), false};
    int cuts = 0, fits = smallest;  // steps at which some are cut, and all fit
    while (fits - cuts > 1) {
        const int step = (cuts + fits) / 2;
        const QList<int> still = notWhole(quarter - step * kImageStep, fitting);
        if (still.isEmpty()) {
            fits = step;
        } else {
            cuts = step;
            fitting = only(fitting, still);
        }
    }
    const float width = quarter - fits * kImageStep;
    return {width, int(never.size()) + changedBeside(width), true};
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

// Whether a picture of that width is one making room gives: a quarter of
// the address's width before, or narrower by whole steps, as far as the
// layout editor keeps sizes. A width the user typed or dragged is another.
bool madeWidth(float width, const ImageRoom& room)
{
    const float quarter = room.freeWidth / 4;
    const float steps = (quarter - width) / kImageStep;
    return width > kSmallestImage - kEditorRounding && steps > -0.5f
           && std::fabs(steps - std::round(steps)) * kImageStep < kEditorRounding;
}

// Whether the picture beside the address that makes room for it should be
// placed again from the address's place before, so that it fits this run's
// addresses: it stands where making room put it, and as wide. A picture the
// user moved or sized stays.
bool imageRoomToRemake(vulbl::vuLabelControl& label)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    const vulbl::ItemRef image = label.ItemProperties(3);
    const std::optional<ImageRoom> room = imageRoom(label);
    return room && standsWhereTheRoomLeftIt(*address, *room)
           && standsAsTheRoomPutIt(*image, *address, *room) && madeWidth(image->Width(), *room);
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
        const PictureFit fit = pictureFitBeside(label, freeLeft, freeWidth);
        image->setWidth(fit.width);
        if (image->Width() <= 0) {
            address->setLeft1(freeLeft);
            address->setWidth(freeWidth);
            setImageRoom(label, std::nullopt);
            return;
        }
        address->setWidth(freeWidth - image->Width() - kImageGap);
        address->setLeft1(image->Width() + freeLeft + kImageGap);
        setImageRoom(label, ImageRoom{address->Left1(), address->Width(), freeLeft, freeWidth,
                                      fit.without, fit.narrowed});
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

void keepGapFromPicture(vulbl::vuLabelControl& label)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    const vulbl::ItemRef image = label.ItemProperties(3);
    const std::optional<ImageRoom> room = imageRoom(label);
    if (!room || !image->Visible() || !standsWhereTheRoomLeftIt(*address, *room))
        return;
    auto near = [](float a, float b) { return std::fabs(a - b) < kEditorRounding; };
    const float left = image->Left1() + image->Width() + kImageGap;
    const float right = room->freeLeft + room->freeWidth;
    if (!near(image->Left1(), room->freeLeft) || !near(image->Top(), address->Top())
        || !near(image->Height(), address->Height()) || left <= address->Left1() + kEditorRounding
        || left >= right)
        return;
    address->setLeft1(left);
    address->setWidth(right - left);
    setImageRoom(label, ImageRoom{address->Left1(), address->Width(), room->freeLeft,
                                  room->freeWidth});
}

QString pictureNote(vulbl::vuLabelControl& label, const QString& labelMode)
{
    const vulbl::ItemRef address = label.ItemProperties(1);
    std::optional<ImageRoom> room = imageRoom(label);
    if (!room || !label.ItemProperties(3)->Visible() || !address->Visible()
        || !standsWhereTheRoomLeftIt(*address, *room))
        return {};
    if (room->without < 0) {
        // A picture the user sized himself: the labels whose address it
        // cuts go without it, as the control draws them.
        const QStringList cut = runTextsCut(label);
        room->without = 0;
        if (!cut.isEmpty()) {
            const QList<QStringList> beside = label.ItemTextsShown(1, cut);
            const float left = address->Left1(), width = address->Width();
            address->setLeft1(room->freeLeft);
            address->setWidth(room->freeWidth);
            const QList<QStringList> without = label.ItemTextsShown(1, cut);
            address->setLeft1(left);
            address->setWidth(width);
            for (qsizetype i = 0; i < cut.size(); ++i)
                room->without += beside[i] != without[i] ? 1 : 0;
        }
        room->narrowed = false;
        label.setProperty(kImageRoomProperty,
                          QVariantList{room->left, room->width, room->freeLeft, room->freeWidth,
                                       room->without, room->narrowed});
    }
    const bool envelopes = labelMode == u"Envelopes";
    QString without;
    if (room->without == 1)
        without = envelopes ? u"1 envelope prints without the picture"_s
                            : u"1 label prints without the picture"_s;
    else if (room->without > 1)
        without = (envelopes ? u"%1 envelopes print without the picture"_s
                             : u"%1 labels print without the picture"_s)
                      .arg(room->without);
    if (!without.isEmpty())
        without += room->without == 1 ? u": its address would not fit beside it."_s
                                      : u": their addresses would not fit beside it."_s;
    if (!without.isEmpty() && room->narrowed)
        return u"The picture prints smaller. "_s + without;
    if (!without.isEmpty())
        return without;
    if (room->narrowed)
        return u"The picture prints smaller so that every address fits beside it."_s;
    return {};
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
        // Whether the picture was placed beside the address for this run.
        bool placed = false;
        if (noAddressLayout)
            step(40, [&] {
                AdjustForImage(label, imageChosen);
                placed = imageChosen;
            });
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
                    || imageCrowdsAddress(label, PieceName))) {
                AdjustForImage(label, imageChosen);
                placed = imageChosen;
            }
        });
        // The room made for the picture of an earlier run may leave this
        // run's addresses cut, or the picture smaller than they need: it is
        // made again from the address's place before.
        // A picture the user widened keeps its gap from the address.
        if (imageChosen && !placed)
            step(52, [&] { keepGapFromPicture(label); });
        if (imageChosen && !placed)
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
