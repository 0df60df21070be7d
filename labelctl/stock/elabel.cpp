#include "labelctl/stock/elabel.h"

#include "labelctl/stock/cfglib.h"
#include "platform/errors/apperror.h"

#include <algorithm>
#include <cmath>

namespace vulbl {

namespace {

// Every item record must be there before any is changed.
void requireItems(const std::array<ItemRef, 7>& items)
{
    for (const ItemRef& item : items)
        if (!item)
            pendrel::raiseError(91);
}

// A length as the records store it.
float single(double value)
{
    return float(value);
}

// Shortens a box's length so that, as a single, it ends on the piece's edge
// at the latest; never below the floor of 0.01.
void endWithin(float start, float& length, double extent)
{
    if (double(start) + length <= extent)
        return;
    float fitted = single(extent - start);
    while (fitted > 0.01f && double(start) + fitted > extent)
        fitted = std::nextafter(fitted, 0.0f);
    length = std::max(fitted, 0.01f);
}

} // namespace

void LoadPieceLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items, _vuBarCodeCls& barCode)
{
    requireItems(items);
    cfg__GetPieceLayout(GetCatalogPath(), sheet);
    if (sheet.NumAcross() <= 0) {
        // Once only: when the fallback yields nothing either, its zeros stand.
        sheet.setPieceName(QString::fromUtf16(FallbackStockName));
        cfg__GetPieceLayout(GetCatalogPath(), sheet);
    }
    SetSheetOrientation(sheet);
    DefaultItemLayout(sheet, items, barCode);
}

void SetSheetOrientation(_vuSheetCls& sheet)
{
    const float usedWidth = single(double(sheet.NumAcross() - 1) * sheet.PiecePitchAcross()
                                   + sheet.Marginleft() + sheet.PieceWidth());
    const float usedHeight = single(double(sheet.NumDown() - 1) * sheet.PiecePitchDown()
                                    + sheet.MarginTop() + sheet.PieceHeight());
    sheet.setOrientation(usedWidth > usedHeight ? 2 : 1);
}

void DefaultItemLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items, _vuBarCodeCls& barCode)
{
    requireItems(items);
    const double pw = sheet.PieceWidth();
    const double ph = sheet.PieceHeight();
    const float phSingle = sheet.PieceHeight();
    _vuItemCls& address = *items[0];
    _vuItemCls& stamp = *items[4];
    auto place = [](_vuItemCls& item, double top, double left, double width, double height) {
        item.setTop(single(top));
        item.setLeft1(single(left));
        item.setWidth(single(width));
        item.setHeight(single(height));
    };

    // Base placement.
    place(address, 0.40 * (ph - 0.5) + 0.25, 0.40 * (pw - 0.5) + 0.25, 0.5 * (pw - 1),
          0.35 * (ph - 0.5));
    place(*items[1], 0.25, 0.25, 0.60 * (pw - 0.5), 0.32 * (ph - 0.5));
    place(*items[2], 0.34 * (ph - 0.5) + 0.25, 0.25, 0.40 * (pw - 0.5), 0.16 * (ph - 0.5));
    place(*items[3], 0.52 * (ph - 0.5) + 0.25, 0.25, 0.40 * (pw - 0.5), 0.16 * (ph - 0.5));
    place(stamp, 0.25, pw - 1.35, 0.75, 0.75);
    place(*items[5], 0.35 * (ph - 0.5) + 0.25, 0.5 * (pw - 0.5), double(address.Width()) - 0.25,
          0.12 * (ph - 0.5));
    place(*items[6], 0.69 * (ph - 0.5) + 0.25, 0.25, 0.40 * (pw - 0.5), 0.16 * (ph - 0.5));
    barCode.setTop(single(0.86 * (ph - 0.5) + 0.25));
    barCode.setLeft1(address.Left1());
    barCode.setWidth(1.4375f);
    barCode.setHeight(0.125f);

    for (const ItemRef& item : items) {
        item->setEnabled(true);
        item->setLineSpacing(1);
        item->setVisible(true);
    }
    barCode.setVisible(true);

    // Medium pieces: the address, one message beside it and the bar code.
    if (phSingle >= 1.95f && phSingle < 3.0f) {
        items[2]->setTop(single(0.40 * (ph - 0.5) + 0.25));
        for (int i : {3, 4, 5, 6})
            items[size_t(i)]->setVisible(false);
        barCode.setTop(single(double(address.Top()) + address.Height() + 0.1));
    }

    // Shipping labels and short pieces: the address alone fills the piece.
    if (sheet.PieceName().contains(u"shipping", Qt::CaseInsensitive) || phSingle < 1.95f) {
        for (int i = 1; i < 7; ++i)
            items[size_t(i)]->setVisible(false);
        barCode.setVisible(false);
        place(address, 0, 0.25, pw - 0.25, ph);
    }

    // The stamp stays clear of the address.
    const float addressClear = single(double(address.Top()) - 0.05 * ph);
    if (addressClear < single(double(stamp.Top()) + stamp.Height()))
        stamp.setHeight(
            std::max(single(double(address.Top()) - 0.05 * ph - stamp.Top()), 0.1f));

    auto floor = [](float value) { return value < 0.01f ? 0.01f : value; };
    for (const ItemRef& item : items) {
        item->setTop(floor(item->Top()));
        item->setLeft1(floor(item->Left1()));
        item->setWidth(floor(item->Width()));
        item->setHeight(floor(item->Height()));
    }
    barCode.setTop(floor(barCode.Top()));
    barCode.setLeft1(floor(barCode.Left1()));
    barCode.setWidth(floor(barCode.Width()));
    barCode.setHeight(floor(barCode.Height()));

    // Every box ends on its piece: the floor moves the address of a short
    // piece 0.01 in down, and at the piece's full height it would end below
    // the label, where bottom-aligned text prints over the label's edge;
    // on narrow pieces the bar code's fixed width reaches past the edge.
    auto keepOnPiece = [&](auto& box) {
        float width = box.Width();
        float height = box.Height();
        endWithin(box.Left1(), width, pw);
        endWithin(box.Top(), height, ph);
        box.setWidth(width);
        box.setHeight(height);
    };
    for (const ItemRef& item : items)
        keepOnPiece(*item);
    keepOnPiece(barCode);
}

} // namespace vulbl
