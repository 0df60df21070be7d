/*
 * Shows a recorded page inside a framed, scrollable view that can be zoomed, dragged and driven by
 * keys and mouse. InitPort sizes the page and opens a recording surface, Render draws objects into
 * it, and ShowIt plays it back, the first time after InitPort by way of ZoomFull. Positions are
 * kept in twips in mFrame and mPicture, and the child widgets get pixel geometry derived from
 * them. Zooming passes through applyZoom, which brings a focus point to the frame's centre;
 * scrolling and dragging only move the page with placePicture. Zooming and centring clear the
 * page, so ShowIt has to follow them.
 */
#include "labelctl/engine/vuport.h"

#include "labelctl/engine/picturebox.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/support/misc.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>

using pendrel::roundHalfEven;

namespace vulbl {

namespace {

constexpr OleColor Grey = 0x808080;
constexpr int ScrollUnit = 500;      // twips per scroll-bar unit
constexpr int ScrollBarExtent = 255; // twips across a scroll bar
constexpr int FrameGap = 4;          // twips left beside the frame

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int whole(double value)
{
    return int(roundHalfEven(value));
}

// The factors are widened to 64 bits so that the product of two 32-bit values is exact before its
// range is tested. Outside the 32-bit range error 6 is raised instead of wrapping round.
int32_t product32(int64_t a, int64_t b)
{
    const int64_t value = a * b;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        pendrel::raiseError(6);
    return int32_t(value);
}

// An inch has 1440 twips, so 96 dots per inch give 15 twips per pixel and 144 give 10. A
// resolution of zero or less takes 15.
int screenTwips(double dotsPerInch)
{
    return dotsPerInch > 0 ? whole(1440.0 / dotsPerInch) : 15;
}

// The key codes the viewport acts on, as the runtime numbers them.
int keyCode(int qtKey)
{
    // Keys outside this list become 0, on which keyDown does nothing, though eventFilter still
    // emits Click for them.
    switch (qtKey) {
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: return 0;
    }
}

// Other bits, such as the keypad flag, are dropped because the callers compare for equality. Shift
// with Control matches none of their single-modifier tests.
Qt::KeyboardModifiers shiftState(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

// The page box is a child of the frame's client area, so it is clipped by the frame and moves in
// its coordinates. mPicture3 must therefore be initialised before mPicture1.
vuPort::vuPort(QWidget* parent)
    : QWidget(parent),
      mPicture3(new PictureBox(this)),
      mPicture1(new PictureBox(mPicture3->client())),
      mHScroll1(new QScrollBar(Qt::Horizontal, this)),
      mVScroll1(new QScrollBar(Qt::Vertical, this))
{
    // The scale has to be known first, since the geometry set below is divided by it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setScreenTwipsPerPixel(screenTwips(screen->logicalDotsPerInchX()),
                               screenTwips(screen->logicalDotsPerInchY()));
    else
        setScreenTwipsPerPixel(15, 15);

    // As designed: the frame with a 3D border, the page inside it, the bars
    // beside it.
    mPicture3->setBorder(1, 1);
    mPicture3->setBackColor(oleToColor(0x8000000D));
    mPicture1->setBackColor(oleToColor(0x0000C0));
    // These sizes are twips. At 15 twips per pixel the frame of 3480 by 2250 becomes 232 by 150
    // pixels.
    mFrame = QSize(3480, 2250);
    mPicture = QRect(240, 240, 2772, 1812);
    mHScroll1->setFocusPolicy(Qt::NoFocus);
    mVScroll1->setFocusPolicy(Qt::NoFocus);
    resize(whole(4485.0 / mTwipsPerPixelX), whole(2955.0 / mTwipsPerPixelY));
    applyFrameGeometry();
    applyPictureGeometry();
    mHScroll1->setGeometry(0, whole(2280.0 / mTwipsPerPixelY), whole(3495.0 / mTwipsPerPixelX),
                           whole(255.0 / mTwipsPerPixelY));
    mVScroll1->setGeometry(whole(3480.0 / mTwipsPerPixelX), 0, whole(255.0 / mTwipsPerPixelX),
                           whole(2295.0 / mTwipsPerPixelY));

    // Both boxes and their client areas are watched, so keys and mouse events reach eventFilter
    // whichever of the four widgets receives them.
    for (QWidget* watched : {static_cast<QWidget*>(mPicture3), mPicture3->client(),
                             static_cast<QWidget*>(mPicture1), mPicture1->client()})
        watched->installEventFilter(this);
    connect(mHScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Scroll(); });
    connect(mVScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Scroll(); });

    // Comes after resize, because the page size is derived from the control's width and height.
    InitProperties();
}

vuPort::~vuPort() = default;

// The values serve as divisors throughout, so they are kept at 1 or more. The least side is
// applied again because its pixel size depends on them.
void vuPort::setScreenTwipsPerPixel(int x, int y)
{
    mTwipsPerPixelX = std::max(x, 1);
    mTwipsPerPixelY = std::max(y, 1);
    setLeastSide(mLeastSide);
}

// Rounds up so that the minimum is not short of the twips asked for: 1000 twips at 15 per pixel
// give 1014 / 15, that is 67 pixels.
void vuPort::setLeastSide(int twips)
{
    mLeastSide = std::max(twips, 0);
    setMinimumSize((mLeastSide + mTwipsPerPixelX - 1) / mTwipsPerPixelX,
                   (mLeastSide + mTwipsPerPixelY - 1) / mTwipsPerPixelY);
}

int32_t vuPort::Left1() const
{
    return x() * mTwipsPerPixelX;
}

int32_t vuPort::Top() const
{
    return y() * mTwipsPerPixelY;
}

int32_t vuPort::Width() const
{
    return width() * mTwipsPerPixelX;
}

int32_t vuPort::Height() const
{
    return height() * mTwipsPerPixelY;
}

int16_t vuPort::Appearance() const
{
    return int16_t(mPicture3->appearance());
}

// The frame box holds both border settings and sets them together, so the other one is read back
// and passed along unchanged. BorderStyle does the same.
void vuPort::Appearance(int16_t value)
{
    mPicture3->setBorder(mPicture3->borderStyle(), value);
}

int16_t vuPort::BorderStyle() const
{
    return int16_t(mPicture3->borderStyle());
}

void vuPort::BorderStyle(int16_t value)
{
    mPicture3->setBorder(value, mPicture3->appearance());
}

int vuPort::borderTwipsX() const
{
    return mPicture3->borderPixels() * mTwipsPerPixelX;
}

int vuPort::borderTwipsY() const
{
    return mPicture3->borderPixels() * mTwipsPerPixelY;
}

// Takes the border off both sides, giving the room in twips in which the page is seen. The focus
// point is measured against the centre of this area.
QSize vuPort::frameInnerSize() const
{
    return QSize(mFrame.width() - 2 * borderTwipsX(), mFrame.height() - 2 * borderTwipsY());
}

void vuPort::applyFrameGeometry()
{
    mPicture3->setGeometry(0, 0, whole(double(mFrame.width()) / mTwipsPerPixelX),
                           whole(double(mFrame.height()) / mTwipsPerPixelY));
}

void vuPort::applyPictureGeometry()
{
    const double x = mTwipsPerPixelX;
    const double y = mTwipsPerPixelY;
    mPicture1->setGeometry(whole(mPicture.left() / x), whole(mPicture.top() / y),
                           whole(mPicture.width() / x), whole(mPicture.height() / y));
    // The bars show where the page now is, without moving it themselves.
    const QSignalBlocker holdH(mHScroll1);
    const QSignalBlocker holdV(mVScroll1);
    // With mPicture.left() at -740 the bar goes to 1. If the signal were not blocked,
    // HScroll1_Scroll would then move the page to -500, so every placement would snap to whole
    // scroll units.
    mHScroll1->setValue(whole(std::abs(mPicture.left()) / double(ScrollUnit)));
    mVScroll1->setValue(whole(std::abs(mPicture.top()) / double(ScrollUnit)));
}

// Keeps the page's size. Unlike AdjustPicture1 it does not hold the top at 0 for small zooms, so
// scrolling and dragging can move the page vertically at any zoom.
void vuPort::placePicture(int left, int top)
{
    mPicture.moveTo(left, top);
    applyPictureGeometry();
}

// Height comes before width. The result is 1 on both paths; whether the surface could be created
// is kept in mLastResult, -1 for success and 0 for failure.
int16_t vuPort::InitPort(int32_t& pageHeight, int32_t& pageWidth)
{
    DebugTrace(QStringLiteral("vuPort.InitPort %1 x %2").arg(pageWidth).arg(pageHeight));
    fitFrameToControl();
    // With the surface gone, Render raises error 91 until InitPort is called with a real size.
    if (pageWidth < 1 || pageHeight < 1) {
        // A page without size has nothing to record or fit: an empty view.
        MetaKill();
        mPageWidth = pageWidth;
        mPageHeight = pageHeight;
        mFitPending = false;
        mPicture1->clear();
        int32_t left = 0, top = 0, width = 0, height = 0;
        AdjustPicture1(left, top, width, height);
        paintFrameBackground();
        return 1;
    }
    // The larger of two whole factors is taken, so that both sides reach at least 10000 twips. A
    // page of 3000 by 1500 gives 4 and 7, so it is enlarged 7 times to 21000 by 10500. The 0.5
    // makes the rounding go up, which keeps the factor at 1 or more.
    const int factor = std::max(whole(10000.0 / pageWidth + 0.5), whole(10000.0 / pageHeight + 0.5));
    int32_t width = product32(factor, pageWidth);
    int32_t height = product32(factor, pageHeight);
    const QSize inner = frameInnerSize();
    int32_t left = whole(inner.width() / 2.0 - width / 2.0);
    int32_t top = whole(inner.height() / 2.0 - height / 2.0);
    // The products above are formed first, so an overflow there leaves the earlier surface and
    // page size in place.
    if (mHasSurface && mSurface) {
        mSurface->DeleteMetaObject();
        mSurface.reset();
    }
    mPageWidth = pageWidth;
    mPageHeight = pageHeight;
    mSurface = std::make_unique<vuMetaCls>();
    mPicture1->setBackColor(oleToColor(Grey));
    AdjustPicture1(left, top, width, height);
    // The page box has its enlarged size by now, so the surface is created against that. The
    // pending fit makes the next ShowIt choose the zoom anew.
    mLastResult = mSurface->CreateMetaObject(mPicture1) ? -1 : 0;
    mHasSurface = true;
    mFitPending = true;
    return 1;
}

int16_t vuPort::Render(DrawnObject& object)
{
    if (!mSurface)
        pendrel::raiseError(91);
    return int16_t(mSurface->DrawGivenObject(object));
}

// Without a surface the page is left cleared in its back colour.
void vuPort::ShowIt()
{
    mPicture1->clear();
    mPicture1->setBackColor(oleToColor(mBackColor));
    if (mFitPending) {
        // Cleared before the call because ZoomFull ends in ShowIt; otherwise the two would call
        // each other without end.
        mFitPending = false;
        ZoomFull();
        return;
    }
    if (!mSurface)
        return;
    mLastResult = mSurface->PrintMetaObject(mPicture1, int16_t(std::clamp(mZoom, 1, 800)));
}

// Gives the step for a zoom, coarser as the zoom grows. For 50, a becomes 10 and c is 5, so the
// step is 5; for 400, a is 100 and c is 4, so it is 50; for 12 the step of 1 is doubled to 2. The
// result is at least 1, also for zero or negative zooms, and callers divide by it.
int32_t vuPort::ZoomIncrement(int32_t zoom)
{
    if (zoom < 5)
        return 1;
    // Single precision, as the thresholds are compared in it: 21 / 10 equals
    // 2.1 and is not below it.
    float a = 1;
    while (float(zoom) / a > 20.0f)
        a *= 10;
    const float c = float(zoom) / a;
    float increment;
    if (c < 2.1f)
        increment = a * 0.1f;
    else if (c < 3.5f)
        increment = a * 0.2f;
    else if (c < 11.0f)
        increment = a * 0.5f;
    else
        increment = a;
    if (zoom < 20)
        increment *= 2;
    increment = std::clamp(increment, 1.0f, 250.0f);
    return whole(increment);
}

// Notes which point of the page lies under the frame's centre, in twips from the page's corner at
// its present size. With an inner width of 4000 and the page at -1000 that is 3000. A page without
// size gives 0.
void vuPort::captureFocusPoint()
{
    const QSize inner = frameInnerSize();
    const double width = mPicture.width();
    const double height = mPicture.height();
    mFocusX = width > 0 ? width * (inner.width() / 2.0 - mPicture.left()) / width : 0;
    mFocusY = height > 0 ? height * (inner.height() / 2.0 - mPicture.top()) / height : 0;
}

// Moves by whole increments and lands on a multiple of one. From 52 with step 1 the increment is
// 5, the target 57 / 5 = 11.4 rounds to 11, and the zoom becomes 55. Step 0 also rounds, so 52
// becomes 50. applyZoom limits the result.
void vuPort::ZoomStep(int32_t step)
{
    const int32_t increment = ZoomIncrement(mZoom + step);
    const float target = (float(increment) * float(step) + float(mZoom)) / float(increment);
    int32_t zoom = increment * whole(target);
    applyZoom(zoom);
}

// Expects mFocusX and mFocusY in twips on the page at its present size. The limited zoom is
// written back through the reference.
void vuPort::applyZoom(int32_t& zoom)
{
    zoom = std::clamp(zoom, 1, 800);
    // Noted before Zoom runs, because centerPic1 inside it gives mPicture the new size and the
    // focus point still belongs to the old one.
    const double notedWidth = mPicture.width();
    const double notedHeight = mPicture.height();
    // Tells Zoom that it is called from here, so it does not call applyZoom again. The flag is
    // also cleared on failure, or later calls to Zoom would skip their own applyZoom.
    mInZoomApply = true;
    try {
        Zoom(zoom);
    } catch (...) {
        mInZoomApply = false;
        throw;
    }
    mInZoomApply = false;

    int32_t width = whole(zoom * 0.01 * mPageWidth);
    int32_t height = whole(zoom * 0.01 * mPageHeight);
    // The focus point goes to the frame's centre; a picture that had no size
    // has no point to keep and is centred.
    const QSize inner = frameInnerSize();
    // Scales the focus point to the new width and puts it at the centre. With a noted width of
    // 6000, focus 3000, new width 12000 and inner width 4000, left is 2000 - 6000 = -4000.
    int32_t left = whole(inner.width() / 2.0 -
                         (notedWidth > 0 ? width * mFocusX / notedWidth : width / 2.0));
    int32_t top = whole(inner.height() / 2.0 -
                        (notedHeight > 0 ? height * mFocusY / notedHeight : height / 2.0));
    mPicture1->clear();
    AdjustPicture1(left, top, width, height);
    DebugTrace(QStringLiteral("vuPort.ApplyZoom %1").arg(mZoom));
    emit ZoomChanged(mZoom);
    paintFrameBackground();
}

// Called from outside, this first goes through applyZoom, which comes back here once with the flag
// set, and then lays out and centres again, so the page ends centred. Called by applyZoom, it does
// only the second half.
void vuPort::Zoom(int32_t value)
{
    mZoom = value;
    if (!mInZoomApply) {
        captureFocusPoint();
        // Passing mZoom itself lets the limit take effect on the member: a value of 1000 becomes
        // 800.
        applyZoom(mZoom);
        ShowIt();
    }
    layoutScrollBars();
    centerPic1();
    ShowIt();
}

void vuPort::layoutScrollBars()
{
    // The bars are laid out again while one of them changes the frame's size,
    // so that each bar's range and length fit the frame as it ends up: a bar
    // measured against the frame before the other bar narrowed it would fall
    // short of the page's far edge.
    for (int pass = 0; pass < 3; ++pass) {
        // Take a control of 6000 by 6000 and a page of 5900 by 9000, with the frame at 5996 wide.
        // The first pass shows only the vertical bar and narrows the frame to 5741; the second
        // then needs the horizontal bar as well; the third changes nothing and ends the loop.
        const QSize before = mFrame;
        layoutScrollBarsOnce();
        if (mFrame == before)
            break;
    }
    applyFrameGeometry();
    // Remembered in pixels so that fitFrameToControl can tell whether the control has been resized
    // since.
    mLaidOutFor = size();
}

void vuPort::fitFrameToControl()
{
    // A hidden control hears of its new size only when shown; the frame
    // follows the size the control has whenever it is next measured.
    if (size() != mLaidOutFor)
        layoutScrollBars();
}

void vuPort::layoutScrollBarsOnce()
{
    const int controlWidth = Width();
    const int controlHeight = Height();
    // The bars are measured against the page at the zoom being stored, the
    // size it is given next, not the size it had at the zoom before.
    const int zoom = mZoom == 0 ? 50 : std::clamp(mZoom, 1, 800);
    const int pageWidth = whole(zoom / 100.0 * mPageWidth);
    const int pageHeight = whole(zoom / 100.0 * mPageHeight);
    // Compares with the frame width left by the previous pass, while the height test below already
    // sees the height set here. This is why one pass may not settle both bars.
    if (pageWidth > mFrame.width()) {
        mFrame.setHeight(controlHeight - FrameGap - ScrollBarExtent);
        mHScroll1->setMinimum(0);
        // The range is the part of the page beyond the frame in scroll units: a page of 10000 in a
        // frame of 4000 gives 12.
        mHScroll1->setMaximum(pendrel::CInt(roundHalfEven((pageWidth - mFrame.width()) /
                                                          double(ScrollUnit))));
        // Signals are not blocked here, so a value that changes also runs HScroll1_Scroll and
        // moves the page.
        const int value = whole(std::abs(mPicture.left()) / double(ScrollUnit));
        // A value beyond the bar's range is refused, and the bar keeps its own.
        if (value >= mHScroll1->minimum() && value <= mHScroll1->maximum())
            mHScroll1->setValue(value);
        // A frame narrower than 500 twips would give a page step of 0, so 1 is the least.
        mHScroll1->setPageStep(std::max(1, mFrame.width() / ScrollUnit));
        mHScroll1->setGeometry(0, whole(double(mFrame.height()) / mTwipsPerPixelY),
                               whole(double(mFrame.width()) / mTwipsPerPixelX),
                               whole(double(ScrollBarExtent) / mTwipsPerPixelY));
        mHScroll1->raise();
        mHScroll1->show();
    } else {
        mFrame.setHeight(controlHeight - FrameGap);
        mHScroll1->hide();
    }
    if (pageHeight > mFrame.height()) {
        mFrame.setWidth(controlWidth - FrameGap - ScrollBarExtent);
        mVScroll1->setMinimum(0);
        mVScroll1->setMaximum(pendrel::CInt(roundHalfEven((pageHeight - mFrame.height()) /
                                                          double(ScrollUnit))));
        const int value = whole(std::abs(mPicture.top()) / double(ScrollUnit));
        if (value >= mVScroll1->minimum() && value <= mVScroll1->maximum())
            mVScroll1->setValue(value);
        mVScroll1->setPageStep(std::max(1, mFrame.height() / ScrollUnit));
        mVScroll1->setGeometry(whole(double(mFrame.width()) / mTwipsPerPixelX), 0,
                               whole(double(ScrollBarExtent) / mTwipsPerPixelX),
                               whole(double(mFrame.height()) / mTwipsPerPixelY));
        mVScroll1->raise();
        mVScroll1->show();
    } else {
        mFrame.setWidth(controlWidth - FrameGap);
        mVScroll1->hide();
    }
}

// Places the page at the stored zoom in the middle of the frame. A page wider than the frame gets
// a negative left: 6000 in 4000 gives -1000. AdjustPicture1 may still replace the top.
void vuPort::centerPic1()
{
    // Zoom stores 50 before it comes back here, so the nested call does not enter this branch
    // again.
    if (mZoom == 0)
        Zoom(50);
    fitFrameToControl();
    int32_t width = whole(mZoom / 100.0 * mPageWidth);
    int32_t height = whole(mZoom / 100.0 * mPageHeight);
    int32_t left = whole((mFrame.width() - width) / 2.0);
    int32_t top = whole((mFrame.height() - height) / 2.0);
    mPicture1->clear();
    AdjustPicture1(left, top, width, height);
    paintFrameBackground();
}

void vuPort::AdjustPicture1(int32_t& left, int32_t& top, int32_t& width, int32_t& height)
{
    // Up to 110 percent the page hangs from the frame's top.
    if (mZoom <= 110)
        top = 0;
    mPicture = QRect(left, top, width, height);
    applyPictureGeometry();
}

void vuPort::paintFrameBackground()
{
    QImage& image = mPicture3->image();
    // QPainter cannot paint on a null image, so the fill is skipped then; the box is refreshed
    // either way.
    if (!image.isNull()) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), oleToColor(Grey));
    }
    mPicture3->refresh();
}

void vuPort::ZoomFull()
{
    if (mPageWidth < 1 || mPageHeight < 1) {
        // Nothing to fit: the view stays empty.
        int32_t left = 0, top = 0, width = 0, height = 0;
        mPicture1->clear();
        AdjustPicture1(left, top, width, height);
        paintFrameBackground();
        return;
    }
    fitFrameToControl();
    // Fitted into the frame as it is without scroll bars: the fitted page
    // needs none, so that is the frame it is shown in, whatever bars the
    // zoom before had.
    const QSize inner(Width() - FrameGap - 2 * borderTwipsX(),
                      Height() - FrameGap - 2 * borderTwipsY());
    // With an inner size of 5100 by 7000 and a page of 12240 by 15840, the widths give 41.67
    // percent and the heights 44.19. The smaller less 2 percent is 40.83; its increment is 5, and
    // the nearest multiple is 40.
    const float fx = float(inner.width()) * 100.0f / float(mPageWidth);
    const float fy = float(inner.height()) * 100.0f / float(mPageHeight);
    const float fit = std::min(fx, fy) * 0.98f;
    const int32_t increment = ZoomIncrement(whole(fit));
    int32_t zoom = increment * whole(fit / float(increment));
    // A very large page can round to 0 percent, which is not a zoom that can be shown.
    if (zoom < 1)
        zoom = 1;
    // The middle of the page is taken as the focus, so applyZoom does not keep an earlier scroll
    // position.
    mFocusX = mPicture.width() * 0.5;
    mFocusY = mPicture.height() * 0.5;
    applyZoom(zoom);
    centerPic1();
    ShowIt();
}

// The page's full size in pixels, independent of the zoom: 12240 twips at 15 per pixel give 816.
int32_t vuPort::WindowWidth() const
{
    return whole(double(mPageWidth) / mTwipsPerPixelX);
}

int32_t vuPort::WindowHeight() const
{
    return whole(double(mPageHeight) / mTwipsPerPixelY);
}

// Only the picture is emptied; the recorded surface stays, so ShowIt can draw the page again.
void vuPort::Clear()
{
    mPicture1->clear();
}

// Can be called without a surface. The page size and zoom are kept, but nothing can be rendered
// until InitPort opens a new surface.
void vuPort::MetaKill()
{
    if (mSurface) {
        mSurface->DeleteMetaObject();
        mSurface.reset();
    }
    mHasSurface = false;
}

// The page moves against the bar: a value of 3 puts its left edge at -1500 twips.
void vuPort::HScroll1_Scroll()
{
    placePicture(product32(-mHScroll1->value(), ScrollUnit), mPicture.top());
}

void vuPort::VScroll1_Scroll()
{
    placePicture(mPicture.left(), product32(-mVScroll1->value(), ScrollUnit));
}

// The page is sized to cover 80 percent of the control at the starting zoom. A control 4485 twips
// wide gives 4485 / 0.625 = 7176, and half of that is 3588.
void vuPort::InitProperties()
{
    mEnabled = false;
    mZoom = 50;
    mIncrement = 5;
    mBackColor = 0xFFFFFF;
    mPageWidth = whole(Width() / (mZoom * 0.0125));
    mPageHeight = whole(Height() / (mZoom * 0.0125));
}

// Defaults must match those in WriteProperties, which leaves out values equal to them. The zoom is
// stored as read; ShowIt and layoutScrollBarsOnce limit it where they use it, and centerPic1 turns
// 0 into 50.
void vuPort::ReadProperties(const QVariantMap& bag)
{
    mEnabled = bag.value(QStringLiteral("Enabled"), false).toBool();
    mZoom = bag.value(QStringLiteral("Zoom"), 50).toInt();
    mIncrement = int16_t(bag.value(QStringLiteral("Increment"), 5).toInt());
    mBackColor = bag.value(QStringLiteral("BackColor"), 0xFFFFFFu).toUInt();
    mPicture3->setBorder(bag.value(QStringLiteral("BorderStyle"), 1).toInt(),
                         bag.value(QStringLiteral("Appearance"), 1).toInt());
    // A zoom of 0 read from a bag would divide; such a page takes the size of
    // a zoom of 50.
    const double scale = (mZoom != 0 ? mZoom : 50) * 0.0125;
    mPageWidth = whole(Width() / scale);
    mPageHeight = whole(Height() / scale);
}

void vuPort::WriteProperties(QVariantMap& bag) const
{
    // Keys already in the bag are not removed when the value equals its default, so the bag should
    // start without old entries.
    auto write = [&](const char* key, const QVariant& value, const QVariant& fallback) {
        if (value != fallback)
            bag.insert(QString::fromLatin1(key), value);
    };
    write("Enabled", mEnabled, false);
    write("Zoom", mZoom, 50);
    write("Increment", int(mIncrement), 5);
    write("Appearance", mPicture3->appearance(), 1);
    write("BorderStyle", mPicture3->borderStyle(), 1);
    write("BackColor", uint(mBackColor), 0xFFFFFFu);
}

void vuPort::keyDown(int code, bool shift)
{
    fitFrameToControl();
    // Noted before any zoom so that the page zooms about the middle of the view.
    captureFocusPoint();
    switch (code) {
    case 33: ZoomStep(shift ? 5 : 1); break;
    case 34: ZoomStep(shift ? -5 : -1); break;
    case 35: ZoomFull(); break;
    case 36:
        mFocusX = mPicture.width() * 0.5;
        mFocusY = mPicture.height() * 0.5;
        centerPic1();
        break;
    case 37:
    case 38:
    case 39:
    case 40: {
        captureFocusPoint();
        const int step = shift ? 20 : 5;
        // Moving the focus to the right on the page shifts the page to the left. ZoomStep(0) then
        // places it anew, and up to 110 percent the top stays at 0 whatever mFocusY is.
        if (code == 37)
            mFocusX += step;
        else if (code == 38)
            mFocusY += step;
        else if (code == 39)
            mFocusX -= step;
        else
            mFocusY -= step;
        ZoomStep(0);
        break;
    }
    default: break;
    }
    // These keys clear the page while zooming or centring it, so it is drawn again here. Other
    // keys changed nothing.
    if (code >= 33 && code <= 40)
        ShowIt();
}

// The point is measured from the page's corner when onPage is true, otherwise from the frame's. A
// click without a modifier, or with several, only sets the focus point.
void vuPort::mouseDown(bool onPage, bool left, Qt::KeyboardModifiers modifiers, QPointF twips)
{
    fitFrameToControl();
    mFocusX = twips.x();
    mFocusY = twips.y();
    if (modifiers == Qt::ShiftModifier) {
        if (left && onPage) {
            // The focus point set above is the grabbed spot, which dragTo subtracts on each move
            // until eventFilter sees the button released.
            mDragging = true;
        } else if (!left) {
            centerPic1();
            ShowIt();
        }
    } else if (modifiers == Qt::ControlModifier) {
        // Replaces the clicked point, so zooming by Control-click keeps the middle of the view.
        captureFocusPoint();
        ZoomStep(left ? 1 : -1);
        ShowIt();
    } else if (modifiers == Qt::AltModifier) {
        if (left && onPage) {
            ZoomStep(0);
            warpPointer();
            ShowIt();
        } else if (!left) {
            ZoomFull();
        }
    }
}

void vuPort::warpPointer()
{
    // Window systems that do not let a program move the pointer (Wayland, no
    // screen at all) are left alone.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal" || platform.startsWith(u"wayland"))
        return;
    // The focus point is relative to the page, so the page's own offset is added to get a place in
    // the frame's client area.
    const QPoint client(whole((mPicture.left() + mFocusX) / mTwipsPerPixelX),
                        whole((mPicture.top() + mFocusY) / mTwipsPerPixelY));
    QCursor::setPos(mPicture3->client()->mapToGlobal(client));
}

void vuPort::dragTo(const QPointF& globalPixels)
{
    // The grabbed point stays under the pointer.
    const QPointF inFrame = mPicture3->client()->mapFromGlobal(globalPixels);
    // With the pointer at 4500 twips in the frame and the page grabbed at 1200, the left edge goes
    // to 3300.
    placePicture(whole(inFrame.x() * mTwipsPerPixelX - mFocusX),
                 whole(inFrame.y() * mTwipsPerPixelY - mFocusY));
}

bool vuPort::eventFilter(QObject* watched, QEvent* event)
{
    const bool onPage = watched == mPicture1 || watched == mPicture1->client();
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab moves the focus on; every other key is the viewport's.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            break;
        const int code = keyCode(key->key());
        runTrapped(u"vuPort_KeyDown", [&](TrappedSteps& step) {
            step([&] { keyDown(code, shiftState(key->modifiers()) == Qt::ShiftModifier); });
        });
        // Shift, Control and Alt alone are codes 16 to 18 and do not count as a click.
        if (code < 16 || code > 18)
            emit Click(2);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The event may come from a box or from its client area, whose origins can differ by the
        // border. Mapping from global coordinates gives the same point for both.
        QWidget* client = onPage ? mPicture1->client() : mPicture3->client();
        const QPointF at = client->mapFromGlobal(mouse->globalPosition());
        const QPointF twips(at.x() * mTwipsPerPixelX, at.y() * mTwipsPerPixelY);
        // The widget takes the focus so that later key presses arrive at this filter.
        static_cast<QWidget*>(watched)->setFocus(Qt::MouseFocusReason);
        runTrapped(u"vuPort_MouseDown", [&](TrappedSteps& step) {
            step([&] {
                mouseDown(onPage, mouse->button() == Qt::LeftButton,
                          shiftState(mouse->modifiers()), twips);
            });
        });
        emit Click(1);
        return true;
    }
    case QEvent::MouseMove:
        if (mDragging) {
            // During the drag only the widget is moved; the page is drawn again once, on release.
            dragTo(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (mDragging) {
            dragTo(static_cast<QMouseEvent*>(event)->globalPosition());
            mDragging = false;
            runTrapped(u"vuPort_DragDrop", [&](TrappedSteps& step) {
                step([&] { ShowIt(); });
                step([&] { paintFrameBackground(); });
            });
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void vuPort::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame and its bars take the new size, then the page is centred.
    runTrapped(u"vuPort_Resize", [&](TrappedSteps& step) {
        // Runs before centring, which places the page by the frame's size. It also records the new
        // size, so fitFrameToControl inside centerPic1 has nothing left to do.
        step([&] { layoutScrollBars(); });
        step([&] { centerPic1(); });
        step([&] { ShowIt(); });
    });
}

} // namespace vulbl
