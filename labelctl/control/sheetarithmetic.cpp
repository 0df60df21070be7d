/*
 * Works out which pieces fall on which sheet when the first sheet may start part way through its
 * grid. LocatePiece does the arithmetic, and the sheet queries go through it, findSheet by
 * stepping one sheet at a time until the asked number turns up. LocatePiece can correct the sheet
 * record's StartingPiece, so a query that takes a non-const sheet may change it.
 */
#include "labelctl/control/sheetarithmetic.h"

#include "labelctl/control/propertyvalues.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vulbl {

namespace {

// The sheet after the first f pieces that holds piece n, p to a sheet. The
// added constant is the one the sheets were always counted with.
int32_t sheetAfterFirst(int32_t n, int32_t f, int32_t p)
{
    // Rounds up: with f and p both 8, piece 16 gives floor(1.99999) + 1 = 2 and piece 17 gives
    // floor(2.12499) + 1 = 3.
    return int32_t(std::floor(double(n - f) / p + 0.99999)) + 1;
}

// FirstPieceOnSheet and LastPieceOnSheet: walks the sheets from piece 1 until
// the asked one; gives its place, or nothing when there is no such sheet.
std::optional<SheetPlace> findSheet(_vuSheetCls& sheet, int32_t pieceCount,
                                    const QVariant& sheetNumber)
{
    const std::optional<double> asked = asNumber(sheetNumber);
    if (!asked || !std::isfinite(*asked) || pendrel::roundHalfEven(*asked) < 1)
        return std::nullopt;
    const int32_t p = PiecesPerSheet(sheet);
    if (p < 1)
        return std::nullopt;
    for (int64_t piece = 1;; piece += p) {
        const SheetPlace place = LocatePiece(sheet, pieceCount, int32_t(piece));
        // Compared unrounded, so 2.5 passes the test above but matches no sheet.
        if (double(place.CurrentSheet) == *asked)
            return place;
        if (place.CurrentSheet >= place.SheetCount)
            return std::nullopt;
    }
}

} // namespace

int32_t PiecesPerSheet(const _vuSheetCls& sheet)
{
    const int32_t p = int32_t(sheet.NumAcross()) * int32_t(sheet.NumDown());
    if (p > 32767 || p < -32768)
        pendrel::raiseError(6);
    return p;
}

SheetPlace LocatePiece(_vuSheetCls& sheet, int32_t pieceCount, int32_t piece)
{
    const int32_t p = PiecesPerSheet(sheet);
    if (sheet.StartingPiece() <= 0)
        sheet.setStartingPiece(1);
    if (p < 1)
        return {};
    // With p 8 and a start at 3, f is 6: piece 7 opens sheet 2, whose SheetFirstPiece is 8 - 3 + 2
    // = 7, while sheet 1 gets -1. A start past the grid counts as 1.
    const int32_t s = (p == 1 || sheet.StartingPiece() > p) ? 1 : sheet.StartingPiece();
    const int32_t f = p - s + 1;
    SheetPlace place;
    place.SheetCount = pieceCount <= f ? 1 : sheetAfterFirst(pieceCount, f, p);
    place.CurrentSheet = piece <= f ? 1 : sheetAfterFirst(piece, f, p);
    place.SheetFirstPiece = p * (place.CurrentSheet - 1) - s + 2;
    return place;
}

int32_t FirstPieceOnSheet(_vuSheetCls& sheet, int32_t pieceCount, const QVariant& sheetNumber)
{
    const std::optional<SheetPlace> place = findSheet(sheet, pieceCount, sheetNumber);
    if (!place)
        return 0;
    // A first sheet that starts further on has 0 or below here; its first real piece is 1.
    if (place->SheetFirstPiece > 0)
        return place->SheetFirstPiece;
    return pieceCount >= 1 ? 1 : 0;
}

int32_t LastPieceOnSheet(_vuSheetCls& sheet, int32_t pieceCount, const QVariant& sheetNumber)
{
    const std::optional<SheetPlace> place = findSheet(sheet, pieceCount, sheetNumber);
    if (!place)
        return 0;
    return std::min(pieceCount, place->SheetFirstPiece + PiecesPerSheet(sheet) - 1);
}

int32_t SheetContainingPiece(_vuSheetCls& sheet, int32_t pieceCount, const QVariant& pieceNumber)
{
    const std::optional<double> asked = asNumber(pieceNumber);
    if (!asked || !std::isfinite(*asked))
        return 0;
    const double n = pendrel::roundHalfEven(*asked);
    // Checked as a double, so that the cast below stays within int32_t.
    if (n <= 0 || n > pieceCount)
        return 0;
    return LocatePiece(sheet, pieceCount, int32_t(n)).CurrentSheet;
}

int32_t LastPieceToPrint(const _vuSheetCls& sheet, int32_t pieceCount)
{
    int32_t n = sheet.PrintTo();
    if (n == 0)
        n = pieceCount;
    // PrintTo 5 with PrintFrom 8 is no range, so printing runs to the last piece.
    if (n < sheet.PrintFrom())
        n = pieceCount;
    return std::min(n, pieceCount);
}

} // namespace vulbl
