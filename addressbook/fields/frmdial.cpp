/*
 * Shows a small modal phone dialler: a keypad and a number box whose text is handed to the
 * platform dialler. showAutoDial creates the form, loads it, centres it and runs it until it is
 * closed. Loading copies the shared DialNumber into the box, so that value must be set beforehand;
 * from then on the box's text is the only state, edited by the keypad and read again by Dial.
 * Every handler runs its work as numbered steps inside runProcedure, under the form's module name.
 */
#include "addressbook/fields/frmdial.h"

#include "addressbook/common/dialnumber.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/names/trimspaces.h"
#include "platform/dialer/dialer.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kModule = u"frmDial"_s;


// The text without its trailing blanks.
QString withoutTrailingBlanks(const QString& text)
{
    // Only the space character counts, so a trailing tab stays. "555 1212" followed by two blanks
    // has 10 characters; the loop stops at 8 and left(8) gives the number alone.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    return text.left(end);
}

} // namespace

frmDial::frmDial(QWidget* parent) : Form(u"frmDial"_s, parent)
{
    setWindowTitle(u"AutoDial"_s);
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button, so
    // the user leaves through Close or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    central->setObjectName(u"central"_s);
    setCentralWidget(central);
    setFixedSize(twipsToPixels(5040), twipsToPixels(4275));

    // The keypad comes first in the tab order, so key "1" holds the focus first.
    auto* keypad = new QGroupBox(central);
    keypad->setObjectName(u"fraKeypad"_s);
    setGeometryTwips(keypad, 2280, 240, 2535, 3255);
    // Collects the controls in the order Tab should visit them; the chain is tied together at the
    // end of the constructor.
    QList<QWidget*> order;
    auto key = [&](int index, const QString& caption, int left, int top, int width) {
        auto* b = new QPushButton(caption, keypad);
        b->setObjectName(u"cmdNumber(%1)"_s.arg(index));
        // With autoDefault off, a focused keypad key does not take Enter for itself, so the press
        // goes on to keyPressEvent and dials.
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 495);
        // The index is captured by value because the click comes long after this lambda's
        // arguments are gone.
        connect(b, &QPushButton::clicked, this, [this, index] { cmdNumber_Click(index); });
        return b;
    };
    // The position in this list is the index cmdNumber_Click switches on: 0 to 9 are digits, 10
    // the dash, 11 the blank, 12 Undo and 13 Clear.
    QList<QWidget*> keys(14);
    // Three keys to a row, 720 twips apart across and 600 down. Digit 6 gives column 5 % 3 = 2 and
    // row 5 / 3 = 1, so it stands at left 1680, top 840.
    for (int digit = 1; digit <= 9; ++digit)
        keys[digit] = key(digit, QString::number(digit), 240 + ((digit - 1) % 3) * 720,
                          240 + ((digit - 1) / 3) * 600, 615);
    keys[0] = key(0, u"0"_s, 240, 2040, 615);
    keys[10] = key(10, u"-"_s, 960, 2040, 615);
    keys[11] = key(11, QString(), 1680, 2040, 615);
    for (int i : {10, 11}) {
        QFont big = keys[i]->font();
        big.setPointSizeF(12);
        keys[i]->setFont(big);
    }
    keys[12] = key(12, u"&Undo"_s, 240, 2640, 975);
    keys[13] = key(13, u"C&lear"_s, 1320, 2640, 975);
    // Zero follows nine, as on the keypad, and not its index order.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11, 12, 13})
        order.append(keys[i]);

    auto* label = new QLabel(u"Phone Number:"_s, central);
    label->setObjectName(u"lblPhoneNumber"_s);
    setGeometryTwips(label, 240, 360, 1455, 255);
    txtPhoneNumber = new QLineEdit(central);
    txtPhoneNumber->setObjectName(u"txtPhoneNumber"_s);
    setGeometryTwips(txtPhoneNumber, 240, 600, 1815, 285);
    // Needed for txtPhoneNumber_GotFocus, which is called from eventFilter and not by a signal.
    txtPhoneNumber->installEventFilter(this);
    order.append(txtPhoneNumber);

    auto button = [&](const QString& name, const QString& caption, int left, int top,
                      void (frmDial::*handler)()) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, 1095, 375);
        connect(b, &QPushButton::clicked, this, handler);
        // Every button made here joins the tab order on creation, so the order of the calls below
        // is also the order Tab follows after the number box.
        order.append(b);
        return b;
    };
    mDial = button(u"cmdDial"_s, u"&Dial"_s, 600, 1080, &frmDial::cmdDial_Click);
    QFont bold = mDial->font();
    bold.setBold(true);
    mDial->setFont(bold);
    mDial->setDefault(true);
    // Where the dialler control stands: the desktop's phone program does the dialling.
    auto* control = new QLabel(QString(QChar(0x260E)), central);
    control->setObjectName(u"DDialCtl1"_s);
    control->setAlignment(Qt::AlignCenter);
    setGeometryTwips(control, 960, 2160, 375, 375);
    button(u"cmdDialProperties"_s, u"&Properties"_s, 240, 3120, &frmDial::cmdDialProperties_Click);
    button(u"cmdDialUsing"_s, u"Dial U&sing"_s, 240, 3720, &frmDial::cmdDialUsing_Click);
    mClose = button(u"cmdClose"_s, u"&Close"_s, 3720, 3720, &frmDial::cmdClose_Click);
    mHelp = button(u"cmdHelp"_s, u"&Help"_s, 2400, 3720, &frmDial::cmdHelp_Click);
    // Starts at 1 because each call links a control to the one before it: 20 controls need 19
    // links.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void frmDial::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        // The number is read once at load; later changes to DialNumber do not show in an open
        // window.
        step(10, [&] { txtPhoneNumber->setText(trimSpaces(DialNumber)); });
    });
}

void frmDial::cmdNumber_Click(int index)
{
    runProcedure(u"cmdNumber_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // Keys work on the end of the text wherever the cursor stands. From "555", index 10
            // gives "555-", and index 12 then takes the dash off again.
            QString text = txtPhoneNumber->text();
            switch (index) {
            case 10: text += u'-'; break;
            case 11: text += u' '; break;
            // Undo removes one character, typed or pasted ones included; on an empty text chop
            // does nothing.
            case 12: text.chop(1); break;
            case 13: text.clear(); break;
            default: text += QString::number(index); break;
            }
            txtPhoneNumber->setText(text);
        });
    });
}

void frmDial::cmdDial_Click()
{
    runProcedure(u"cmdDial_Click", kModule, [&](Steps& step) {
        QString number;
        step(10, [&] { number = trimSpaces(txtPhoneNumber->text()); });
        // The test sees the trimmed number, so a box holding only blanks counts as empty. The box
        // itself keeps its text.
        if (step.test(20, [&] { return number.isEmpty(); })) {
            step(30, [&] {
                MsgBox(u"Must enter phone number!"_s, vbOKOnly | vbExclamation,
                       u"No Phone Number"_s);
                // This focus reason is not a Tab one, so txtPhoneNumber_GotFocus leaves the
                // selection alone.
                txtPhoneNumber->setFocus(Qt::OtherFocusReason);
            });
            // Leaves the procedure before step 40, so the dialler is not called without a number.
            return;
        }
        step(40, [&] { dialer().dial(int32_t(effectiveWinId()), number, u"......."_s); });
    });
}

void frmDial::cmdDialProperties_Click()
{
    runProcedure(u"cmdDialProperties_Click", kModule, [&](Steps& step) {
        step(10, [&] { dialer().properties(this); });
    });
}

void frmDial::cmdDialUsing_Click()
{
    runProcedure(u"cmdDialUsing_Click", kModule, [&](Steps& step) {
        step(10, [&] { dialer().dialUsing(this); });
    });
}

void frmDial::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2600"_s); });
    });
}

void frmDial::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", kModule, [&](Steps& step) {
        step(10, [&] { Forms::unload(this); });
    });
}

// Coming in with the Tab key selects the number without its trailing blanks.
void frmDial::txtPhoneNumber_GotFocus(Qt::FocusReason reason)
{
    runProcedure(u"txtPhoneNumber_GotFocus", kModule, [&](Steps& step) {
        step(10, [&] {
            // A mouse click or a focus set by code keeps the cursor and selection the box has
            // chosen itself.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                txtPhoneNumber->setSelection(
                    0, int(withoutTrailingBlanks(txtPhoneNumber->text()).size()));
        });
    });
}

// Enter presses Dial; Esc presses Close (the window has no Cancel).
void frmDial::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() runs the same handler as the mouse. Both the main Enter key and
        // the one on the number pad are covered.
        mDial->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        mClose->click();
        return;
    }
    Form::keyPressEvent(event);
}

bool frmDial::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPhoneNumber && event->type() == QEvent::FocusIn) {
        // The box takes the focus first (it selects all when tabbed into),
        // then the handler sets the selection it wants.
        txtPhoneNumber->event(event);
        txtPhoneNumber_GotFocus(static_cast<QFocusEvent*>(event)->reason());
        return true;
    }
    return Form::eventFilter(watched, event);
}

void showAutoDial()
{
    // Failures here are reported under the main window's menu handler and module, not under
    // frmDial.
    runProcedure(u"mnuAutoDial_Click", u"frmMDI"_s, [&](Steps& step) {
        auto* dial = new frmDial;
        step(10, [&] { Forms::load(dial); });
        step(20, [&] {
            if (QScreen* screen = dial->screen()) {
                // The frame geometry includes the title bar, and the available area leaves out
                // task bars, so the whole window is centred in the usable space. Without a screen
                // it stays where it is.
                QRect box = dial->frameGeometry();
                box.moveCenter(screen->availableGeometry().center());
                dial->move(box.topLeft());
            }
        });
        step(30, [&] { dial->showModal(); });
        step(40, [&] {
            // Close and Esc have already unloaded the form by this point; the test avoids a second
            // unload and catches a form that ended its modal run in another way.
            if (dial->isFormLoaded())
                Forms::unload(dial);
        });
    });
}

} // namespace pendrel
