// The piece layout editor's window, headless: fitting the window to the
// piece, the opening pass, selecting, dragging and resizing with the mouse,
// the position boxes and spin bars, in-place text, the Format and Display
// menus, and what OK and Cancel leave in the records.

#include "labelctl/control/stockservices.h"
#include "labelctl/editor/layouteditform.h"
#include "labelctl/editor/layouteditor.h"
#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "tests/support/printers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vulbl;
using namespace vulbl::editor;
using namespace Qt::StringLiterals;

namespace {

struct Records
{
    std::array<ItemRef, 7> items;
    BarCodeRef barCode = std::make_shared<vuBarCodeCls>();

    Records()
    {
        for (int i = 0; i < 7; ++i) {
            auto item = std::make_shared<vuItemCls>();
            item->setLeft1(0.25f);
            item->setTop(0.1f + 0.05f * float(i));
            item->setWidth(1.0f);
            item->setHeight(0.4f);
            item->setVisible(i < 2);
            item->setTextControl(u"<<Item%1>>"_s.arg(i + 1));
            item->setFontColor(255 * i);
            item->setAlignVertical(vbBottom);
            item->setAlignHorizontal(vbCenter);
            item->Font()->setName(u"Arial"_s);
            item->Font()->setSize(14.25);
            items[size_t(i)] = item;
        }
        barCode->setLeft1(0.3f);
        barCode->setTop(0.6f);
        barCode->setWidth(1.2f);
        barCode->setHeight(0.125f);
        barCode->setVisible(true);
        barCode->setValue(u"12345"_s);
    }
    _vuItemCls& item(int i) { return *items[size_t(i - 1)]; }
};

double twips(int pixels)
{
    return pixels * 15.0;
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at,
               Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A form loaded from the records and shown, so that it has activated.
class OpenEditor
{
public:
    OpenEditor(Records& records, float width, float height, float scale = 1)
    {
        form.EditorScale = scale;
        LoadEditorFromRecords(form, width, height, records.items, records.barCode);
        form.show();
        QApplication::processEvents();
    }
    PieceLayoutEditForm form;
};

TEST(LayoutEditorWindow, FitsItselfToThePiece)
{
    struct Case
    {
        float width, height;
        int innerWidth, pieceLeft;
    };
    // Narrower than the panels: centred in 5790; wider: the piece's width.
    const Case cases[] = {{2, 1, 5790, 1455}, {5, 1.5f, 7200, 0}};
    for (const Case& c : cases) {
        Records records;
        OpenEditor editor(records, c.width, c.height);
        const PieceLayoutEditForm& form = editor.form;
        EXPECT_EQ(twips(form.client->width()), c.innerWidth);
        EXPECT_EQ(twips(form.client->height()), c.height * 1440 + 975 + 240);
        EXPECT_EQ(twips(form.piece_frame->x()), c.pieceLeft);
        EXPECT_EQ(twips(form.piece_frame->y()), 120);
        EXPECT_EQ(twips(form.piece_frame->width()), c.width * 1440);
        EXPECT_EQ(twips(form.position_frame->y()), c.height * 1440 + 120);
        EXPECT_EQ(twips(form.button_frame->x()), c.innerWidth - 2535);
    }
}

TEST(LayoutEditorWindow, OpeningCentresTheWindowAndBringsEveryBoxInside)
{
    Records records;
    records.item(2).setWidth(5);  // larger than the 2 x 1 piece
    records.item(2).setHeight(3);
    records.item(4).setLeft1(1.5f);  // only partly outside; hidden as well
    records.item(6).setHeight(0.1f);  // raised to 288 twips
    PieceLayoutEditForm form;
    LoadEditorFromRecords(form, 2, 1, records.items, records.barCode);
    form.move(-1, -1);
    form.show();
    QApplication::processEvents();

    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry())) << form.frameGeometry().x();
    EXPECT_EQ(form.item[2]->geometryTwips(), (BoxGeometry{0, 0, 2880, 1440}));
    EXPECT_FLOAT_EQ(form.item[4]->geometryTwips().left, 1440);
    EXPECT_FLOAT_EQ(form.item[4]->geometryTwips().width, 1440);
    EXPECT_FLOAT_EQ(form.item[6]->geometryTwips().height, InchesToTwips(0.2f, 1));
    // Box 1 is selected: its name, its geometry and its handles.
    EXPECT_FALSE(form.Loading);
    EXPECT_EQ(form.SelectedItem, 1);
    EXPECT_EQ(form.item_lbl->text(), u"Address"_s);
    EXPECT_EQ(form.top_txt->text(), u"0.1"_s);
    EXPECT_EQ(form.width_txt->text(), u"1."_s);
    EXPECT_TRUE(form.dot[8]->isVisible());
    EXPECT_TRUE(form.ok_btn->hasFocus() || !QApplication::focusWidget());
    EXPECT_TRUE(form.format_justify_mnu[2]->isChecked());
    EXPECT_TRUE(form.format_alignment_mnu[2]->isChecked());
    EXPECT_EQ(form.item[3]->caption(), u"Image"_s);
}

TEST(LayoutEditorWindow, HiddenAddressLeavesNothingSelectedAtOpening)
{
    Records records;
    records.item(1).setVisible(false);
    OpenEditor editor(records, 2, 1);
    EXPECT_FALSE(editor.form.dot[1]->isVisible());
    // The position boxes show the bar code's values.
    EXPECT_EQ(editor.form.width_txt->text(), u"1.2"_s);
    EXPECT_EQ(editor.form.top_txt->text(), u"0.6"_s);
}

TEST(LayoutEditorWindow, DragAndResizeWithTheMouse)
{
    Records records;
    OpenEditor editor(records, 4, 2);
    PieceLayoutEditForm& form = editor.form;
    ItemBox* box = form.item[2];
    const BoxGeometry before = box->geometryTwips();  // 360, 216, 1440, 576

    // Drag 20 x 10 pixels right and down.
    sendMouse(box, QEvent::MouseButtonPress, {10, 10});
    EXPECT_EQ(form.item_lbl->text(), u"Return Address"_s);
    EXPECT_FALSE(form.dot[1]->isVisible());
    sendMouse(box, QEvent::MouseMove, {30, 20});
    sendMouse(box, QEvent::MouseButtonRelease, {30, 20});
    // The click at the end of the drag shows the geometry, which snaps the
    // box to hundredths of an inch.
    EXPECT_EQ(form.SelectedItem, 2);
    EXPECT_EQ(form.left_txt->text(), TwipsToInchesText(before.left + 300, 1));
    EXPECT_EQ(form.top_txt->text(), TwipsToInchesText(before.top + 150, 1));
    EXPECT_FLOAT_EQ(box->geometryTwips().left, InchesToTwips(0.46f, 1));
    EXPECT_FLOAT_EQ(box->geometryTwips().top, InchesToTwips(0.25f, 1));
    EXPECT_TRUE(form.dot[8]->isVisible());

    // Far towards the top-left corner: 50 twips inside. The release far
    // outside the box still selects it and shows where it went, which
    // snaps it to hundredths of an inch.
    form.lbl_Click(1);
    sendMouse(box, QEvent::MouseButtonPress, {0, 0});
    sendMouse(box, QEvent::MouseMove, {-500, -500});
    EXPECT_EQ(box->geometryTwips().left, 50);
    EXPECT_EQ(box->geometryTwips().top, 50);
    sendMouse(box, QEvent::MouseButtonRelease, {-500, -500});
    EXPECT_EQ(form.SelectedItem, 2);
    EXPECT_EQ(form.left_txt->text(), u"0.03"_s);
    EXPECT_EQ(form.top_txt->text(), u"0.03"_s);
    EXPECT_EQ(form.width_txt->text(), u"1."_s);
    EXPECT_TRUE(form.dot[8]->isVisible());
    EXPECT_FLOAT_EQ(box->geometryTwips().left, InchesToTwips(0.03f, 1));

    // Handle 8 two pixels right and down grows the box by 30 twips each way
    // (after the release snaps it to hundredths of an inch).
    const BoxGeometry placed = box->geometryTwips();
    Handle* corner = form.dot[8];
    EXPECT_EQ(corner->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(form.dot[3]->cursor().shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(form.dot[2]->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(form.dot[4]->cursor().shape(), Qt::SizeHorCursor);
    sendMouse(corner, QEvent::MouseButtonPress, {0, 0});
    sendMouse(corner, QEvent::MouseMove, {2, 2});
    sendMouse(corner, QEvent::MouseButtonRelease, {2, 2});
    EXPECT_EQ(form.width_txt->text(), TwipsToInchesText(placed.width + 30, 1));
    EXPECT_EQ(form.height_txt->text(), TwipsToInchesText(placed.height + 30, 1));
    EXPECT_FLOAT_EQ(box->geometryTwips().width,
                    InchesToTwips(float(ReadInches(form.width_txt->text())), 1));

    // Handle 6 rewrites height, left and width, never top.
    form.top_txt->setText(u"junk"_s);
    sendMouse(form.dot[6], QEvent::MouseButtonPress, {0, 0});
    sendMouse(form.dot[6], QEvent::MouseMove, {3, 3});
    sendMouse(form.dot[6], QEvent::MouseButtonRelease, {3, 3});
    EXPECT_EQ(form.top_txt->text(), u"junk"_s);
    EXPECT_EQ(form.left_txt->text(), TwipsToInchesText(box->geometryTwips().left, 1));
}

// A box dragged along an edge it stands nearer than a drag would take it,
// or that it is too large to keep the room from, keeps its place across:
// the position box of that side shows what it showed before. So does a box
// filling the label's height that the pointer leaves a pixel above or below
// where it took it.
TEST(LayoutEditorWindow, ADragAlongAnEdgeLeavesThePlaceAcrossIt)
{
    struct Case
    {
        const char* what;
        float left, top, width, height;
        QPoint by;  // pixels
    };
    const Case cases[] = {
        {"sideways, filling the label's height", 0.25f, 0.01f, 0.59f, 0.99f, {20, 0}},
        {"sideways, near the top", 0.25f, 0.01f, 0.59f, 0.5f, {20, 0}},
        {"down, near the left edge", 0.01f, 0.1f, 1.0f, 0.5f, {0, 10}},
        {"down, filling the label's width", 0.01f, 0.1f, 2.6f, 0.5f, {0, 10}},
        {"sideways and a pixel down, filling the label's height", 0.25f, 0.01f, 0.59f, 0.99f,
         {20, 1}},
        {"sideways and a pixel up, filling the label's height", 0.25f, 0.01f, 0.59f, 0.99f,
         {20, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records records;
        records.item(1).setLeft1(c.left);
        records.item(1).setTop(c.top);
        records.item(1).setWidth(c.width);
        records.item(1).setHeight(c.height);
        OpenEditor editor(records, 2.625f, 1);
        PieceLayoutEditForm& form = editor.form;
        ItemBox* box = form.item[1];
        const QString top = form.top_txt->text();
        const QString left = form.left_txt->text();
        sendMouse(box, QEvent::MouseButtonPress, {5, 5});
        sendMouse(box, QEvent::MouseMove, QPoint(5, 5) + c.by);
        sendMouse(box, QEvent::MouseButtonRelease, QPoint(5, 5) + c.by);
        if (c.by.y() == 0 || c.height == 0.99f) {
            EXPECT_EQ(form.top_txt->text(), top);
            EXPECT_EQ(top, u"0.01"_s);
            EXPECT_NE(form.left_txt->text(), left);
        } else {
            EXPECT_EQ(form.left_txt->text(), left);
            EXPECT_NE(form.top_txt->text(), top);
        }
    }
}

TEST(LayoutEditorWindow, PositionBoxesFilterClampAndReformat)
{
    Records records;
    records.item(1).setWidth(2);
    OpenEditor editor(records, 4, 2);
    PieceLayoutEditForm& form = editor.form;
    ItemBox* box = form.item[1];

    // Typed 3 moves the box at once; the key release clamps to the room 2.
    form.left_txt->setFocus();
    form.left_txt->clear();
    QTest::keyClicks(form.left_txt, u"3"_s);
    EXPECT_EQ(form.left_txt->text(), u"2."_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().left, 2880);

    // A letter, a minus sign and a comma beep and change nothing.
    const int beeps = form.beeps;
    QTest::keyClicks(form.left_txt, u"a-,"_s);
    EXPECT_EQ(form.left_txt->text(), u"2."_s);
    EXPECT_EQ(form.beeps, beeps + 3);

    form.top_txt->clear();
    QTest::keyClicks(form.top_txt, u"1.567"_s);
    EXPECT_EQ(form.top_txt->text(), u"1.57"_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().top, InchesToTwips(1.57f, 1));

    // A second decimal point beeps and is not taken (the digit after it
    // joins the fraction, rounded as any third decimal); one that replaces
    // the selected point is taken.
    form.width_txt->clear();
    const int before = form.beeps;
    QTest::keyClicks(form.width_txt, u"0.75.5"_s);
    EXPECT_EQ(form.beeps, before + 1);
    EXPECT_EQ(form.width_txt->text(), u"0.76"_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().width, InchesToTwips(0.76f, 1));
    form.width_txt->setSelection(1, 1);
    QTest::keyClicks(form.width_txt, u"."_s);
    EXPECT_EQ(form.width_txt->text(), u"0.76"_s);
    EXPECT_EQ(form.beeps, before + 1);

    // Typing a whole number then its fraction: neither the point nor a zero
    // after it is taken away on the way.
    form.width_txt->clear();
    QTest::keyClicks(form.width_txt, u"1.05"_s);
    EXPECT_EQ(form.width_txt->text(), u"1.05"_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().width, InchesToTwips(1.05f, 1));

    // A height reaching past the bottom moves the box up.
    form.height_txt->clear();
    QTest::keyClicks(form.height_txt, u"1"_s);
    EXPECT_EQ(form.height_txt->text(), u"1."_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().top, 1440);
    EXPECT_EQ(form.top_txt->text(), u"1."_s);
}

// A whole number typed into any of the four position boxes shows with its
// point as soon as its key is released, as every number the boxes show does;
// the digits and the point typed after it still make the number meant, and
// a backspace takes a digit, not the point.
TEST(LayoutEditorWindow, EveryPositionBoxShowsATypedWholeNumberWithItsPoint)
{
    struct Case
    {
        const char* box;
        const char* typed;
        const char* shown;
        float inches;  // what the box's side or place becomes
    };
    const Case cases[] = {
        {"width", "2", "2.", 2},       {"height", "1", "1.", 1},     {"top", "1", "1.", 1},
        {"left", "1", "1.", 1},        {"width", "11", "11.", 11},   {"left", "10", "10.", 10},
        {"width", "2.5", "2.5", 2.5f}, {"height", "0.05", "0.05", 0.05f},
        {"top", "2.", "2.", 2},        {"width", "12\b", "1.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        Records records;
        OpenEditor editor(records, 12, 3);
        PieceLayoutEditForm& form = editor.form;
        const QString name = QString::fromLatin1(c.box);
        QLineEdit* box = name == u"width"_s    ? form.width_txt
                         : name == u"height"_s ? form.height_txt
                         : name == u"top"_s    ? form.top_txt
                                               : form.left_txt;
        box->setFocus();
        box->clear();
        const int beeps = form.beeps;
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(form.beeps, beeps);
        const BoxGeometry g = form.item[1]->geometryTwips();
        const double applied = name == u"width"_s    ? g.width
                               : name == u"height"_s ? g.height
                               : name == u"top"_s    ? g.top
                                                     : g.left;
        EXPECT_FLOAT_EQ(float(applied), InchesToTwips(c.inches, 1));
    }
}

// Whatever width is typed, once its keys are released the box lies on the
// label: a width is held to the label's width rounded down to hundredths,
// and the left edge the right fix-up gives is never rounded off the label.
TEST(LayoutEditorWindow, TypedWidthsNeverPutTheBoxOffTheLabel)
{
    struct Case
    {
        float pieceWidth;
        float scale;
        const char* typed;
        const char* width;  // the width box afterwards
    };
    const Case cases[] = {
        {2.625f, 1, "3.75.5", "2.62"},  {2.625f, 1, "2.625", "2.62"}, {2.625f, 1, "2.63", "2.62"},
        {2.625f, 1, "99", "2.62"},       {2.625f, 1, "2.62", "2.62"},  {2.625f, 1, "2.6", "2.6"},
        {2.625f, 1, "2.", "2."},         {2.625f, 1, ".", "."},        {2.625f, 1, "0", "0."},
        {2.6f, 1, "2.59.9", "2.6"},      {3.333f, 1, "4", "3.33"},     {4, 1, "4.", "4."},
        {2.625f, 0.62f, "3.75.5", "2.62"}, {3.333f, 0.62f, "9", "3.33"},
        {2.625f, 0.17f, "2.625", "2.62"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + std::to_string(c.pieceWidth) + " at "
                     + std::to_string(c.scale));
        Records records;
        records.item(1).setLeft1(0.25f);
        OpenEditor editor(records, c.pieceWidth, 1, c.scale);
        PieceLayoutEditForm& form = editor.form;
        ItemBox* box = form.item[1];
        form.width_txt->setFocus();
        form.width_txt->clear();
        QTest::keyClicks(form.width_txt, QString::fromLatin1(c.typed));
        EXPECT_EQ(form.width_txt->text(), QString::fromLatin1(c.width));

        const BoxGeometry g = box->geometryTwips();
        EXPECT_GE(g.left, 0);
        EXPECT_LE(g.left + g.width, form.pieceWidthTwips + 0.01)
            << "left " << g.left << " width " << g.width << " piece " << form.pieceWidthTwips;
        // The left box shows the place the box has.
        EXPECT_FLOAT_EQ(InchesToTwips(float(ReadInches(form.left_txt->text())), c.scale),
                        float(g.left))
            << form.left_txt->text().toStdString();
    }
}

// A value selected with Ctrl+A or Shift+Home stays selected once the keys
// are released, and what is typed next replaces it.
TEST(LayoutEditorWindow, SelectedTextIsTypedOver)
{
    Records records;
    OpenEditor editor(records, 4, 2);
    PieceLayoutEditForm& form = editor.form;
    ItemBox* box = form.item[1];
    ASSERT_EQ(form.width_txt->text(), u"1."_s);

    form.width_txt->setFocus();
    form.width_txt->deselect();
    const int beeps = form.beeps;
    QTest::keyClick(form.width_txt, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(form.width_txt->selectedText(), u"1."_s);
    QTest::keyClicks(form.width_txt, u"1.5"_s);
    EXPECT_EQ(form.width_txt->text(), u"1.5"_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().width, InchesToTwips(1.5f, 1));

    form.height_txt->setFocus();
    form.height_txt->setCursorPosition(form.height_txt->text().size());
    QTest::keyClick(form.height_txt, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(form.height_txt->selectedText(), u"0.4"_s);
    QTest::keyClicks(form.height_txt, u"0.75"_s);
    EXPECT_EQ(form.height_txt->text(), u"0.75"_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().height, InchesToTwips(0.75f, 1));
    EXPECT_EQ(form.beeps, beeps);
}

TEST(LayoutEditorWindow, SpinBarsStepAndStopAtTheEnds)
{
    Records records;
    records.item(1).setTop(1.6f);  // bottom at 2 inches: on the piece's edge
    OpenEditor editor(records, 4, 2);
    PieceLayoutEditForm& form = editor.form;
    ItemBox* box = form.item[1];
    ASSERT_EQ(form.height_txt->text(), u"0.4"_s);

    // Increase on the height while the box sits on the bottom: it moves up.
    form.height_scr->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(form.height_scr->value(), 0);
    EXPECT_EQ(form.top_txt->text(), u"1.57"_s);
    EXPECT_EQ(form.height_txt->text(), u"0.4"_s);
    // Then it grows.
    form.height_scr->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(form.height_txt->text(), u"0.43"_s);
    EXPECT_FLOAT_EQ(box->geometryTwips().height, InchesToTwips(0.43f, 1));

    // Top at the upper end: a further step down stops with a beep.
    form.top_txt->setText(u"0.01"_s);
    int beeps = form.beeps;
    form.top_scr->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form.top_txt->text(), u"0."_s);
    EXPECT_EQ(form.beeps, beeps + 1);
    EXPECT_EQ(form.top_scr->value(), 0);

    // Left at its room (4 - 1 inches): a step right stops there.
    form.left_txt->setText(u"2.99"_s);
    beeps = form.beeps;
    form.left_scr->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(form.left_txt->text(), u"3."_s);
    EXPECT_EQ(form.beeps, beeps + 1);
    EXPECT_FLOAT_EQ(box->geometryTwips().left, 3 * 1440);
}

TEST(LayoutEditorWindow, InPlaceTextEditFormatAndDisplayMenus)
{
    Records records;
    records.item(5).setWidth(0.2f);
    records.item(5).setHeight(0.2f);
    OpenEditor editor(records, 4, 2);
    PieceLayoutEditForm& form = editor.form;

    // Double-click opens the editor over the box; typing becomes the caption.
    ItemBox* box = form.item[2];
    sendMouse(box, QEvent::MouseButtonPress, {5, 5});
    sendMouse(box, QEvent::MouseButtonRelease, {5, 5});
    sendMouse(box, QEvent::MouseButtonDblClick, {5, 5});
    ASSERT_TRUE(form.edit_txt->isVisible());
    EXPECT_EQ(form.edit_txt->geometry(), box->geometry());
    form.edit_txt->setPlainText(u"First\nSecond"_s);
    EXPECT_EQ(box->caption(), u"First\nSecond"_s);
    form.ok_btn->setFocus();
    EXPECT_FALSE(form.edit_txt->isVisible());

    // Format: justify, alignment, borders.
    form.format_justify_mnu[0]->trigger();
    EXPECT_EQ(box->alignment(), 0);
    EXPECT_FALSE(form.format_justify_mnu[2]->isChecked());
    form.format_alignment_mnu[1]->trigger();
    EXPECT_EQ(form.VerticalAlign[2], 1);
    form.format_borders_mnu->trigger();
    EXPECT_EQ(box->border(), 1);
    // A right press on a box without a border shows Borders cleared.
    sendMouse(form.item[1], QEvent::MouseButtonPress, {5, 5}, Qt::RightButton);
    EXPECT_FALSE(form.format_borders_mnu->isChecked());
    form.format_mnu->hide();
    sendMouse(form.item[1], QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton);

    // Display: showing the small stamp enlarges it to 700 x 700 and selects it.
    form.displayMenuOpened();
    EXPECT_TRUE(form.display_item_mnu[1]->isChecked());
    EXPECT_FALSE(form.display_item_mnu[5]->isChecked());
    form.display_item_mnu[5]->trigger();
    EXPECT_TRUE(form.item[5]->shown());
    // 700 twips, snapped to hundredths of an inch by the selection.
    EXPECT_EQ(form.width_txt->text(), u"0.49"_s);
    EXPECT_EQ(form.height_txt->text(), u"0.49"_s);
    EXPECT_FLOAT_EQ(form.item[5]->geometryTwips().width, InchesToTwips(0.49f, 1));
    EXPECT_EQ(form.SelectedItem, 5);

    // Hiding the selected box selects the first visible one.
    form.display_item_mnu[5]->trigger();
    EXPECT_EQ(form.SelectedItem, 1);
    // Hiding every shown box leaves nothing selected; commands do nothing.
    form.display_item_mnu[1]->trigger();
    form.display_item_mnu[2]->trigger();
    EXPECT_EQ(form.SelectedItem, 8);  // the bar code is still shown
    form.item[8]->setShown(false);
    form.display_item_mnu[1]->trigger();  // show 1 again
    form.display_item_mnu[1]->trigger();      // and hide it
    EXPECT_EQ(form.SelectedItem, 9);
    EXPECT_FALSE(form.dot[1]->isVisible());
    form.format_borders_mnu->trigger();
    form.top_txt->setText(u"1"_s);
    form.height_scr->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

// Acts once the editor is shown and done with its opening pass (loading lets
// window events run, this one's timer among them).
void actWhenShown(std::function<void(PieceLayoutEditForm&)> act, int triesLeft)
{
    QTimer::singleShot(0, [act, triesLeft] {
        PieceLayoutEditForm* form = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<PieceLayoutEditForm*>(widget);
                found && found->isVisible() && !found->Loading)
                form = found;
        if (!form && triesLeft > 0) {
            actWhenShown(act, triesLeft - 1);
            return;
        }
        ASSERT_NE(form, nullptr);
        act(*form);
        if (form->isVisible())
            form->close();
    });
}

// Runs the editor through the library's stock services, acting in the window
// once it is shown.
bool runEditor(Records& records, float width, float height,
               std::function<void(PieceLayoutEditForm&)> act)
{
    actWhenShown(std::move(act), 200);
    return stockServices().ShowLayoutEditor(-1, -1, width, height, records.items,
                                            records.barCode);
}

TEST(LayoutEditor, OkWritesTheLayoutBack)
{
    Records records;
    records.item(1).setLeft1(0.333f);
    records.item(2).setAlignHorizontal(static_cast<vuAlignmentHorizontal>(7));
    records.item(3).setVisible(true);
    records.item(4).setHeight(0.1f);
    const bool accepted = runEditor(records, 4, 2, [](PieceLayoutEditForm& form) {
        form.SelectedItem = 1;
        form.format_alignment_mnu[1]->trigger();
        form.ok_btn->click();
    });
    ASSERT_TRUE(accepted);
    EXPECT_FLOAT_EQ(EditorScale(), 1);
    EXPECT_FLOAT_EQ(records.item(1).Left1(), 0.333f);  // untouched, as it was
    EXPECT_EQ(records.item(1).AlignVertical(), vbMiddle);
    EXPECT_EQ(records.item(2).AlignHorizontal(), vbRightJustify);
    EXPECT_EQ(records.item(2).AlignVertical(), vbBottom);
    EXPECT_EQ(records.item(3).TextControl(), u""_s);
    EXPECT_EQ(records.item(1).TextControl(), u"<<Item1>>"_s);
    EXPECT_FLOAT_EQ(records.item(4).Height(), 0.2f);  // raised to 288 twips
    EXPECT_FALSE(records.item(4).Visible());
    EXPECT_EQ(records.item(4).FontColor(), 255 * 3);
    EXPECT_EQ(records.item(4).Font()->Name(), u"Arial"_s);
    EXPECT_DOUBLE_EQ(records.item(4).Font()->Size(), 14.25);
    EXPECT_FLOAT_EQ(records.barCode->Height(), 0.2f);
    EXPECT_EQ(records.barCode->Value(), u"12345"_s);
}

// OK with nothing changed keeps every place and size as the record held it,
// to the last decimal, also a box ending on the piece's edge whose rounding
// would take it past; a second OK changes nothing more. A box the opening
// pass had to bring onto the piece is stored where it brought it.
TEST(LayoutEditor, AnUntouchedOkKeepsEveryPlaceAsItWas)
{
    struct Case
    {
        const char* what;
        float pieceWidth, pieceHeight;
        float left, top, width, height;
        float storedLeft, storedWidth;  // after OK
    };
    const Case cases[] = {
        {"an address filling a 2 5/8 in label", 2.625f, 1, 0.25f, 0.01f, 2.375f, 0.99f, 0.25f,
         2.375f},
        {"an address beside its picture", 2.625f, 1, 0.96875f, 0.01f, 1.65625f, 0.99f, 0.96875f,
         1.65625f},
        {"an address filling a 4 in label", 4, 1, 0.25f, 0.01f, 3.75f, 0.99f, 0.25f, 3.75f},
        {"an envelope's address", 9.5f, 4.125f, 3.85f, 1.7f, 4.25f, 1.26875f, 3.85f, 4.25f},
        {"a box ending on the bottom edge", 2, 1.005f, 0.1f, 0.1f, 1, 0.905f, 0.1f, 1},
        {"a name badge's address", 3.375f, 2.333333f, 1.4f, 0.983333f, 1.1875f, 0.641667f, 1.4f,
         1.1875f},
        {"a file folder label's address", 3.4375f, 0.666667f, 0.25f, 0.01f, 3.1875f, 0.656667f,
         0.25f, 3.1875f},
        {"an address in millimetres", 3.9016f, 1.5f, 0.25f, 0.01f, 3.6516f, 1.49f, 0.25f,
         3.6516f},
        {"a box past the right edge by a hair", 2.625f, 1, 0.25f, 0.01f, 2.38f, 0.99f, 0.24f,
         2.38f},
        {"a box far past the right edge", 2.625f, 1, 2, 0.01f, 1, 0.99f, 1.62f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Records records;
        _vuItemCls& address = records.item(1);
        address.setLeft1(c.left);
        address.setTop(c.top);
        address.setWidth(c.width);
        address.setHeight(c.height);
        for (int ok = 1; ok <= 2; ++ok) {
            SCOPED_TRACE(ok);
            ASSERT_TRUE(runEditor(records, c.pieceWidth, c.pieceHeight,
                                  [](PieceLayoutEditForm& form) { form.ok_btn->click(); }));
            EXPECT_EQ(address.Left1(), c.storedLeft);
            EXPECT_EQ(address.Top(), c.top);
            EXPECT_EQ(address.Width(), c.storedWidth);
            EXPECT_EQ(address.Height(), c.height);
            EXPECT_LE(address.Left1() + address.Width(), c.pieceWidth);
            EXPECT_LE(address.Top() + address.Height(), c.pieceHeight);
        }
    }
}

// A value the user changed is stored to the hundredth as the editor shows
// it; the values he left keep their last decimals.
TEST(LayoutEditor, AChangedValueIsStoredAsShownAndTheOthersAsTheyWere)
{
    Records records;
    _vuItemCls& address = records.item(1);
    address.setLeft1(1.4f);
    address.setTop(0.983333f);
    address.setWidth(1.1875f);
    address.setHeight(0.641667f);
    records.item(2).setTop(0.983333f);
    ASSERT_TRUE(runEditor(records, 3.375f, 2.333333f, [](PieceLayoutEditForm& form) {
        form.lbl_Click(1);
        form.top_txt->setText(u"0.5"_s);
        form.ok_btn->click();
    }));
    EXPECT_FLOAT_EQ(address.Top(), 0.5f);
    EXPECT_EQ(address.Left1(), 1.4f);
    EXPECT_EQ(address.Width(), 1.1875f);
    EXPECT_EQ(address.Height(), 0.641667f);
    // The items the user never selected keep theirs too.
    EXPECT_EQ(records.item(2).Top(), 0.983333f);
}

// Backspace can leave a lone "." or nothing in a size box: neither is a
// number, so the item keeps its last one; leaving the box shows that number
// again, and OK writes it back, also when Enter presses OK from the box.
TEST(LayoutEditor, ASizeBoxLeftWithoutANumberKeepsTheLastOne)
{
    struct Case
    {
        const char* name;
        bool width;         // the width box, else the height box
        bool selectAll;     // else the caret goes to the end
        int backspaces;
        const char* typed;  // after the backspaces
        const char* left;   // what the box then holds
        Qt::Key leave;      // Tab, then OK's click; or Enter
        const char* shown;  // after Tab
        float kept;         // inches the record gets
    };
    const Case cases[] = {
        // "1.25", "1.2", "1." and "1", which shows as "1." with the caret
        // before the point: the fourth takes the digit.
        {"width backspaced to a point", true, false, 4, "", ".", Qt::Key_Tab, "1.", 1.0f},
        {"then Enter", true, false, 4, "", ".", Qt::Key_Return, "", 1.0f},
        {"height typed over by a point", false, true, 0, ".", ".", Qt::Key_Tab, "0.5", 0.5f},
        {"height emptied", false, true, 1, "", "", Qt::Key_Tab, "0.5", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        records.item(1).setWidth(1.25f);
        records.item(1).setHeight(0.5f);
        QString left, shown;
        BoxGeometry meanwhile;
        const bool accepted = runEditor(records, 4, 2, [&](PieceLayoutEditForm& form) {
            QApplication::setActiveWindow(&form);
            QLineEdit* box = c.width ? form.width_txt : form.height_txt;
            box->setFocus();
            QApplication::processEvents();
            if (c.selectAll)
                box->selectAll();
            else
                QTest::keyClick(box, Qt::Key_End);
            for (int i = 0; i < c.backspaces; ++i)
                QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            left = box->text();
            meanwhile = form.item[1]->geometryTwips();
            QTest::keyClick(box, c.leave);
            if (c.leave == Qt::Key_Tab) {
                shown = box->text();
                form.ok_btn->click();
            }
        });
        ASSERT_TRUE(accepted);
        EXPECT_EQ(left, QString::fromLatin1(c.left));
        if (c.leave == Qt::Key_Tab) {
            EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        }
        EXPECT_FLOAT_EQ(float(c.width ? meanwhile.width : meanwhile.height),
                        InchesToTwips(c.kept, 1));
        EXPECT_FLOAT_EQ(c.width ? records.item(1).Width() : records.item(1).Height(), c.kept);
        EXPECT_FLOAT_EQ(c.width ? records.item(1).Height() : records.item(1).Width(),
                        c.width ? 0.5f : 1.25f);
    }
}

TEST(LayoutEditor, CancelAndTheCloseBoxChangeNothing)
{
    for (bool closeBox : {false, true}) {
        Records records;
        records.item(3).setVisible(true);
        const bool accepted = runEditor(records, 4, 2, [closeBox](PieceLayoutEditForm& form) {
            form.SelectedItem = 1;
            form.left_txt->setText(u"2"_s);
            form.format_borders_mnu->trigger();
            if (closeBox)
                form.close();
            else
                form.cancel_btn->click();
        });
        EXPECT_FALSE(accepted);
        Records fresh;
        for (int i = 1; i <= 7; ++i) {
            EXPECT_FLOAT_EQ(records.item(i).Left1(), fresh.item(i).Left1());
            EXPECT_FLOAT_EQ(records.item(i).Top(), fresh.item(i).Top());
            EXPECT_EQ(records.item(i).BorderStyle(), fresh.item(i).BorderStyle());
        }
        EXPECT_EQ(records.item(3).TextControl(), u"<<Item3>>"_s);
    }
}

TEST(LayoutEditor, AMissingRecordShowsNoWindow)
{
    Records records;
    records.items[4] = nullptr;
    EXPECT_FALSE(ShowLayoutEditor(-1, -1, 4, 2, records.items, records.barCode));
}

TEST(LayoutEditor, APieceTooLargeForTheScreenIsDrawnSmaller)
{
    Records records;
    double width = 0;
    double height = 0;
    screenTwips(nullptr, width, height);
    bool accepted = runEditor(records, 60, 2, [](PieceLayoutEditForm& form) {
        EXPECT_LT(form.EditorScale, 1);
        EXPECT_GT(form.EditorScale, 0);
        form.ok_btn->click();
    });
    EXPECT_TRUE(accepted);
    // The layout survives the round trip at that scale, to a hundredth.
    EXPECT_NEAR(records.item(1).Left1(), 0.25f, 0.011);
    EXPECT_NEAR(records.item(2).Width(), 1.0f, 0.011);
}

TEST(LayoutEditorWindow, Screenshot)
{
    Records records;
    records.item(3).setVisible(true);
    records.item(3).setLeft1(2.5f);
    records.item(2).setBorderStyle(FixedSingle);
    OpenEditor editor(records, 4, 1.5f);
    const QImage shot = editor.form.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.width(), editor.form.width());
    // The piece is white and the picture box light blue.
    const QPoint piece = editor.form.piece_frame->mapTo(&editor.form, QPoint(2, 2));
    EXPECT_EQ(shot.pixelColor(piece), QColor(Qt::white));
    const QPoint picture = editor.form.item[3]->mapTo(&editor.form, QPoint(40, 2));
    EXPECT_EQ(shot.pixelColor(picture), QColor(0xCC, 0xCC, 0xFF));
#ifdef PENDREL_SCREENSHOT_DIR
    shot.save(QStringLiteral(PENDREL_SCREENSHOT_DIR "/layouteditform.png"));
#endif
}

} // namespace
