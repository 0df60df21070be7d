#pragma once

// The sheets of the catalogue's cut-sheet stocks as their makers publish
// them, in inches (sheets made in millimetres are converted): the page, one
// label, the first label's left and top edge, the step from one label to the
// next across and down, and the grid. A stock sold under several product
// numbers has a row for each.

#include <QList>
#include <QString>

namespace vulbl::test {

struct PublishedSheet
{
    const char* stock;
    double pageWidth, pageHeight;
    double width, height;
    double left, top;
    double across, down;
    int numAcross, numDown;

    // The published rectangle of a label (row and column from 1), in inches.
    double labelLeft(int column) const { return left + (column - 1) * across; }
    double labelTop(int row) const { return top + (row - 1) * down; }
};

constexpr double mm(double millimetres)
{
    return millimetres / 25.4;
}

// An envelope is one piece that is its own page.
constexpr PublishedSheet envelope(const char* stock, double width, double height)
{
    return {stock, width, height, width, height, 0, 0, width, height, 1, 1};
}

inline const QList<PublishedSheet>& publishedSheets()
{
    static const QList<PublishedSheet> sheets = {
        {"5160 - Address", 8.5, 11, 2.625, 1, 0.1875, 0.5, 2.75, 1, 3, 10},
        {"8160 - Address", 8.5, 11, 2.625, 1, 0.1875, 0.5, 2.75, 1, 3, 10},
        {"5260 - Address", 8.5, 11, 2.625, 1, 0.1875, 0.5, 2.75, 1, 3, 10},
        {"5161 - Address", 8.5, 11, 4, 1, 0.15625, 0.5, 4.1875, 1, 2, 10},
        {"5261 - Address", 8.5, 11, 4, 1, 0.15625, 0.5, 4.1875, 1, 2, 10},
        {"5162 - Address", 8.5, 11, 4, 4.0 / 3, 0.15625, 5.0 / 6, 4.1875, 4.0 / 3, 2, 7},
        {"L7160 - Address A4", mm(210), mm(297), mm(63.5), mm(38.1), mm(7.21), mm(15.15),
         mm(66.04), mm(38.1), 3, 7},
        {"L7163 - Address A4", mm(210), mm(297), mm(99.1), mm(38.1), mm(4.65), mm(15.15),
         mm(101.6), mm(38.1), 2, 7},
        {"5163 - Shipping", 8.5, 11, 4, 2, 0.15625, 0.5, 4.1875, 2, 2, 5},
        {"5263 - Shipping", 8.5, 11, 4, 2, 0.15625, 0.5, 4.1875, 2, 2, 5},
        {"8163 - Shipping", 8.5, 11, 4, 2, 0.15625, 0.5, 4.1875, 2, 2, 5},
        {"5164 - Shipping", 8.5, 11, 4, 10.0 / 3, 0.15625, 0.5, 4.1875, 10.0 / 3, 2, 3},
        {"5264 - Shipping", 8.5, 11, 4, 10.0 / 3, 0.15625, 0.5, 4.1875, 10.0 / 3, 2, 3},
        {"5168 - Shipping", 8.5, 11, 3.5, 5, 0.5, 0.5, 4, 5, 2, 2},
        {"5126 - Shipping 1/2 Sheet", 8.5, 11, 8.5, 5.5, 0, 0, 8.5, 5.5, 1, 2},
        {"5167 - Return Address", 8.5, 11, 1.75, 0.5, 0.28125, 0.5, 2.0625, 0.5, 4, 20},
        {"5195 - Return Address", 8.5, 11, 1.75, 2.0 / 3, 0.3, 0.5, 2.05, 2.0 / 3, 4, 15},
        {"5395 - Name Badge", 8.5, 11, 3.375, 7.0 / 3, 0.6875, 7.0 / 12, 3.75, 2.5, 2, 4},
        {"5390 - Name Badge Insert", 8.5, 11, 3.5, 2.25, 0.75, 1, 3.5, 2.25, 2, 4},
        // Cards of 4 x 6 in, the same 1 1/4 in margin on every side.
        {"5389 - Post Card", 8.5, 11, 6, 4, 1.25, 1.25, 6, 4.5, 1, 2},
        // Four cards (note cards: four faces of two folded cards) filling a
        // letter sheet turned on its side.
        {"8387 - Post Card", 11, 8.5, 5.5, 4.25, 0, 0, 5.5, 4.25, 2, 2},
        {"8315 - Note Card", 11, 8.5, 5.5, 4.25, 0, 0, 5.5, 4.25, 2, 2},
        {"5366 - File Folder", 8.5, 11, 3.4375, 2.0 / 3, 0.53125, 0.5, 4, 2.0 / 3, 2, 15},
        {"5165 - Full Sheet", 8.5, 11, 8.5, 11, 0, 0, 8.5, 11, 1, 1},
        envelope("Size 10 - Envelope", 9.5, 4.125),
        envelope("Size 9 - Envelope", 8.875, 3.875),
        envelope("Size 6 3/4 - Envelope", 6.5, 3.625),
        envelope("Monarch - Envelope", 7.5, 3.875),
        envelope("Size 11 - Envelope", 10.375, 4.5),
        envelope("Size 12 - Envelope", 11, 4.75),
        envelope("Size 14 - Envelope", 11.5, 5),
        envelope("A2 - Envelope", 5.75, 4.375),
        envelope("A7 - Envelope", 7.25, 5.25),
        envelope("DL - Envelope", mm(220), mm(110)),
        envelope("C5 - Envelope", mm(229), mm(162)),
        envelope("C6 - Envelope", mm(162), mm(114)),
    };
    return sheets;
}

inline const PublishedSheet* publishedSheet(const QString& stock)
{
    for (const PublishedSheet& sheet : publishedSheets())
        if (stock == QLatin1String(sheet.stock))
            return &sheet;
    return nullptr;
}

} // namespace vulbl::test
