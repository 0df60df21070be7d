// KeepPainting inside a long step: the window is painted, and nothing the
// program scheduled runs meanwhile (a timer, a DoEvents reached from a
// paint); all of it runs once the step gives control back.

#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

// A window that counts its paints and, on each, what a paint handler that
// let events through would have let run.
class PaintedWindow : public QWidget
{
public:
    int paints = 0;
    int firedDuringPaints = 0;
    const int* fired = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        const int before = *fired;
        DoEvents();
        firedDuringPaints += *fired - before;
    }
};

class KeepPaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.fired = &fired;
        window.resize(200, 100);
        window.show();
        QApplication::processEvents();
    }
    void TearDown() override { setKeepPaintingInterval(100); }

    int fired = 0;
    PaintedWindow window;
};

TEST_F(KeepPaintingTest, PaintsTheWindowWhileTimersAndDoEventsWaitForTheStepsEnd)
{
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [this] { ++fired; });
    timer.start();
    setKeepPaintingInterval(0);
    const int paintsBefore = window.paints;
    window.update();
    KeepPainting();
    EXPECT_GT(window.paints, paintsBefore);
    EXPECT_EQ(fired, 0) << "a timer ran inside the step";
    EXPECT_EQ(window.firedDuringPaints, 0);

    QApplication::processEvents();
    EXPECT_GT(fired, 0) << "the timer runs once the step is over";
}

// A call sooner than the interval after the last that painted paints
// nothing: a loop may call it at every row.
TEST_F(KeepPaintingTest, PaintsAtMostOnceAnInterval)
{
    setKeepPaintingInterval(0);
    const int before = window.paints;
    window.update();
    KeepPainting();
    const int afterFirst = window.paints;
    ASSERT_GT(afterFirst, before);
    setKeepPaintingInterval(60000);
    window.update();
    KeepPainting();
    EXPECT_EQ(window.paints, afterFirst);
}

} // namespace
} // namespace pendrel
