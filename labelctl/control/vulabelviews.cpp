// The sheet and piece views: one hidden template piece is sized, shaded and
// filled for every grid position and renders itself into the viewport's
// surface, or prints itself while a sheet is printed.

#include "labelctl/control/sheetarithmetic.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/engine/piecetemplate.h"
#include "labelctl/engine/vuport.h"
#include "platform/runtime/numbers.h"

#include <QComboBox>
#include <QLabel>

namespace vulbl {

namespace {

constexpr uint32_t kEmptyShade = 8421504;        // &H808080: no piece, or out of range
constexpr uint32_t kInRangeShade = 14737632;     // &HE0E0E0
constexpr uint32_t kCurrentOutShade = 10526880;  // &HA0A0A0

// Inches become whole twips at 1440 to the inch, with a tie going to the even number.
int32_t twips(double inches)
{
    return int32_t(pendrel::roundHalfEven(inches * 1440.0));
}

} // namespace

void vuLabel::setPieceTemplate(std::unique_ptr<PieceTemplate> piece)
{
    mTemplate = std::move(piece);
}

void vuLabel::UpdateCounters()
{
    LocatePiece();
    McPLbl->setText(QStringLiteral("Piece %1 of %2").arg(mCurrentPiece).arg(mDataFile.PieceCount()));
    McPLbl->adjustSize();
    McSLbl->setText(QStringLiteral("Sheet %1 of %2").arg(mCurrentSheet).arg(mSheetCount));
    McSLbl->adjustSize();
}

void vuLabel::DrawSheetView()
{
    // The count goes up even when the guard below ends the call, so it counts requests to draw,
    // not finished pictures.
    ++mViewDraws;
    const LayoutJob job;
    const SheetRef sheet = SheetProperties();
    if (!mRefresh || !sheet || sheet->PieceHeight() <= 0 || sheet->PieceWidth() <= 0)
        return;
    UpdateCounters();
    int32_t height = twips(sheet->Height());
    int32_t width = twips(sheet->Width());
    McSheetWin->InitPort(height, width);
    // DrawPieceGrid passes on one less than this, and DrawOnePiece fills in the item records from
    // depth 2 up. Mode "Sheet" therefore draws at 3 - 1 = 2, with contents, and any other mode at
    // 1, without them.
    const int16_t depth = modeText() == u"Sheet" ? 3 : 2;
    vuMetaCls* surface = McSheetWin->PortMetaInstance();
    sheet->setPrinterTop(0);
    sheet->setPrinterLeft(0);
    if (mTemplate && surface) {
        // The one template serves every drawing, so its own border style is kept and put back
        // after the grid.
        const int16_t border = mTemplate->BorderStyle();
        if (!mPrinting)
            mTemplate->setBorderStyle(1);
        DrawPieceGrid(depth, *sheet, surface);
        mTemplate->setBorderStyle(border);
    }
    McSheetWin->ShowIt();
}

void vuLabel::DrawPieceView()
{
    ++mViewDraws;
    const LayoutJob job;
    const SheetRef sheet = SheetProperties();
    if (!mRefresh || !sheet || sheet->PieceHeight() <= 0 || sheet->PieceWidth() <= 0)
        return;
    UpdateCounters();
    int32_t height = twips(sheet->PieceHeight());
    int32_t width = twips(sheet->PieceWidth());
    McPieceWin->InitPort(height, width);
    PortProperties place;
    place.ClipRight = twips(sheet->Width());
    place.ClipBottom = twips(sheet->Height());
    place.Height = height;
    place.Width = width;
    // Depth 999 is well above the 2 that DrawOnePiece asks for, so a piece that has data is drawn
    // with its contents.
    if (vuMetaCls* surface = McPieceWin->PortMetaInstance())
        DrawOnePiece(999, place, mCurrentPiece, surface);
    McPieceWin->ShowIt();
}

void vuLabel::DrawPieceGrid(int16_t depth, _vuSheetCls& sheet, vuMetaCls* surface)
{
    if (depth < 1 || PiecesPerSheet(sheet) < 1)
        return;
    // Starts one short because the loop counts up before drawing. Numbers run across each row
    // first: with 7 as the first piece and 3 across, the second row starts at 10.
    int32_t piece = mSheetFirstPiece - 1;
    PortProperties place;
    place.ClipRight = twips(sheet.Width());
    place.ClipBottom = twips(sheet.Height());
    place.Height = twips(sheet.PieceHeight());
    place.Width = twips(sheet.PieceWidth());
    for (int row = 1; row <= sheet.NumDown(); ++row) {
        for (int column = 1; column <= sheet.NumAcross(); ++column) {
            ++piece;
            // Each place is worked out from the margin, not by adding rounded steps, so rounding
            // does not build up. A margin of 0.5 and a pitch of 2.75 put column 2 at 3.25 inches,
            // or 4680 twips.
            place.Left1 = twips(sheet.Marginleft() + (column - 1) * double(sheet.PiecePitchAcross()));
            place.Top = twips(sheet.MarginTop() + (row - 1) * double(sheet.PiecePitchDown()));
            DrawOnePiece(int16_t(depth - 1), place, piece, surface);
        }
    }
}

void vuLabel::DrawOnePiece(int16_t depth, PortProperties& place, int32_t piece, vuMetaCls* surface)
{
    if (!mTemplate)
        return;
    // Only the top left corner is tested: a piece that starts on the sheet and runs past its edge
    // is still drawn.
    if (place.Top < 0 || place.Left1 < 0 || place.Top > place.ClipBottom
        || place.Left1 > place.ClipRight)
        return;
    mTemplate->setDepth(depth);
    mTemplate->setSize(place.Width, place.Height);
    mTemplate->setPrintWhiteBacks(mPrintWhiteBacks);
    QString substitution, barCode, route;
    const bool found = mDataFile.ReadPieceData(piece, substitution, barCode, route);
    // Has to follow setDepth above, since a position without data gets its depth set back to 0
    // here.
    ShadePiece(place, piece, found);
    if (mPrinting) {
        if (!found)
            return;
        mTemplate->ApplyItemRecords(pieceItems(substitution), *mLive.barCode, substitution,
                                    barCode, mPrintWhiteBacks);
        // The printer offset is in inches, and the sum is held at 0 or more. An offset of -0.25
        // with a piece at 240 gives -360 + 240 = -120, which prints at 0.
        int32_t x = std::max(0, int32_t(pendrel::roundHalfEven(mPrinterLeft * 1440.0 + place.Left1)));
        int32_t y = std::max(0, int32_t(pendrel::roundHalfEven(mPrinterTop * 1440.0 + place.Top)));
        mTemplate->PrintSelf(x, y);
        return;
    }
    if (depth >= 2 && found)
        mTemplate->ApplyItemRecords(pieceItems(substitution), *mLive.barCode, substitution,
                                    barCode, false);
    if (surface)
        mTemplate->MFRender(*surface, place.Left1, place.Top);
}

void vuLabel::ShadePiece(const PortProperties&, int32_t piece, bool found)
{
    if (!found) {
        mTemplate->setBackColor(kEmptyShade);
        mTemplate->setDepth(0);
        return;
    }
    uint32_t shade = kInRangeShade;
    // Outside the print range the current piece keeps a shade of its own, so it can still be
    // found; inside the range it looks like the others.
    if (piece < mHeldPrintFrom || piece > LastPieceToPrint(*mLive.sheet, mDataFile.PieceCount()))
        shade = piece == mCurrentPiece ? kCurrentOutShade : kEmptyShade;
    mTemplate->setBackColor(shade);
}

} // namespace vulbl
