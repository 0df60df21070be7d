/*
 * Builds and runs a dialog that shows the printer's name and takes a page range and a number of
 * copies. The constructor lays out the widgets and wires them, and Form_Load gives them their
 * starting values. OK sends the entries through checkPrintRange: a bad one is reported and gets
 * the focus, while good ones only hide the window, so the fields keep what was entered. Cancel
 * unloads the form instead. The copies text box and the arrows beside it hold the same number
 * twice, and two connections keep them in step.
 */
#include "labels/preview/frmprint.h"

#include "foundation/errors/steps.h"
#include "labels/preview/previewlogic.h"
#include "platform/forms/forms.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {
constexpr char16_t kModule[] = u"frmPrint";
}

frmPrint::frmPrint() : Form(u"frmPrint"_s)
{
    setWindowTitle(u"Print"_s);
    // CustomizeWindowHint drops the default window buttons, so the title bar has a caption but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);

    Label1 = new QLabel(u"Printer:"_s, central);
    setGeometryTwips(Label1, 120, 120, 600, 255);
    lblPrinter = new QLabel(central);
    lblPrinter->setObjectName(u"lblPrinter"_s);
    lblPrinter->setWordWrap(true);
    lblPrinter->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setGeometryTwips(lblPrinter, 720, 120, 3135, 855);
    // The caption gets the room its text takes in the font it is drawn in,
    // and the name begins a little after it (its right edge stays): a long
    // caption would otherwise run straight into the printer's name.
    const int captionText = Label1->sizeHint().width();
    Label1->resize(std::max(Label1->width(), captionText), Label1->height());
    const int nameRight = lblPrinter->geometry().right();
    // At 15 twips to the pixel the name starts at 48 and the caption at 8. A caption 50 pixels
    // wide moves the name to 8 + 50 + 6 = 64, and a short one leaves it at 48. QRect::right() is
    // the last pixel inside, hence the + 1 in the width below.
    const int nameLeft = std::max(lblPrinter->x(), Label1->x() + captionText + twipsToPixels(90));
    lblPrinter->setGeometry(nameLeft, lblPrinter->y(), nameRight + 1 - nameLeft, lblPrinter->height());

    Frame1 = new QGroupBox(u"Print Range"_s, central);
    setGeometryTwips(Frame1, 120, 1050, 3495, 1575);
    // Both radio buttons have Frame1 as parent, which is what makes them exclude each other; no
    // button group is needed.
    optAll = new QRadioButton(u"&All"_s, Frame1);
    optAll->setObjectName(u"optAll"_s);
    setGeometryTwips(optAll, 240, 360, 1095, 255);
    optPages = new QRadioButton(u"&Pages"_s, Frame1);
    optPages->setObjectName(u"optPages"_s);
    setGeometryTwips(optPages, 240, 720, 1095, 255);
    auto box = [&](const QString& name, int left, int top, int width, int height, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignRight);
        // Routes the box's focus events to eventFilter, which selects the text.
        edit->installEventFilter(this);
        setGeometryTwips(edit, left, top, width, height);
        return edit;
    };
    lblFrom = new QLabel(u"From:"_s, Frame1);
    setGeometryTwips(lblFrom, 840, 1125, 555, 255);
    txtFrom = box(u"txtFrom"_s, 1440, 1080, 615, 330, Frame1);
    lblTo = new QLabel(u"To:"_s, Frame1);
    setGeometryTwips(lblTo, 2160, 1125, 435, 255);
    txtTo = box(u"txtTo"_s, 2640, 1080, 615, 330, Frame1);

    Label4 = new QLabel(u"Copies:"_s, central);
    setGeometryTwips(Label4, 3720, 1710, 735, 255);
    txtCopies = box(u"txtCopies"_s, 4455, 1680, 360, 285, central);
    // Three digits match the upper limit of 999 on the arrows.
    txtCopies->setMaxLength(3);
    UpDown1 = new QSpinBox(central);
    UpDown1->setRange(1, 999);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows are meant to be seen: the spin box's own number is drawn transparent, and
    // txtCopies, ending just left of it, shows the value.
    UpDown1->setStyleSheet(u"QSpinBox { color: transparent; background: transparent; }"_s);
    setGeometryTwips(UpDown1, 4816, 1680, 255, 285);
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int value) { txtCopies->setText(QString::number(value)); });
    // The arrows step on from what the box holds.
    connect(txtCopies, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Without the blocker, the clamped value would be written back over the user's typing. A
        // typed 0 stays in the box while the counter goes to 1, so the up arrow then gives 2.
        const QSignalBlocker quiet(UpDown1);
        UpDown1->setValue(int(std::clamp(Val(text), 1.0, 999.0)));
    });

    cmdOK = new QPushButton(u"&OK"_s, central);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    setGeometryTwips(cmdOK, 4080, 120, 1215, 375);
    cmdCancel = new QPushButton(u"&Cancel"_s, central);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    cmdCancel->setAutoDefault(false);
    setGeometryTwips(cmdCancel, 4080, 600, 1215, 375);

    connect(optAll, &QRadioButton::clicked, this, [this] { optAll_Click(); });
    connect(optPages, &QRadioButton::clicked, this, [this] { optPages_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setFixedSize(twipsToPixels(5460), twipsToPixels(2700));
}

void frmPrint::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        // The name stays shown for a printer gone meanwhile: printing tells
        // of it.
        step(10, [&] {
            if (const auto device = printer().device())
                lblPrinter->setText(device->deviceName());
        });
        step(20, [&] {
            optAll->setChecked(true);
            // setChecked does not emit clicked, so the handler is called directly to grey out the
            // page boxes.
            optAll_Click();
        });
        step(30, [&] {
            txtFrom->setText(u"1"_s);
            txtTo->setText(u"1"_s);
            // This also sets the arrows' counter to 1, through textChanged.
            txtCopies->setText(u"1"_s);
        });
    });
}

// Changes only the enabled state; the page numbers stay in the boxes and are there again when
// Pages is chosen.
void frmPrint::enableRange(bool enabled)
{
    lblFrom->setEnabled(enabled);
    txtFrom->setEnabled(enabled);
    lblTo->setEnabled(enabled);
    txtTo->setEnabled(enabled);
}

void frmPrint::optAll_Click()
{
    runProcedure(u"optAll_Click", kModule, [&](Steps& step) {
        step(10, [&] { enableRange(false); });
    });
}

void frmPrint::optPages_Click()
{
    runProcedure(u"optPages_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            enableRange(true);
            // Has to follow enableRange, because a disabled box cannot take the focus.
            txtFrom->setFocus();
        });
    });
}

bool frmPrint::eventFilter(QObject* watched, QEvent* event)
{
    // A box that gains the focus has its whole text selected.
    if (event->type() == QEvent::FocusIn) {
        // The selection waits for the event loop, since a mouse press that gives the focus would
        // otherwise place the cursor afterwards and clear it. With edit as the context object, the
        // call is dropped if the box is destroyed first.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return Form::eventFilter(watched, event);
}

// Enter presses OK, the button drawn as the default, wherever the focus is;
// Esc cancels.
void frmPrint::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmPrint::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        // Declared outside the steps because step 10 fills it and the code after that step reads
        // it.
        RangeCheck check;
        step(10, [&] {
            // The page texts are passed even when All is chosen; the first argument tells the
            // check which choice is in force.
            check = checkPrintRange(optPages->isChecked(), txtFrom->text(), txtTo->text(),
                                    txtToTag, txtCopies->text());
        });
        if (check.box != RangeCheck::Box::None) {
            step(20, [&] {
                MsgBox(check.message, vbOKOnly, u"Print Error"_s);
                QLineEdit* fault = check.box == RangeCheck::Box::From ? txtFrom
                                   : check.box == RangeCheck::Box::To ? txtTo
                                                                      : txtCopies;
                // A bad copies entry is replaced by 1, which also resets the arrows, while a bad
                // page number stays for the user to correct. Setting the focus then selects the
                // whole text, ready to be typed over.
                if (fault == txtCopies)
                    txtCopies->setText(u"1"_s);
                fault->setFocus();
            });
            return;
        }
        step(30, [&] { hide(); });
    });
}

void frmPrint::cmdCancel_Click()
{
    runProcedure(u"cmdCancel_Click", kModule, [&](Steps& step) {
        step(10, [&] { Forms::unload(this); });
    });
}

} // namespace pendrel
