// The viewport: recording a page, fitting, zooming, scrolling, keys and
// mouse, at 15 twips to the screen pixel.

#include "labelctl/engine/picturebox.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/engine/vuport.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"
#include "tests/support/scriptedprompts.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace vulbl;

void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

namespace {

// Half a length, whole, a half to the even number.
int half(int twips)
{
    return int(pendrel::roundHalfEven(twips / 2.0));
}

constexpr int32_t LetterWidth = 12240;
constexpr int32_t LetterHeight = 15840;

// A viewport of 300 x 200 pixels (4500 x 3000 twips) that counts its events.
class Viewport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        port.setScreenTwipsPerPixel(pendrel::TwipsPerPixel, pendrel::TwipsPerPixel);
        port.resize(300, 200);
        QObject::connect(&port, &vuPort::Click, [this](short action) { clicks.push_back(action); });
        QObject::connect(&port, &vuPort::ZoomChanged, [this](int zoom) {
            zooms.push_back(zoom);
            placedAtZoom.push_back(port.pagePicture());
        });
    }

    void startPage(int32_t height = LetterHeight, int32_t width = LetterWidth)
    {
        ASSERT_EQ(port.InitPort(height, width), 1);
    }

    // A letter page shown at a zoom set from outside, the events forgotten.
    void showLetterAt(int zoom)
    {
        startPage();
        port.ShowIt();
        port.Zoom(zoom);
        clicks.clear();
        zooms.clear();
        placedAtZoom.clear();
    }

    void press(QWidget* widget, QPoint at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(widget, QEvent::MouseButtonPress, at, button, modifiers);
    }

    // A mouse event; a move carries the button held.
    static void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers)
    {
        const bool move = type == QEvent::MouseMove;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                         : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                          move ? Qt::NoButton : button, held, modifiers);
        QCoreApplication::sendEvent(widget, &event);
    }

    // The page twips under the centre of the frame.
    QPointF pointAtFrameCentre() const
    {
        const QSize inner = port.frameInnerSize();
        return QPointF(inner.width() / 2.0 - port.pagePicture().left(),
                       inner.height() / 2.0 - port.pagePicture().top());
    }

    vuPort port;
    std::vector<short> clicks;
    std::vector<int> zooms;
    std::vector<QRect> placedAtZoom;
};

TEST_F(Viewport, InitPortRecordsAtAWholeFactorOfThePage)
{
    struct Case
    {
        int32_t height, width;
        QSize recorded;
    };
    const Case cases[] = {
        {LetterHeight, LetterWidth, {12240, 15840}},  // factor 1
        {3240, 4320, {17280, 12960}},                 // factor 4
        {1000, 20000, {200000, 10000}},                // 10.5 from the height, to the even 10
    };
    for (const Case& c : cases) {
        startPage(c.height, c.width);
        EXPECT_EQ(port.PageWidth(), c.width);
        EXPECT_EQ(port.PageHeight(), c.height);
        EXPECT_EQ(port.pagePicture().size(), c.recorded);
        // The recording's frame is the page picture at that size.
        const QRectF frame = port.PortMetaInstance()->RecordingDC()->framePixels();
        EXPECT_NEAR(frame.width(), c.recorded.width() / 15.0, 0.5) << c.width;
        EXPECT_NEAR(frame.height(), c.recorded.height() / 15.0, 0.5) << c.height;
    }
}

TEST(ViewportZoom, IncrementsFollowTheZoom)
{
    const std::pair<int, int> table[] = {{3, 1},   {8, 1},    {15, 2},   {19, 2},  {20, 1},
                                         {21, 2},  {25, 2},   {50, 5},   {100, 5}, {101, 5},
                                         {200, 10}, {400, 50}, {800, 50}};
    for (const auto& [zoom, increment] : table)
        EXPECT_EQ(vuPort::ZoomIncrement(zoom), increment) << zoom;
}

TEST_F(Viewport, TheFirstShowFitsThePageAndLaterShowsOnlyReplay)
{
    // A frame of about 3480 x 2250 twips inside.
    port.resize(236, 152);
    startPage();
    port.ShowIt();
    EXPECT_EQ(port.Zoom(), 14);
    ASSERT_FALSE(zooms.empty());
    EXPECT_EQ(zooms.back(), 14);
    // 14 percent of a letter page, at the top of the frame, centred across.
    const QRect page = port.pagePicture();
    EXPECT_EQ(page.size(), QSize(1714, 2218));
    EXPECT_EQ(page.top(), 0);
    EXPECT_EQ(page.left(), half(port.frameSize().width() - 1714));

    zooms.clear();
    port.ShowIt();
    EXPECT_TRUE(zooms.empty());
    EXPECT_EQ(port.pagePicture(), page);

    // A page far larger than the frame still gets a zoom.
    startPage(800000, 800000);
    port.ShowIt();
    EXPECT_EQ(port.Zoom(), 1);
}

TEST_F(Viewport, AZoomFromOutsideIsClampedAndCentresThePage)
{
    startPage();
    port.ShowIt();
    port.Zoom(0);
    EXPECT_EQ(port.Zoom(), 1);
    port.Zoom(1000);
    EXPECT_EQ(port.Zoom(), 800);
    EXPECT_EQ(zooms.back(), 800);
    const QRect page = port.pagePicture();
    EXPECT_EQ(page.size(), QSize(97920, 126720));
    EXPECT_EQ(page.left(), half(port.frameSize().width() - 97920));
    EXPECT_EQ(page.top(), half(port.frameSize().height() - 126720));
}

TEST_F(Viewport, ScrollBarsAppearForALargePageAndMoveItBy500Twips)
{
    showLetterAt(100);
    ASSERT_TRUE(port.HScroll1()->isVisibleTo(&port));
    ASSERT_TRUE(port.VScroll1()->isVisibleTo(&port));
    // The frame gives room to the bars: 4500 - 4 - 255 across, 3000 - 4 - 255
    // down.
    EXPECT_EQ(port.frameSize(), QSize(4241, 2741));
    EXPECT_EQ(port.HScroll1()->maximum(), 16);  // (12240 - 4241) / 500
    EXPECT_EQ(port.VScroll1()->maximum(), 26);  // (15840 - 2741) / 500
    EXPECT_EQ(port.HScroll1()->width() * 15, 4245);  // the frame's width, on whole pixels

    port.HScroll1()->setValue(3);
    EXPECT_EQ(port.pagePicture().left(), -1500);
    port.VScroll1()->setValue(2);
    EXPECT_EQ(port.pagePicture().top(), -1000);
    EXPECT_EQ(port.pagePicture().left(), -1500);

    // A page narrower and shorter than the control hides both bars.
    port.Zoom(10);
    EXPECT_FALSE(port.HScroll1()->isVisibleTo(&port));
    EXPECT_FALSE(port.VScroll1()->isVisibleTo(&port));
    EXPECT_EQ(port.frameSize(), QSize(4496, 2996));
}

TEST_F(Viewport, ScrollBarsFollowEveryZoomAtOnce)
{
    showLetterAt(100);
    QTest::keyClick(port.Picture3(), Qt::Key_End);
    EXPECT_FALSE(port.HScroll1()->isVisibleTo(&port));
    EXPECT_FALSE(port.VScroll1()->isVisibleTo(&port));
    EXPECT_EQ(port.frameSize(), QSize(4496, 2996));
    // The fit did not depend on the bars the zoom before had.
    const int fitted = port.Zoom();
    QTest::keyClick(port.Picture3(), Qt::Key_End);
    EXPECT_EQ(port.Zoom(), fitted);

    // A step that makes the page wider than the frame shows its bars, set to
    // where the page lies.
    for (int press = 0; press < 10 && port.pagePicture().width() <= 4496; ++press)
        QTest::keyClick(port.Picture3(), Qt::Key_PageUp, Qt::ShiftModifier);
    ASSERT_GT(port.pagePicture().width(), 4496);
    EXPECT_TRUE(port.HScroll1()->isVisibleTo(&port));
    EXPECT_TRUE(port.VScroll1()->isVisibleTo(&port));
    EXPECT_EQ(port.HScroll1()->value(), qRound(std::abs(port.pagePicture().left()) / 500.0));
}

TEST_F(Viewport, TheControlIsAtLeast500TwipsEachWay)
{
    port.resize(20, 20);
    EXPECT_EQ(port.Width(), 510);  // the first whole pixel at or past 500
    EXPECT_EQ(port.Height(), 510);
}

TEST_F(Viewport, ThePageHangsFromTheTopUpTo110Percent)
{
    startPage();
    port.ShowIt();
    for (const auto& [zoom, top] : {std::pair{100, 0}, {110, 0}, {111, 900}}) {
        port.Zoom(zoom);
        int32_t left = 100, placedTop = 900, width = 1000, height = 1000;
        port.AdjustPicture1(left, placedTop, width, height);
        EXPECT_EQ(placedTop, top) << zoom;
        EXPECT_EQ(port.pagePicture(), QRect(100, top, 1000, 1000)) << zoom;
    }
}

TEST_F(Viewport, PageKeysStepTheZoomAndRaiseClick)
{
    struct Case
    {
        int start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int zoom;
    };
    const Case cases[] = {
        {100, Qt::Key_PageUp, Qt::NoModifier, 105},
        {100, Qt::Key_PageUp, Qt::ShiftModifier, 125},
        {100, Qt::Key_PageDown, Qt::NoModifier, 95},
        {100, Qt::Key_PageDown, Qt::ShiftModifier, 75},
        {14, Qt::Key_PageDown, Qt::NoModifier, 12},
        {14, Qt::Key_PageUp, Qt::NoModifier, 16},
        // Shift with Ctrl is not Shift.
        {100, Qt::Key_PageUp, Qt::ShiftModifier | Qt::ControlModifier, 105},
    };
    for (const Case& c : cases) {
        showLetterAt(c.start);
        QTest::keyClick(port.Picture3(), c.key, c.modifiers);
        EXPECT_EQ(port.Zoom(), c.zoom) << c.start << " key " << c.key;
        EXPECT_EQ(clicks, std::vector<short>{2});
        // The zoom was announced once the page was placed at its new size.
        ASSERT_EQ(zooms, std::vector<int>{c.zoom});
        EXPECT_EQ(placedAtZoom[0].width(), qRound(c.zoom * 0.01 * LetterWidth));
    }
}

TEST_F(Viewport, EndFitsAndHomeCentres)
{
    showLetterAt(200);
    QTest::keyClick(port.Picture1(), Qt::Key_End);
    const int fitted = port.Zoom();
    EXPECT_LT(fitted, 30);

    port.Zoom(150);
    port.HScroll1()->setValue(0);
    QTest::keyClick(port.Picture3(), Qt::Key_Home);
    EXPECT_EQ(port.Zoom(), 150);
    EXPECT_EQ(port.pagePicture().left(), half(port.frameSize().width() - 18360));
    EXPECT_EQ(clicks, (std::vector<short>{2, 2}));
}

TEST_F(Viewport, ArrowsPanByFiveTwipsOrTwentyWithShift)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint moved;
    };
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, {-5, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {20, 0}},
        {Qt::Key_Up, Qt::NoModifier, {0, -5}},
        {Qt::Key_Down, Qt::ShiftModifier, {0, 20}},
    };
    for (const Case& c : cases) {
        showLetterAt(150);
        const QPoint before = port.pagePicture().topLeft();
        QTest::keyClick(port.Picture3(), c.key, c.modifiers);
        EXPECT_EQ(port.pagePicture().topLeft() - before, c.moved) << c.key;
        EXPECT_EQ(port.Zoom(), 150);
    }
}

TEST_F(Viewport, AModifierAloneRaisesNoClickAndOtherKeysOnlyAClick)
{
    showLetterAt(100);
    const QRect page = port.pagePicture();
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
        QTest::keyPress(port.Picture3(), key);
    EXPECT_TRUE(clicks.empty());
    QTest::keyClick(port.Picture1(), Qt::Key_A);
    EXPECT_EQ(clicks, std::vector<short>{2});
    EXPECT_EQ(port.pagePicture(), page);
    EXPECT_EQ(port.Zoom(), 100);
}

TEST_F(Viewport, ClicksWithModifiers)
{
    struct Case
    {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        int zoom;  // 0: the fitted zoom
        bool moved;
    };
    const Case cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 100, false},
        {Qt::LeftButton, Qt::ControlModifier, 105, true},
        {Qt::RightButton, Qt::ControlModifier, 95, true},
        {Qt::RightButton, Qt::AltModifier, 0, true},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, 100, false},
    };
    for (const Case& c : cases) {
        showLetterAt(100);
        port.HScroll1()->setValue(2);
        const QRect page = port.pagePicture();
        press(port.Picture1()->client(), QPoint(40, 30), c.button, c.modifiers);
        EXPECT_EQ(clicks, std::vector<short>{1});
        if (c.zoom)
            EXPECT_EQ(port.Zoom(), c.zoom) << c.modifiers.toInt();
        else
            EXPECT_LT(port.Zoom(), 50);
        EXPECT_EQ(port.pagePicture() != page, c.moved) << c.modifiers.toInt();
    }
}

TEST_F(Viewport, ACtrlClickKeepsThePointAtTheFrameCentre)
{
    showLetterAt(150);
    port.HScroll1()->setValue(4);
    port.VScroll1()->setValue(3);
    const QPointF before = pointAtFrameCentre();
    press(port.Picture3()->client(), QPoint(5, 5), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(port.Zoom(), 160);
    const QPointF after = pointAtFrameCentre();
    EXPECT_NEAR(after.x(), before.x() * 160 / 150, 1.0);
    EXPECT_NEAR(after.y(), before.y() * 160 / 150, 1.0);
}

TEST_F(Viewport, AnAltClickBringsThePressedPointToTheFrameCentre)
{
    showLetterAt(150);
    const QPoint pressed(30, 40);  // pixels of the page picture
    press(port.Picture1()->client(), pressed, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(port.Zoom(), 150);
    const QPointF centre = pointAtFrameCentre();
    EXPECT_NEAR(centre.x(), pressed.x() * 15, 1.0);
    EXPECT_NEAR(centre.y(), pressed.y() * 15, 1.0);
}

TEST_F(Viewport, ShiftDragsThePageWithThePointer)
{
    showLetterAt(150);
    // On whole pixels, so that the pointer's pixels carry the page exactly.
    port.HScroll1()->setValue(3);
    port.VScroll1()->setValue(3);
    QWidget* page = port.Picture1()->client();
    const QPoint start = port.pagePicture().topLeft();
    press(page, QPoint(10, 10), Qt::LeftButton, Qt::ShiftModifier);
    send(page, QEvent::MouseMove, QPoint(25, 20), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(port.pagePicture().topLeft() - start, QPoint(225, 150));
    // Released 6 and 2 pixels further on (of the page where it now is), the
    // page stays where it was dropped.
    send(page, QEvent::MouseButtonRelease, QPoint(16, 12), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(port.pagePicture().topLeft() - start, QPoint(315, 180));
    EXPECT_EQ(clicks, std::vector<short>{1});

    // Shift with the left button on the frame does nothing but click.
    const QRect placed = port.pagePicture();
    press(port.Picture3()->client(), QPoint(3, 3), Qt::LeftButton, Qt::ShiftModifier);
    send(port.Picture3()->client(), QEvent::MouseMove, QPoint(40, 40), Qt::LeftButton,
         Qt::ShiftModifier);
    EXPECT_EQ(port.pagePicture(), placed);
}

TEST_F(Viewport, APageWithoutSizeLeavesTheViewEmpty)
{
    showLetterAt(100);
    for (const auto& [height, width] : {std::pair{0, LetterWidth}, {LetterHeight, 0}, {-5, -5}}) {
        int32_t h = height, w = width;
        EXPECT_EQ(port.InitPort(h, w), 1);
        EXPECT_EQ(port.PortMetaInstance(), nullptr);
        port.ShowIt();
        port.ZoomFull();
        EXPECT_EQ(port.pagePicture().size(), QSize(0, 0));
        EXPECT_EQ(port.Zoom(), 100);
    }
    // A real page afterwards is shown again.
    startPage();
    port.ShowIt();
    EXPECT_GT(port.pagePicture().width(), 0);
}

TEST_F(Viewport, SizesInScreenPixels)
{
    startPage();
    EXPECT_EQ(port.WindowWidth(), 816);
    EXPECT_EQ(port.WindowHeight(), 1056);
    port.ShowIt();
    port.Zoom(50);
    EXPECT_EQ(port.ViewPortWidth(), 6120);
    EXPECT_EQ(port.ViewPortHeight(), 7920);
}

TEST_F(Viewport, KeepsOnlyChangedSettingsInThePropertyBag)
{
    QVariantMap bag;
    port.WriteProperties(bag);
    EXPECT_TRUE(bag.isEmpty());

    port.Zoom(75);
    port.Enabled(true);
    port.BorderStyle(0);
    port.BackColor(0x00FFFF);
    port.WriteProperties(bag);
    EXPECT_EQ(bag.size(), 4);

    vuPort loaded;
    loaded.setScreenTwipsPerPixel(pendrel::TwipsPerPixel, pendrel::TwipsPerPixel);
    loaded.resize(300, 200);
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Zoom(), 75);
    EXPECT_TRUE(loaded.Enabled());
    EXPECT_EQ(loaded.BorderStyle(), 0);
    EXPECT_EQ(loaded.Appearance(), 1);
    EXPECT_EQ(loaded.BackColor(), 0x00FFFFu);
    EXPECT_EQ(loaded.Increment(), 5);
    // The page takes the control's size as seen at that zoom.
    EXPECT_EQ(loaded.PageWidth(), 4800);
}

// A letter page with a border, a black square in its top middle, a dashed
// rule and an address, shown at 75 percent; with PENDREL_WINDOW_SHOTS naming
// a folder the picture is kept there to be looked at.
TEST_F(Viewport, ShowsARecordedPageOnScreenAt75PercentWithScrollBars)
{
    port.resize(400, 300);
    startPage();
    vuMetaCls& surface = *port.PortMetaInstance();
    surface.BorderStyle(moSolid);
    surface.BorderWidth(1);
    surface.BorderColor(0x000000);
    surface.DrawRect(0, 0, LetterWidth - 15, LetterHeight - 15);
    surface.FillColor(0x000000);
    surface.DrawRect(5400, 1440, 1440, 1440, true);
    surface.BorderStyle(moDash);
    surface.BorderColor(0x0000FF);
    surface.DrawLine(720, 3600, 11520, 3600);
    surface.FontName(QStringLiteral("Arial"));
    surface.FontSize(14);
    const char* lines[] = {"Ann Smith", "12 Oak Street", "Springfield, IL 62704"};
    for (int i = 0; i < 3; ++i)
        surface.DrawText(QString::fromLatin1(lines[i]), 4320, 4320 + i * 400, 999999, 999999,
                         0x800000);
    port.ShowIt();
    port.Zoom(75);
    port.show();
    QCoreApplication::processEvents();
    const QImage shot = port.grab().toImage();
    const QString folder = qEnvironmentVariable("PENDREL_WINDOW_SHOTS");
    if (!folder.isEmpty())
        shot.save(folder + QStringLiteral("/vuPort-75.png"));

    ASSERT_EQ(shot.size(), QSize(400, 300));
    EXPECT_TRUE(port.HScroll1()->isVisible());
    EXPECT_TRUE(port.VScroll1()->isVisible());
    // The page's top left corner in the picture: the frame's 2-pixel border,
    // then the page picture's place in the frame.
    const QPoint page = QPoint(2, 2) + port.Picture1()->pos();
    EXPECT_EQ(port.pagePicture().top(), 0);
    auto at = [&](int pageTwipsX, int pageTwipsY) {
        // 75 percent of the page's twips, in pixels.
        return shot.pixel(page + QPoint(pageTwipsX * 75 / 100 / 15, pageTwipsY * 75 / 100 / 15));
    };
    EXPECT_EQ(at(6120, 2160), qRgb(0, 0, 0));        // inside the square
    EXPECT_EQ(at(6120, 3000), qRgb(255, 255, 255));  // paper below the square
    EXPECT_EQ(at(7200, 2160), qRgb(255, 255, 255));  // paper beside the square
    // The address is written somewhere in its first line's cell.
    int inked = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 12; ++y)
            inked += shot.pixel(page + QPoint(4320 * 75 / 1500 + x, 4320 * 75 / 1500 + y)) !=
                     qRgb(255, 255, 255);
    EXPECT_GT(inked, 20);
}

} // namespace
