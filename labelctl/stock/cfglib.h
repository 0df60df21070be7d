#pragma once

#include "labelctl/include/vurecords.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vulbl {

// The stock catalogue: the file envix.cfg in the catalogue folder, in INI
// form. Section "Details" holds one entry per stock, eight comma fields:
//   1 category (the product the stock is listed under; "Envelopes" for
//     every envelope), 2 piece size, 3 page size, 4 left and top margin,
//   5 pitch across and down, 6 pieces across and down (each "a x b",
//     inches with "." as decimal point in every locale), 7 the page size as
//     text for the user, 8 paper kind ("CUT" or "CONT").
// "Laser/InkJet Products" and "Dot Matrix Products" list the products
// (product(1), product(2), ...); each product's own section lists its
// stocks (Piece(1), Piece(2), ...).

inline constexpr char16_t CustomEnvelopeName[] = u"Custom Envelope";
inline constexpr char16_t FallbackStockName[] = u"Size 10 - Envelope";
inline constexpr char16_t EnvelopeCategory[] = u"Envelopes";
inline constexpr char16_t CutSheetProducts[] = u"Laser/InkJet Products";
inline constexpr char16_t ContinuousProducts[] = u"Dot Matrix Products";
inline constexpr int MaxProducts = 100;
inline constexpr int MaxPiecesPerProduct = 200;

// The eight fields of a Details value. Fields 1 to 7 are cut from the left
// at each comma (a value that runs out leaves the later ones empty); field
// 8 is the text after the value's last comma. Nothing is trimmed.
struct StockDetails
{
    std::array<QString, 8> field;
    const QString& operator[](int number) const { return field[size_t(number - 1)]; }
};
StockDetails SplitDetails(const QString& value);

// A field "a x b" split at its first "x" or "X"; a field without one gives
// the whole field as first and "" as second.
void SplitPair(const QString& field, QString& first, QString& second);

// The catalogue's full path, or "" after telling the user the component is
// missing (every call asks again, so every lookup reports it).
QString GetCatalogPath();

// Fills the sheet's page, margins, pitch, piece size and grid from the
// stock its PieceName names; a stock without an entry reads as zeros.
// "Custom Envelope" takes its piece and page size from the custom size file
// (a 4 x 4 inch piece without one). A failure (a count beyond 16 bits)
// shows the library's internal-error box and ends the lookup, keeping what
// was set before it.
void cfg__GetPieceLayout(const QString& catalogPath, _vuSheetCls& sheet);

// 2 for a continuous (dot-matrix) stock, 1 for cut sheet and unknown ones.
int16_t GetPieceType(const QString& pieceName);

// The stock's category (field 1, not trimmed); "" without an entry.
QString GetPieceField1(const QString& pieceName);

// Where the size of "Custom Envelope" is kept: customenvelope.txt in the
// user's data folder (the program folder is not writable).
QString customEnvelopePath();

// The leading decimal number of a text ("." as decimal point, blanks before
// it allowed); false, and 0, when the text does not begin with a number.
bool LeadingNumber(const QString& text, double& number);

// The custom envelope's width and height; false when the file is missing or
// does not hold two positive numbers on its first two lines.
bool ReadCustomEnvelope(double& width, double& height);

// Writes the custom envelope's size (replacing the file in one step);
// false with the reason when it cannot be written.
bool WriteCustomEnvelope(double width, double height, QString* reason = nullptr);

} // namespace vulbl
