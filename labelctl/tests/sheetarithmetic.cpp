// Placing pieces on sheets: which sheet holds a piece, how many sheets a run
// takes, and the first and last piece of a sheet.

#include "labelctl/control/sheetarithmetic.h"
#include "labelctl/records/vusheetcls.h"
#include "tests/support/outcomes.h"

#include <gtest/gtest.h>

using namespace vulbl;

namespace {

vuSheetCls grid(int16_t across, int16_t down, int16_t starting)
{
    vuSheetCls sheet;
    sheet.setNumAcross(across);
    sheet.setNumDown(down);
    sheet.setStartingPiece(starting);
    return sheet;
}

TEST(SheetArithmetic, LocatesPiecesOnSheets)
{
    const struct
    {
        int16_t across, down, starting;
        int32_t pieces, piece;
        int32_t sheet, sheets, firstPiece;
    } cases[] = {
        {3, 4, 1, 24, 13, 2, 2, 13},   // 12 to a sheet
        {3, 4, 1, 25, 25, 3, 3, 25},
        {3, 4, 1, 24, 12, 1, 2, 1},
        {2, 5, 4, 25, 8, 2, 3, 8},     // the first sheet starts at position 4
        {2, 5, 4, 25, 7, 1, 3, -2},
        {2, 5, 4, 25, 25, 3, 3, 18},
        {1, 1, 5, 3, 3, 3, 3, 3},      // one to a sheet: the starting place means nothing
        {2, 5, 11, 25, 11, 2, 3, 11},  // past the sheet: from the start
        {2, 5, 0, 25, 11, 2, 3, 11},
        {2, 5, -3, 10, 10, 1, 1, 1},
        {3, 4, 1, 0, 0, 1, 1, 1},
        {0, 4, 1, 25, 1, 0, 0, 0},     // no grid places nothing
        {2, 0, 1, 25, 1, 0, 0, 0},
        {1, 1, 1, 100000, 99999, 99999, 100000, 99999},  // more sheets than 16 bits hold
    };
    for (const auto& c : cases) {
        vuSheetCls sheet = grid(c.across, c.down, c.starting);
        const SheetPlace place = LocatePiece(sheet, c.pieces, c.piece);
        EXPECT_EQ(place.CurrentSheet, c.sheet) << c.across << "x" << c.down << " from " << c.starting
                                               << ", piece " << c.piece << " of " << c.pieces;
        EXPECT_EQ(place.SheetCount, c.sheets) << c.across << "x" << c.down << " of " << c.pieces;
        EXPECT_EQ(place.SheetFirstPiece, c.firstPiece) << c.across << "x" << c.down << " piece "
                                                       << c.piece;
    }
}

TEST(SheetArithmetic, AStartingPlaceBelowOneIsWrittenBackAsOne)
{
    for (int16_t starting : {int16_t(0), int16_t(-5)}) {
        vuSheetCls sheet = grid(2, 5, starting);
        LocatePiece(sheet, 3, 1);
        EXPECT_EQ(sheet.StartingPiece(), 1);
    }
    vuSheetCls above = grid(2, 5, 11);
    LocatePiece(above, 3, 1);
    EXPECT_EQ(above.StartingPiece(), 11);  // treated as 1, kept as set
}

TEST(SheetArithmetic, SheetQueriesAnswerForWholeSheetNumbersOnly)
{
    vuSheetCls sheet = grid(2, 5, 4);  // 10 to a sheet, 7 on the first
    const struct
    {
        QVariant asked;
        int32_t first, last;
    } cases[] = {
        {1, 1, 7}, {2, 8, 17}, {3, 18, 25}, {4, 0, 0}, {0, 0, 0}, {-1, 0, 0},
        {2.5, 0, 0}, {QStringLiteral("abc"), 0, 0}, {QVariant(), 0, 0}, {QStringLiteral("2"), 8, 17},
        {2.0, 8, 17},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstPieceOnSheet(sheet, 25, c.asked), c.first) << c.asked.toString().toStdString();
        EXPECT_EQ(LastPieceOnSheet(sheet, 25, c.asked), c.last) << c.asked.toString().toStdString();
    }

    // Without pieces the first sheet has a first piece only when it starts
    // at its first place.
    EXPECT_EQ(FirstPieceOnSheet(sheet, 0, 1), 0);
    vuSheetCls fromStart = grid(2, 5, 1);
    EXPECT_EQ(FirstPieceOnSheet(fromStart, 0, 1), 1);
    EXPECT_EQ(LastPieceOnSheet(fromStart, 0, 1), 0);
    vuSheetCls noGrid = grid(0, 5, 1);
    EXPECT_EQ(FirstPieceOnSheet(noGrid, 25, 1), 0);
}

TEST(SheetArithmetic, SheetContainingPieceRoundsItsNumber)
{
    vuSheetCls sheet = grid(1, 2, 1);
    const struct
    {
        QVariant piece;
        int32_t sheet;
    } cases[] = {{3, 2}, {2.6, 2}, {2.5, 1}, {5, 3}, {6, 0}, {0, 0}, {-2, 0},
                 {QStringLiteral("x"), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SheetContainingPiece(sheet, 5, c.piece), c.sheet) << c.piece.toString().toStdString();
    EXPECT_EQ(SheetContainingPiece(sheet, 0, 1), 0);
}

TEST(SheetArithmetic, ThePrintRangeEndsAtItsLastPiece)
{
    const struct
    {
        int32_t from, to, pieces, last;
    } cases[] = {{0, 0, 25, 25}, {3, 10, 25, 10}, {3, 40, 25, 25}, {10, 3, 25, 25}, {1, 5, 0, 0}};
    for (const auto& c : cases) {
        vuSheetCls sheet;
        sheet.setPrintFrom(c.from);
        sheet.setPrintTo(c.to);
        EXPECT_EQ(LastPieceToPrint(sheet, c.pieces), c.last) << c.from << ".." << c.to;
    }
}

TEST(SheetArithmetic, AGridOfMoreThanSixteenBitsOfPiecesOverflows)
{
    vuSheetCls sheet = grid(200, 200, 1);
    EXPECT_EQ(pendrel::test::raisedBy([&] { LocatePiece(sheet, 1, 1); }), 6);
}

} // namespace
