#pragma once

#include "labelctl/engine/olecolor.h"

#include <QVariantMap>
#include <QWidget>

#include <cstdint>
#include <memory>

class QScrollBar;

namespace vulbl {

class DrawnObject;
class PictureBox;
class vuMetaCls;

// The viewport: one recorded page (a sheet or a piece) shown in a frame at a
// zoom percentage of its real size, fitted, zoomed, panned, dragged and
// scrolled with keys, mouse and two scroll bars.
//
// A page's cycle: InitPort with the page size makes a fresh surface; the
// caller draws the page into PortMetaInstance in twips from the page's top
// left corner; ShowIt fits the page the first time and replays the recording
// after every zoom or move. Sizes and positions are twips (one scroll-bar
// unit is 500); the zoom is 1 to 800 percent.
//
// Keys on the frame or page: Page Up/Down zoom a step (five with Shift), End
// fits, Home centres, arrows pan. A mouse button: with Ctrl a zoom step in
// (left) or out, with Alt a step of 0 about the pressed point (left) or a fit,
// with Shift a drag of the page (left on the page) or centring.
class vuPort : public QWidget
{
    Q_OBJECT

public:
    explicit vuPort(QWidget* parent = nullptr);
    ~vuPort() override;

    // Twips per screen pixel; from the screen's logical resolution unless set.
    void setScreenTwipsPerPixel(int x, int y);
    int screenTwipsPerPixelX() const { return mTwipsPerPixelX; }
    int screenTwipsPerPixelY() const { return mTwipsPerPixelY; }
    // The least width and height a resize leaves it, in twips: 500 unless
    // its container lays it out smaller on purpose.
    void setLeastSide(int twips);

    bool Enabled() const { return mEnabled; }
    void Enabled(bool value) { mEnabled = value; }
    // The control's place and size as its container sees them.
    int32_t Left1() const;
    int32_t Top() const;
    int32_t Width() const;
    int32_t Height() const;
    void Refresh() {}

    int32_t Zoom() const { return mZoom; }
    // Stores a zoom from outside: it is applied (clamped to 1 … 800) and the
    // page ends centred in the frame.
    void Zoom(int32_t value);
    int16_t Increment() const { return mIncrement; }
    void Increment(int16_t value) { mIncrement = value; }
    // The frame's appearance (0 flat, 1 3D) and border (0 none, 1 single).
    int16_t Appearance() const;
    void Appearance(int16_t value);
    int16_t BorderStyle() const;
    void BorderStyle(int16_t value);
    // The page's colour behind the recording, from the next ShowIt.
    OleColor BackColor() const { return mBackColor; }
    void BackColor(OleColor value) { mBackColor = value; }

    // Starts a page of that size: a new surface recording against the page
    // picture, and a fit at the next ShowIt. A page below 1 twip either way
    // leaves the view empty, with no surface. 1.
    int16_t InitPort(int32_t& pageHeight, int32_t& pageWidth);
    // The page's surface; null before InitPort and after MetaKill.
    vuMetaCls* PortMetaInstance() const { return mSurface.get(); }
    // Draws a control into the surface at its own place.
    int16_t Render(DrawnObject& object);
    // Shows the page: the first time after InitPort fitted, then replayed.
    void ShowIt();
    // Fits the whole page into the frame, centred.
    void ZoomFull();
    // Moves and sizes the page picture; up to 110 percent its top is 0.
    void AdjustPicture1(int32_t& left, int32_t& top, int32_t& width, int32_t& height);
    // The page's size in screen pixels at 100 percent.
    int32_t WindowWidth() const;
    int32_t WindowHeight() const;
    // The page picture's size.
    int32_t ViewPortWidth() const { return mPicture.width(); }
    int32_t ViewPortHeight() const { return mPicture.height(); }
    void Clear();
    // Drops the surface and its recording.
    void MetaKill();
    // Places the page from a scroll bar's value.
    void HScroll1_Scroll();
    void VScroll1_Scroll();

    // The zoom step for a zoom: finer at small zooms, at most 250.
    static int32_t ZoomIncrement(int32_t zoom);

    // A new control's settings, and those kept in the host's property bag
    // (only what differs from the defaults is written).
    void InitProperties();
    void ReadProperties(const QVariantMap& bag);
    void WriteProperties(QVariantMap& bag) const;

    int32_t PageWidth() const { return mPageWidth; }
    int32_t PageHeight() const { return mPageHeight; }
    // The point of the page picture that zooming keeps at the frame's centre.
    double FocusX() const { return mFocusX; }
    double FocusY() const { return mFocusY; }
    // The page picture's place in the frame and its size.
    QRect pagePicture() const { return mPicture; }
    // The frame's outer size and its inner size (without its border).
    QSize frameSize() const { return mFrame; }
    QSize frameInnerSize() const;

    PictureBox* Picture3() const { return mPicture3; }
    PictureBox* Picture1() const { return mPicture1; }
    QScrollBar* HScroll1() const { return mHScroll1; }
    QScrollBar* VScroll1() const { return mVScroll1; }

signals:
    // A mouse button (1) or a key other than Shift, Ctrl or Alt alone (2)
    // went down on the frame or the page.
    void Click(short Action);
    // A zoom was applied and the page placed.
    void ZoomChanged(int zoom);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Moves the zoom by a number of increments onto a multiple of the
    // increment, keeping the focus point at the frame's centre.
    void ZoomStep(int32_t step);
    void applyZoom(int32_t& zoom);
    void captureFocusPoint();
    void centerPic1();
    void layoutScrollBars();
    void layoutScrollBarsOnce();
    void fitFrameToControl();
    void paintFrameBackground();
    void placePicture(int left, int top);
    void applyFrameGeometry();
    void applyPictureGeometry();
    void keyDown(int keyCode, bool shift);
    void mouseDown(bool onPage, bool left, Qt::KeyboardModifiers modifiers, QPointF twips);
    void dragTo(const QPointF& globalPixels);
    void warpPointer();
    int borderTwipsX() const;
    int borderTwipsY() const;

    PictureBox* mPicture3;
    PictureBox* mPicture1;
    QScrollBar* mHScroll1;
    QScrollBar* mVScroll1;
    std::unique_ptr<vuMetaCls> mSurface;

    int mTwipsPerPixelX = 15;
    int mTwipsPerPixelY = 15;
    int mLeastSide = 500;
    int32_t mPageWidth = 500;
    int32_t mPageHeight = 500;
    int32_t mZoom = 50;
    int16_t mIncrement = 5;
    bool mEnabled = false;
    OleColor mBackColor = 0xFFFFFF;
    double mFocusX = 0;
    double mFocusY = 0;
    bool mHasSurface = false;
    bool mFitPending = false;
    bool mInZoomApply = false;
    bool mDragging = false;
    int32_t mLastResult = 0;
    QSize mFrame;    // outer size, at (0, 0)
    QRect mPicture;  // in the frame's client area
    QSize mLaidOutFor; // the control's size (pixels) the frame was laid out for
};

} // namespace vulbl
