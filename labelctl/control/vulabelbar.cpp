// The control's bar: placing it, the navigation buttons, the piece list,
// the command buttons, the zoom box and the view-mode box.

#include "labelctl/control/buttonmasks.h"
#include "labelctl/control/sheetarithmetic.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/engine/vuport.h"
#include "labelctl/support/directprint.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

using pendrel::pixelsToTwips;
using pendrel::twipsToPixels;

namespace vulbl {

namespace {

// Qt keeps geometry in pixels, while the bar's arithmetic is in twips, so positions are converted
// on each read and write.
int leftOf(const QWidget* w) { return pixelsToTwips(w->x()); }
int widthOf(const QWidget* w) { return pixelsToTwips(w->width()); }
int heightOf(const QWidget* w) { return pixelsToTwips(w->height()); }

void placeTwips(QWidget* w, int left, int top)
{
    w->move(twipsToPixels(left), twipsToPixels(top));
}

} // namespace

// --- placing the bar ------------------------------------------------------------

void vuLabel::resizeEvent(QResizeEvent* event)
{
    vuLabelControl::resizeEvent(event);
    placeForResize();
}

// Sets the vertical places first, because LayoutButtonBar reads them back from the widgets and
// works out just the horizontal ones. A change of view mode comes through here as well as a
// resize.
void vuLabel::placeForResize()
{
    Timer1.stop();
    const int w = widthOf(this);
    const int h = heightOf(this);
    Shape1->setGeometry(0, 0, twipsToPixels(w - 4), twipsToPixels(h - 4));
    // The bar hangs from the bottom edge: at a height of 6000 twips the buttons start at 5670 and
    // the two boxes at 5640.
    const int b = int(pendrel::roundHalfEven(h - 330));
    for (QPushButton* button : {McFirst, McPrevS, McPrevP, McListP, McNextP, McNextS, McLast,
                                McLayout, McSelect, McPrSht, McPrAll})
        placeTwips(button, leftOf(button), b);
    placeTwips(McZoom, leftOf(McZoom), b - 30);
    placeTwips(McAppearance, leftOf(McAppearance), b - 30);
    placeTwips(McPLbl, leftOf(McPLbl), h - 390);
    // The second counter starts 20 twips above the bottom of the first, so the two lines sit close
    // together.
    placeTwips(McSLbl, leftOf(McSLbl), h - 410 + heightOf(McPLbl));
    LayoutButtonBar();
}

// Packs the left group rightwards and the right group leftwards; what remains between left and
// right is the room for the counters.
void vuLabel::LayoutButtonBar()
{
    const int w = widthOf(this);
    const int top = pixelsToTwips(McLast->y());
    // The left group, each button overlapping the one before by 30 twips.
    int left = 60;
    const QPushButton* leftButtons[] = {McFirst, McPrevS, McPrevP, McListP, McNextP, McNextS, McLast};
    for (int i = 0; i < 7; ++i) {
        QPushButton* button = const_cast<QPushButton*>(leftButtons[i]);
        // A hidden button takes no room. With buttons 400 twips wide and just the first and third
        // shown, they stand at 60 and 60 + 400 - 30 = 430.
        if (MaskFlag(mShowLeftBtns, i + 1)) {
            placeTwips(button, left, top);
            left = left + widthOf(button) - 30;
            button->show();
        } else {
            button->hide();
        }
    }
    // The right group, from the right edge leftwards.
    int right;
    // From here on, right is the edge the next widget must end at. In a bar 9000 wide, a box of
    // 1500 stands at 7460 and leaves right at 7420; without the box, right is 8960.
    if (MaskFlag(mRightMask, 6)) {
        placeTwips(McAppearance, w - widthOf(McAppearance) - 40, pixelsToTwips(McAppearance->y()));
        right = leftOf(McAppearance) - 40;
        McAppearance->show();
    } else {
        right = w - 40;
        McAppearance->hide();
    }
    if (MaskFlag(mRightMask, 5)) {
        placeTwips(McZoom, right - widthOf(McZoom), pixelsToTwips(McZoom->y()));
        right = leftOf(McZoom) - 40;
        McZoom->show();
    } else {
        McZoom->hide();
    }
    const std::pair<QPushButton*, int> rightButtons[] = {
        {McPrAll, 4}, {McPrSht, 3}, {McSelect, 2}, {McLayout, 1}};
    // Taken from the last button to the first, so on screen they read McLayout, McSelect, McPrSht,
    // McPrAll. Each ends exactly where the next begins.
    for (const auto& [button, flag] : rightButtons) {
        if (MaskFlag(mRightMask, flag)) {
            right -= widthOf(button);
            placeTwips(button, right, top);
            button->show();
        } else {
            button->hide();
        }
    }
    // With fewer than four captions the buttons keep the texts they have.
    if (mRightCaptions.size() > 3) {
        McLayout->setText(mRightCaptions.value(0));
        McSelect->setText(mRightCaptions.value(1));
        McPrSht->setText(mRightCaptions.value(2));
        McPrAll->setText(mRightCaptions.value(3));
    }
    // The counters, centred in the gap between the groups when there is room.
    const int counters = leftOf(McLast) + widthOf(McLast) + 100;
    placeTwips(McPLbl, counters, pixelsToTwips(McPLbl->y()));
    placeTwips(McSLbl, counters, pixelsToTwips(McSLbl->y()));
    McPLbl->hide();
    // Centring goes by the width of this sample and not of the present count, so the counters do
    // not shift as the numbers change.
    McPLbl->setText(QStringLiteral("Piece 123 of 123"));
    McPLbl->adjustSize();
    // For example, left 3000, right 7000 and a label of 1400 give c = 2600 and d = 4300, which
    // leaves 1300 on either side.
    const int c = int(pendrel::roundHalfEven(right - left - widthOf(McPLbl)));
    const int d = left + c / 2;
    if (d > 10) {
        placeTwips(McPLbl, d, pixelsToTwips(McPLbl->y()));
        placeTwips(McSLbl, d, pixelsToTwips(McSLbl->y()));
    }
    McPLbl->setVisible(MaskFlag(mShowCenter, 1));
    McSLbl->setVisible(MaskFlag(mShowCenter, 2));
    RedrawViews();
}

void vuLabel::setShowLeftBtns(const QString& mask)
{
    // The normalized mask is what the getter returns, so it can differ from the text passed in. It
    // must be stored before the layout reads it.
    mShowLeftBtns = NormalizeMask(mask, 7);
    LayoutButtonBar();
    markChanged("ShowLeftBtns");
}

void vuLabel::setShowCenter(const QString& mask)
{
    mShowCenter = NormalizeMask(mask, 2);
    LayoutButtonBar();
    markChanged("ShowCenter");
}

void vuLabel::setShowRightBtns(const QString& captions)
{
    mShowRightBtns = captions;
    mRightMask = ParseRightButtons(mShowRightBtns, mRightCaptions);
    LayoutButtonBar();
    markChanged("ShowRightBtns");
}

// --- navigation ------------------------------------------------------------------

void vuLabel::navigate(int32_t piece, int16_t action, bool freeze)
{
    // The timer and the list are put away before the piece changes. Click comes last, so a host
    // that reads CurrentPiece in its handler finds the new number.
    Timer1.stop();
    List1->hide();
    mCurrentPiece = piece;
    if (freeze)
        mFreezeDisplay = true;
    RedrawViews();
    if (freeze)
        mFreezeDisplay = false;
    FocusActiveView();
    emit Click(action);
}

void vuLabel::McFirst_Click()
{
    navigate(1, 1);
}

void vuLabel::McPrevS_Click()
{
    // Keeps the place on the sheet where it can: with 30 to a sheet, piece 45 goes to 15, while
    // piece 20 would give -10 and goes to 1.
    const int32_t piece = mCurrentPiece - PiecesPerSheet(*mLive.sheet);
    navigate(piece <= 0 ? 1 : piece, 2);
}

void vuLabel::McPrevP_Click()
{
    navigate(std::max(mCurrentPiece - 1, 1), 3);
}

void vuLabel::McNextP_Click()
{
    // Stops at the last piece; with no pieces, 0 + 1 is held to 0.
    navigate(std::min(mCurrentPiece + 1, mDataFile.PieceCount()), 5);
}

void vuLabel::McNextS_Click()
{
    // With 30 to a sheet and 70 pieces, piece 45 would give 75 and stops at 70. This is the one
    // move that redraws with FreezeDisplay on.
    const int32_t piece = mCurrentPiece + PiecesPerSheet(*mLive.sheet);
    navigate(std::min(piece, mDataFile.PieceCount()), 6, true);
}

void vuLabel::McLast_Click()
{
    navigate(mDataFile.PieceCount(), 7);
}

// The host's moves share the button handlers, so each of them emits Click just as a press on the
// bar does.
void vuLabel::MoveFirstPiece() { McFirst_Click(); }
void vuLabel::MovePreviousPiece() { McPrevP_Click(); }
void vuLabel::MovePreviousSheet() { McPrevS_Click(); }
void vuLabel::MoveNextSheet() { McNextS_Click(); }
void vuLabel::MoveNextPiece() { McNextP_Click(); }
void vuLabel::MoveLastPiece() { McLast_Click(); }

// --- the piece list -----------------------------------------------------------------

void vuLabel::McListP_Click()
{
    Timer1.stop();
    List1->hide();
    const int32_t count = mDataFile.PieceCount();
    if (count <= 0)
        return;
    const int entries = count;
    // clear and setCurrentRow can both report a row change; with the flag down List1_Click ignores
    // it, and no piece is chosen by filling the list.
    mPieceListReady = false;
    List1->clear();
    for (int n = 1; n <= entries; ++n)
        List1->addItem(QStringLiteral("Piece %1").arg(n));
    // Five pieces give 5 * 200 + 100 = 1100 twips, one piece gives 300, and a long list stops at
    // 400 more than the piece view's height.
    const int height =
        std::min(std::max(entries * 200 + 100, 300), heightOf(McPieceWin) + 400);
    List1->resize(List1->width(), twipsToPixels(height));
    List1->setCurrentRow(int(mCurrentPiece) - 1);
    mPieceListReady = true;
    // The list's bottom lines up with the button's bottom, so a taller list grows upwards over the
    // view.
    List1->move(McListP->x(), McListP->y() + McListP->height() - List1->height());
    FocusActiveView();
    List1->show();
    List1->raise();
}

void vuLabel::List1_Click(int row)
{
    Timer1.stop();
    // A cleared list can report row -1, which is no piece.
    if (!mPieceListReady || row < 0)
        return;
    List1->hide();
    mCurrentPiece = row + 1;
    RedrawViews();
    FocusActiveView();
    emit Click(4);
}

// --- command buttons -------------------------------------------------------------------

void vuLabel::McLayout_Click()
{
    Timer1.stop();
    List1->hide();
    bool changed = false;
    PieceLayoutDialogShow(changed);
    emit Click(10);
}

void vuLabel::McSelect_Click()
{
    Timer1.stop();
    List1->hide();
    bool changed = false;
    PieceSelectDialogShow(changed);
    emit Click(11);
}

void vuLabel::McPrSht_Click()
{
    // Stays true if the run is left part way, and the host then gets no Click(12).
    bool left = true;
    runTrapped(u"McPrSht_Click", [&](TrappedSteps& step) {
        step([&] { Timer1.stop(); });
        step([&] { List1->hide(); });
        step([&] { PreparePrinter(); });
        step([&] { PrintSheet(); });
        // PrintSheet leaves the document open so that a run can add more sheets; a sheet printed
        // alone has to end it here.
        step([&] { EndDocument(); });
        step([&] { FocusActiveView(); });
        step([&] {
            McPieceWin->MetaKill();
            McSheetWin->MetaKill();
        });
        left = false;
    });
    if (!left)
        emit Click(12);
}

void vuLabel::McPrAll_Click()
{
    // Makes no print call of its own: it clears both views' pictures and tells the host through
    // Click(13).
    Timer1.stop();
    List1->hide();
    FocusActiveView();
    McPieceWin->MetaKill();
    McSheetWin->MetaKill();
    emit Click(13);
}

// --- zoom ------------------------------------------------------------------------------

void vuLabel::ApplyZoomEntry()
{
    mZoomApplyGuard = true;
    ZoomValueTimer.stop();
    const QString text = McZoom->currentText();
    // The leading digits; a long run is read no further than a double holds
    // exactly, and the zoom asked of the viewport stays within its 1..800.
    qsizetype digits = 0;
    // Reading stops at the first character that is no digit, so "125%" gives 125. Text that starts
    // with no digit leaves the zoom alone.
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9')
        ++digits;
    if (digits > 0) {
        const double percent = text.left(std::min<qsizetype>(digits, 15)).toDouble()
                               * std::pow(10.0, double(std::max<qsizetype>(digits - 15, 0)));
        const int32_t wanted =
            int32_t(pendrel::roundHalfEven(std::clamp(percent * 0.01 * mFitZoom, 1.0, 800.0)));
        // With both views shown, the entry zooms the piece view and leaves the sheet view as it
        // is.
        const QString mode = modeText();
        if (mode == u"Piece" || mode == u"Both")
            McPieceWin->Zoom(wanted);
        else if (mode == u"Sheet")
            McSheetWin->Zoom(wanted);
    }
    mZoomApplyGuard = false;
}

void vuLabel::McZoom_Click()
{
    ApplyZoomEntry();
    // The stored zoom is worked back from the view and not taken from the text. With a fit zoom of
    // 50, an entry of 2000% asks for 1000, is held to 800, and comes back as 1600 if the view
    // takes it.
    const double d = double(activeView()->Zoom()) * 100.0 / mFitZoom;
    mZoomBoxGuard = true;
    setZoom(pendrel::CInt(d));
    mZoomBoxGuard = false;
    emit Click(14);
}

void vuLabel::ShowZoomPercent(int32_t zoom)
{
    if (mZoomBoxGuard || mZoomApplyGuard)
        return;
    const float q = float(zoom) * 100.0f / float(mFitZoom);
    const int16_t percent = pendrel::CInt(q);
    McZoom->setEditText(QString::number(percent) + u'%');
    setZoom(percent);
    ZoomValueTimer.stop();
}

void vuLabel::McAppearance_Click()
{
    Timer1.stop();
    List1->hide();
    // Laying out the whole bar again ends in RedrawViews, which is how the new mode reaches the
    // screen.
    placeForResize();
    FocusActiveView();
    emit Click(15);
}

} // namespace vulbl
