// Printing pieces on sheets: preparing the printer for the stock, and the
// loop over whole sheets.

#include "labelctl/control/sheetarithmetic.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/support/misc.h"
#include "labelctl/support/papersize.h"
#include "labelctl/support/directprint.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/forms/forms.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"

#include <QApplication>

namespace vulbl {

namespace {

// There are 1440 twips to an inch, so 8.5 inches give 12240.
int32_t twips(double inches)
{
    return int32_t(pendrel::roundHalfEven(inches * 1440.0));
}

} // namespace

void vuLabel::setPrinterTop(float inches)
{
    // Values outside the range are pulled to its nearer end, so 10 becomes 8.75. The offset
    // reaches the sheet record when PreparePrinter runs.
    mPrinterTop = std::clamp(inches, -8.75f, 8.75f);
    markChanged("PrinterTop");
}

void vuLabel::setPrinterLeft(float inches)
{
    mPrinterLeft = std::clamp(inches, -6.75f, 6.75f);
    markChanged("PrinterLeft");
}

void vuLabel::PrintRange(int32_t first, int32_t last)
{
    Timer1.stop();
    // The held range is set before the record's, so that SheetProperties sees no difference later
    // and does not redraw for a range that is about to print.
    mHeldPrintFrom = first;
    mHeldPrintTo = last;
    mLive.sheet->setPrintFrom(first);
    mLive.sheet->setPrintTo(last);
    PrintMain();
}

void vuLabel::PrintMain()
{
    // The run moves the current piece itself, since LocatePiece and PrintSheet work from it; the
    // user's piece is kept here for the end.
    const int32_t saved = mCurrentPiece;
    bool started = false;
    // Every sheet of the run prints as one job.
    const LayoutJob job;
    runTrapped(u"PrintMain", [&](TrappedSteps& step) {
        // A range that starts past the last piece prints nothing, but the clearing up below still
        // runs.
        if (mHeldPrintFrom > mDataFile.PieceCount())
            return;
        int32_t last = 0;
        int32_t perSheet = 0;
        step([&] { last = LastPieceToPrint(*mLive.sheet, mDataFile.PieceCount()); });
        step([&] { perSheet = PiecesPerSheet(*mLive.sheet); });
        if (perSheet < 1)
            return;
        started = true;
        // A start of 0 or less means the first piece.
        mCurrentPiece = std::max(mHeldPrintFrom, int32_t(1));
        step([&] { LocatePiece(); });
        // One less than the current sheet, so that the first pass of the loop goes ahead.
        int32_t previousSheet = mCurrentSheet - 1;
        step([&] { PreparePrinter(); });
        // Ends when the sheet no longer advances or starts past the last piece wanted. With 30 to
        // a sheet and 70 pieces, the current piece goes 1, 31, 61 and then 70 instead of 91; that
        // is still the third sheet, so the loop stops.
        while (mCurrentSheet > previousSheet && mSheetFirstPiece <= last) {
            step([&] { PrintSheet(); });
            previousSheet = mCurrentSheet;
            mCurrentPiece = std::min(mCurrentPiece + perSheet, mDataFile.PieceCount());
            step([&] { pendrel::printer().NewPage(); });
            step([&] { LocatePiece(); });
        }
        // The flag is cleared before the document ends, so a failure in EndDocument does not end
        // it a second time below.
        step([&] {
            started = false;
            EndDocument();
        });
    });
    // Left part way (No in the box): the document still ends and the
    // control is put back as it was.
    if (started) {
        runTrapped(u"PrintMain", [](TrappedSteps& step) { step([] { EndDocument(); }); });
    }
    // The piece goes back first, so that LocatePiece brings the sheet fields into line with it.
    // The held range is zeroed after that, because LocatePiece reads SheetProperties, which would
    // take the record's range up again and redraw.
    mCurrentPiece = saved;
    LocatePiece();
    mHeldPrintFrom = 0;
    mHeldPrintTo = 0;
}

void vuLabel::PrintSheet()
{
    Timer1.stop();
    pendrel::DoEvents();
    // A sheet printed on its own is a job; within a run it is part of one.
    const LayoutJob job;
    // Set and cleared outside the trapped steps, so leaving them early for a missing or sizeless
    // sheet still clears it.
    mPrinting = true;
    runTrapped(u"PrintSheet", [&](TrappedSteps& step) {
        const SheetRef sheet = mLive.sheet;
        if (!sheet || sheet->PieceHeight() <= 0 || sheet->PieceWidth() <= 0)
            return;
        step([] { pendrel::printer().Print(QStringLiteral(" ")); });
        // The sheet of the current piece, also before any view placed it.
        step([&] { LocatePiece(); });
        step([&] { DrawPieceGrid(999, *sheet, nullptr); });
    });
    mPrinting = false;
}

int32_t vuLabel::PreparePrinter()
{
    // Stays 0 unless SetPaper answers -1 for an automatic envelope.
    int32_t status = 0;
    runTrapped(TrappedSteps(u"PreparePrinter", {482, 380}, TrappedSteps::WithLine),
               [&](TrappedSteps& step) {
        const SheetRef sheet = mLive.sheet;
        if (!sheet || sheet->PieceHeight() <= 0 || sheet->PieceWidth() <= 0)
            return;
        auto& printer = pendrel::printer();
        step(70, [&] { unsetCursor(); });
        // The control's offsets are copied to the sheet record here, so a later change of
        // PrinterTop or PrinterLeft needs another call.
        step(80, [&] { sheet->setPrinterTop(mPrinterTop); });
        step(90, [&] { sheet->setPrinterLeft(mPrinterLeft); });
        step(100, [] { pendrel::DoEvents(); });
        step(110, [&] { printer.setOrientation(sheet->Orientation()); });
        step(120, [&] { printer.setPaperBin(sheet->PaperBinNum()); });
        const int32_t width = twips(sheet->Width());
        const int32_t height = twips(sheet->Height());
        // A category that cannot be read is no envelope's.
        bool envelope = false;
        step(130, [&] { envelope = GetPieceCatalogField(sheet->PieceName()) == u"Envelopes"; });
        auto& placement = pendrel::envelopePlacement();
        if (envelope) {
            if (mEnvelopeAuto) {
                int32_t paper = 0;
                step(150, [&] { paper = SetPaper(width, height); });
                if (paper == -1)
                    status = -1;
                step(190, [&] { printer.setPaperSize(paper); });
                step(200, [&] { printer.setOrientation(2); });
            } else {
                step(220, [&] { placement.PrintEnvPosition = EnvelopePosition(); });
                step(230, [&] { placement.PrintEnvOffset = EnvelopeOffset(); });
                step(240, [&] { placement.PrintEnvWidth = width; });
                step(250, [&] { placement.PrintEnvHeight = height; });
                step(260, [&] { printer.setPaperSize(1); });
                // Replaces the orientation taken from the sheet above: positions up to 3 use 2,
                // higher ones use 1.
                step(270, [&] { printer.setOrientation(EnvelopePosition() <= 3 ? 2 : 1); });
            }
        } else {
            // A label sheet is not shifted by an earlier hand-fed envelope.
            placement.PrintEnvPosition = 0;
            step(340, [&] { printer.setPaperSize(SetPaper(width, height)); });
        }
        step(360, [&] { printer.Print(QStringLiteral(" ")); });
        step(370, [] { pendrel::DoEvents(); });
    });
    return status;
}

} // namespace vulbl
