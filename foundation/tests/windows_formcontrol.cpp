// Recording a window's control layout and rescaling it to the window's size.

#include "foundation/windows/formcontrol.h"
#include "foundation/windows/windowmetrics.h"
#include "platform/forms/form.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/printers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

class FormControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ControlLayout.clear();
        LayoutBaseHeight = LayoutBaseWidth = 0;
        HeightRatio = WidthRatio = 0;

        window.resize(800, 600);  // 12000 x 9000 twips
        name = new QLineEdit(&window);
        name->setObjectName(QStringLiteral("txtName"));
        name->setGeometry(20, 40, 200, 30);
        QFont times(QStringLiteral("Times"), 10);
        times.setBold(true);
        name->setFont(times);
        setTabIndex(name, 0);

        kind = new QComboBox(&window);
        kind->setObjectName(QStringLiteral("cmbKind"));
        kind->setGeometry(300, 100, 160, 24);
        kind->setFont(QFont(QStringLiteral("Times"), 12));
        setTabIndex(kind, 1);

        caption = new QLabel(QStringLiteral("Name"), &window);  // no tab index: not a control
        caption->setGeometry(20, 10, 100, 20);
        caption->setFont(times);
    }

    QWidget window;
    QLineEdit* name = nullptr;
    QComboBox* kind = nullptr;
    QLabel* caption = nullptr;
};

TEST_F(FormControl, RecordsPlacesInTwips)
{
    SaveControlLayout(&window);
    ASSERT_EQ(ControlLayout.size(), 2);
    const ControlLayoutEntry& first = ControlLayout[0];
    EXPECT_EQ(first.TabIndex, 0);
    EXPECT_EQ(first.Name, QStringLiteral("txtName"));
    EXPECT_EQ(QRect(first.Left, first.Top, first.Width, first.Height), QRect(300, 600, 3000, 450));
    EXPECT_FLOAT_EQ(first.FontSize, 10.0f);
    EXPECT_EQ(ControlLayout[1].Name, QStringLiteral("cmbKind"));
    EXPECT_EQ(LayoutBaseWidth, 12000);
    EXPECT_EQ(LayoutBaseHeight, 9000);
}

TEST_F(FormControl, HalfTheHeightHalvesTopsHeightsAndFonts)
{
    SaveControlLayout(&window);
    window.resize(800, 300);
    ResizeControls(&window);

    EXPECT_DOUBLE_EQ(HeightRatio, 0.5);
    EXPECT_DOUBLE_EQ(WidthRatio, 1.0);
    EXPECT_EQ(name->geometry(), QRect(20, 20, 200, 15));
    EXPECT_EQ(name->font().family(), QStringLiteral("Arial"));
    EXPECT_FALSE(name->font().bold());
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), 5.0);

    // The combo box moves and widens but takes the height of its new font.
    EXPECT_EQ(kind->geometry().topLeft(), QPoint(300, 50));
    EXPECT_EQ(kind->width(), 160);
    EXPECT_DOUBLE_EQ(kind->font().pointSizeF(), 6.0);
    EXPECT_EQ(kind->height(), kind->sizeHint().height());

    // What is no control stays as it was.
    EXPECT_EQ(caption->geometry(), QRect(20, 10, 100, 20));
    EXPECT_TRUE(caption->font().bold());
}

TEST_F(FormControl, RescalesFromTheRecordedLayoutEachTime)
{
    SaveControlLayout(&window);
    window.resize(1200, 300);
    ResizeForm(&window);
    window.resize(400, 1200);
    ResizeForm(&window);
    EXPECT_DOUBLE_EQ(WidthRatio, 0.5);
    EXPECT_DOUBLE_EQ(HeightRatio, 2.0);
    EXPECT_EQ(name->geometry(), QRect(10, 80, 100, 60));
    // Text follows the smaller ratio, so that it stays inside its control.
    EXPECT_DOUBLE_EQ(name->font().pointSizeF(), 5.0);
}

// Controls are found by tab index alone: two that share one (in different
// frames) both take each entry recorded under it, the last one last.
TEST_F(FormControl, ControlsSharingATabIndexTakeItsEntriesInOrder)
{
    auto* other = new QLineEdit(&window);
    other->setObjectName(QStringLiteral("txtOther"));
    other->setGeometry(20, 200, 100, 30);
    setTabIndex(other, 0);
    SaveControlLayout(&window);
    ASSERT_EQ(ControlLayout.size(), 3);
    window.resize(400, 300);
    ResizeControls(&window);
    EXPECT_EQ(name->geometry(), QRect(10, 100, 50, 15));
    EXPECT_EQ(other->geometry(), QRect(10, 100, 50, 15));
    EXPECT_EQ(kind->geometry().topLeft(), QPoint(150, 50));
}

TEST_F(FormControl, NothingHappensWithoutLayoutOrWhenMinimized)
{
    const QRect before = name->geometry();
    ResizeControls(&window);  // nothing recorded yet
    EXPECT_EQ(name->geometry(), before);
    EXPECT_EQ(name->font().family(), QStringLiteral("Times"));
    EXPECT_EQ(HeightRatio, 0.0);

    window.setWindowState(Qt::WindowMinimized);
    SaveControlLayout(&window);  // a minimized window records nothing
    EXPECT_TRUE(ControlLayout.isEmpty());
    EXPECT_EQ(LayoutBaseHeight, 0);

    window.setWindowState(Qt::WindowNoState);
    SaveControlLayout(&window);
    window.resize(800, 300);
    window.setWindowState(Qt::WindowMinimized);
    ResizeControls(&window);
    EXPECT_EQ(name->geometry(), before);
}

TEST(FormControlPlacement, ScalesAcrossByWidthDownByHeightAndTextByTheSmaller)
{
    ControlLayoutEntry entry;
    entry.Left = 1000;
    entry.Top = 2000;
    entry.Width = 3000;
    entry.Height = 400;
    entry.FontSize = 8.25f;
    const ControlPlacement place = rescaledPlacement(entry, 1.5, 0.75);
    EXPECT_DOUBLE_EQ(place.left, 750);
    EXPECT_DOUBLE_EQ(place.width, 2250);
    EXPECT_DOUBLE_EQ(place.top, 3000);
    EXPECT_DOUBLE_EQ(place.height, 600);
    EXPECT_DOUBLE_EQ(place.fontSize, 6.1875);
    EXPECT_DOUBLE_EQ(rescaledPlacement(entry, 0.5, 2.0).fontSize, 4.125);
}

// A control where the designer put it, at its place in the tab order.
template <class Control>
Control* placed(Control* control, const QRect& at, int tabIndex)
{
    control->setGeometry(at);
    setTabIndex(control, tabIndex);
    return control;
}

// A frame's caption and line keep their height while the window shrinks;
// what the frame holds must still stay below the caption and above the
// bottom line, rows in order and apart, at every height down to a third.
TEST(FormControlFrames, ControlsStayInsideTheirFrameAtEverySize)
{
    ControlLayout.clear();
    QWidget window;
    window.resize(540, 360);
    auto* frame =
        placed(new QGroupBox(QStringLiteral("Individuals"), &window), {8, 8, 520, 340}, 0);
    // Rows as a designer places them at full size: the first just below the
    // caption, the buttons just above the bottom line.
    QList<QWidget*> rows;
    for (int row = 0; row < 8; ++row) {
        placed(new QLabel(QStringLiteral("Name:"), frame), {8, 24 + row * 36, 60, 17},
               1 + row * 2);
        auto* box = placed(new QLineEdit(frame), {72, 22 + row * 36, 300, 21}, 2 + row * 2);
        box->setObjectName(QStringLiteral("box%1").arg(row));
        rows.append(box);
    }
    rows.append(placed(new QPushButton(QStringLiteral("OK"), frame), {400, 310, 100, 25}, 20));
    placed(new QComboBox(frame), {400, 22, 100, 22}, 21);
    window.show();
    SaveControlLayout(&window);
    const QRect designed = rows.first()->geometry();

    for (const double ratio : {1.0, 0.8, 0.66, 0.5, 0.4, 0.34}) {
        SCOPED_TRACE(ratio);
        window.resize(qRound(540 * ratio), qRound(360 * ratio));
        ResizeControls(&window);
        EXPECT_EQ(test::layoutFaults(&window).join(u'\n').toStdString(), "");
        for (qsizetype row = 1; row < rows.size(); ++row)
            EXPECT_GT(rows[row]->y(), rows[row - 1]->geometry().bottom()) << row;
    }
    // Where the design fits, nothing moves.
    window.resize(540, 360);
    ResizeControls(&window);
    EXPECT_EQ(rows.first()->geometry(), designed);
}

// A combo box keeps the height its font gives it, more than its row has in a
// small window: it reaches no further than the row below it, where it would
// cover the box and hold back the caption that widens beside it.
TEST(FormControlFrames, ACombosHeightStopsAtTheRowBelow)
{
    ControlLayout.clear();
    QWidget window;
    window.resize(420, 160);
    auto* frame =
        placed(new QGroupBox(QStringLiteral("Household"), &window), {4, 4, 412, 152}, 0);
    placed(new QLabel(QStringLiteral("Type:"), frame), {8, 26, 70, 17}, 1);
    auto* type = placed(new QComboBox(frame), {80, 24, 200, 22}, 2);
    type->addItem(QStringLiteral("No Types Assigned"));
    auto* caption = placed(new QLabel(QStringLiteral("Address:"), frame), {8, 52, 70, 17}, 3);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* address = placed(new QLineEdit(frame), {80, 50, 320, 21}, 4);
    placed(new QLineEdit(frame), {80, 76, 320, 21}, 5);
    window.show();
    SaveControlLayout(&window);

    for (const double ratio : {1.0, 0.8, 0.7, 0.6}) {
        SCOPED_TRACE(ratio);
        window.resize(qRound(420 * ratio), qRound(160 * ratio));
        ResizeControls(&window);
        EXPECT_LT(type->geometry().bottom(), address->y());
        EXPECT_EQ(test::layoutFaults(&window).join(u'\n').toStdString(), "");
    }
}

// A caption short of room in a rescaled window takes a smaller font: the
// window keeps the size it was given, which the next rescaling starts from.
TEST(FormControlFrames, ACaptionShortOfRoomLeavesTheWindowItsSize)
{
    ControlLayout.clear();
    QWidget window;
    window.resize(400, 60);
    // The caption a little narrower than its text, the box beside it up to
    // the margin kept at the window's edge: no room to spare.
    auto* caption = new QLabel(QStringLiteral("Important Date:"), &window);
    caption->setFont(QFont(QStringLiteral("Arial"), 9));   // the rescaling's family
    placed(caption, {8, 20, caption->sizeHint().width() - 6, 17}, 0);
    const int boxLeft = caption->geometry().right() + 1;
    placed(new QLineEdit(&window), {boxLeft, 18, 392 - boxLeft, 21}, 1);
    window.show();
    SaveControlLayout(&window);

    // Twice at each width: the second rescaling starts from the first.
    for (const int width : {400, 400, 340, 340, 300}) {
        SCOPED_TRACE(width);
        window.resize(width, 60);
        ResizeControls(&window);
        EXPECT_EQ(window.size(), QSize(width, 60));
        EXPECT_EQ(test::layoutFaults(&window).join(u'\n').toStdString(), "");
    }
}

// A control parked wholly outside its frame is not meant to be seen and is
// left where the rescaling puts it.
TEST(FormControlFrames, AControlParkedOutsideItsFrameStaysThere)
{
    ControlLayout.clear();
    QWidget window;
    window.resize(400, 300);
    auto* frame =
        placed(new QGroupBox(QStringLiteral("Household"), &window), {0, 0, 400, 300}, 0);
    placed(new QLineEdit(frame), {10, 20, 200, 21}, 1);
    auto* parked = placed(new QLineEdit(frame), {10, 1000, 200, 21}, 2);
    window.show();
    SaveControlLayout(&window);
    window.resize(400, 150);
    ResizeControls(&window);
    EXPECT_EQ(parked->geometry(), QRect(10, 500, 200, 10));
}

} // namespace
} // namespace pendrel

namespace pendrel {
namespace {

// A window records its layout before it is first shown and is put at its
// stored size while still hidden; its inner area must have the window's
// size each time, or the rescaling starts from the size before.
TEST(FormControlHiddenWindow, InnerSizeOfAWindowNotYetShown)
{
    Form window(QStringLiteral("frmHidden"));
    window.setCentralWidget(new QWidget);
    for (const QSize size : {QSize(783, 531), QSize(600, 500), QSize(900, 700)}) {
        window.resize(size);
        ASSERT_FALSE(window.isVisible());
        EXPECT_EQ(scaleSizeTwips(&window), size * 15);
    }
}

} // namespace
} // namespace pendrel
