#pragma once

#include "labelctl/include/vurecords.h"

#include <QVariant>

#include <cstdint>

namespace vulbl {

// Where a piece lies on the sheets of a stock. Pieces fill a sheet row by
// row; the first sheet starts at the record's StartingPiece position, so a
// partly used sheet can be fed again.
struct SheetPlace
{
    int32_t CurrentSheet = 0;
    int32_t SheetCount = 0;
    // The piece number at the sheet's first grid position (0 or below on a
    // first sheet that starts further on).
    int32_t SheetFirstPiece = 0;
};

// Pieces per sheet, NumAcross x NumDown; error 6 above 32767.
int32_t PiecesPerSheet(const _vuSheetCls& sheet);

// The sheet of a piece and the number of sheets. A StartingPiece of 0 or
// below is written back as 1. A stock without pieces per sheet (no grid)
// places nothing: every value 0.
SheetPlace LocatePiece(_vuSheetCls& sheet, int32_t pieceCount, int32_t piece);

// The first and last piece of a sheet, 0 when there is no such sheet; a
// sheet number that is not a whole number from 1 up finds none.
int32_t FirstPieceOnSheet(_vuSheetCls& sheet, int32_t pieceCount, const QVariant& sheetNumber);
int32_t LastPieceOnSheet(_vuSheetCls& sheet, int32_t pieceCount, const QVariant& sheetNumber);

// The sheet holding a piece (a fractional number rounds, halves to even),
// 0 for a piece that does not exist.
int32_t SheetContainingPiece(_vuSheetCls& sheet, int32_t pieceCount, const QVariant& pieceNumber);

// The last piece of the record's print range: PrintTo, or every piece when
// PrintTo is 0 or below PrintFrom; never past the last piece.
int32_t LastPieceToPrint(const _vuSheetCls& sheet, int32_t pieceCount);

} // namespace vulbl
