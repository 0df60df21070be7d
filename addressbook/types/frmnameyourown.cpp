/*
 * Runs the dialog in which address types are listed, added, renamed and deleted, with the storing
 * left to the type store. It is either browsing, with the list and its buttons in use, or editing,
 * with a text box and OK and Cancel in their place; DisableText and EnableText switch between the
 * two. Add and Change set TypeAction before editing starts, Change also sets TypeNumber, and OK
 * reads them to choose between storing a new type and renaming one. A failed step doesn't end its
 * handler, so where later steps depend on a result, the handler tests a variable and leaves by
 * itself.
 */
#include "addressbook/types/frmnameyourown.h"

#include "addressbook/types/typestore.h"
#include "data/startup/messagestyles.h"
#include "foundation/common/isloaded.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/databases.h"
#include "foundation/windows/centerchild.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmNameYourOwn";


// Shared by Change and Delete, which both need a selected entry.
void noTypeSelected()
{
    MsgBox(u"Must select address type!"_s, StyleWarning, u"Address Type Not Selected"_s);
}

} // namespace

// Builds the form in its browsing state: the text box, OK and Cancel are created hidden. The text
// box has the same top, 2520, as Add, Change and Delete, so the two sets must not be shown
// together. The list is filled later, in Form_Load.
frmNameYourOwn::frmNameYourOwn() : Form(u"frmNameYourOwn"_s)
{
    setWindowTitle(u"Address Types"_s);
    // CustomizeWindowHint drops the default title-bar buttons, and no close button is asked for,
    // so the user leaves by Close or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* frame = new QGroupBox(u"Address Types"_s, central);
    frame->setObjectName(u"Frame1"_s);
    setGeometryTwips(frame, 240, 120, 4215, 3855);
    QFont large = font();
    large.setPointSizeF(9.75);

    lstRoofTypes = new QListWidget(frame);
    lstRoofTypes->setObjectName(u"lstRoofTypes"_s);
    lstRoofTypes->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRoofTypes->setFont(large);
    // Positions are relative to the parent, here the frame at 240, 120: 240 + 240 = 480 and 120 +
    // 300 = 420.
    setGeometryTwips(lstRoofTypes, 240, 300, 3255, 1680);   // 480, 420 on the dialog
    auto button = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                      int top, int width) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        // Keeps Enter from being claimed by whichever button has the focus; keyPressEvent decides
        // what Enter does.
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 375);
        return b;
    };
    cmdAdd = button(frame, u"cmdAdd"_s, u"&Add"_s, 240, 2520, 855);
    cmdChange = button(frame, u"cmdChange"_s, u"&Change"_s, 1440, 2520, 855);
    cmdDelete = button(frame, u"cmdDelete"_s, u"&Delete"_s, 2640, 2520, 855);
    txtRoofType = new QLineEdit(frame);
    txtRoofType->setObjectName(u"txtRoofType"_s);
    txtRoofType->setMaxLength(40);
    txtRoofType->setFont(large);
    setGeometryTwips(txtRoofType, 240, 2520, 3255, 405);
    txtRoofType->hide();
    // Lets the form see the text box gain the focus, through eventFilter, without a subclass of
    // QLineEdit.
    txtRoofType->installEventFilter(this);
    cmdOK = button(frame, u"cmdOK"_s, u"&OK"_s, 1080, 3120, 1080);
    cmdOK->setDefault(true);
    cmdOK->hide();
    cmdCancel = button(frame, u"cmdCancel"_s, u"Cancel"_s, 2400, 3120, 1080);
    cmdCancel->hide();
    cmdClose = button(central, u"cmdClose"_s, u"&Close"_s, 2160, 4080, 1080);
    cmdHelp = button(central, u"cmdHelp"_s, u"&Help"_s, 3360, 4080, 1080);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(lstRoofTypes, &QListWidget::itemDoubleClicked, this,
            [this] { lstRoofTypes_DblClick(); });

    setFixedSize(twipsToPixels(4770), twipsToPixels(4635));
}

void frmNameYourOwn::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { CenterChild(this); });
        step(20, [&] {
            LoadRoofTypes(lstRoofTypes, false, false);
            // Nothing is selected at first, so Change and Delete ask for a type until the user
            // picks one.
            selectRow(-1);
        });
    });
}

// Closing the editor also unloads frmLabels if that form is loaded. The cancel flag is left as it
// came, so this handler doesn't hold up the closing.
void frmNameYourOwn::Form_Unload(bool& cancel)
{
    (void)cancel;
    runProcedure(u"Form_Unload", kModule, [&](Steps& step) {
        step(10, [&] {
            if (IsLoaded(u"frmLabels"_s))
                Forms::unload(Forms::find(u"frmLabels"_s));
        });
    });
}

bool frmNameYourOwn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtRoofType && event->type() == QEvent::FocusIn) {
        // Tab and Shift+Tab count as arriving by key; a mouse click or the setFocus in DisableText
        // does not. The event is then passed on, so the text box still handles it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        txtRoofType_GotFocus(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    }
    return Form::eventFilter(watched, event);
}

// Enter presses OK while it is shown; Esc presses Cancel while a type is
// being added or changed, and Close otherwise.
void frmNameYourOwn::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // isVisibleTo asks whether the button itself has been hidden, whatever the state of the
        // form's own window. While browsing, Enter is swallowed and does nothing.
        if (cmdOK->isVisibleTo(this))
            cmdOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        (cmdCancel->isVisibleTo(this) ? cmdCancel : cmdClose)->click();
        return;
    }
    Form::keyPressEvent(event);
}

int frmNameYourOwn::selectedRow() const
{
    // Reads the selection and not the current row, because a list can have a current entry that
    // isn't selected.
    const QList<QListWidgetItem*> selected = lstRoofTypes->selectedItems();
    return selected.isEmpty() ? -1 : lstRoofTypes->row(selected.first());
}

// Makes the entry the selected one; -1 leaves none selected.
void frmNameYourOwn::selectRow(int row)
{
    if (row < 0) {
        lstRoofTypes->clearSelection();
        // Clearing the selection alone would leave a current entry behind, from which the arrow
        // keys would go on.
        lstRoofTypes->setCurrentIndex(QModelIndex());
    } else {
        lstRoofTypes->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
}

// Refills the list; the entry added last (the last description) stays
// selected.
void frmNameYourOwn::reloadTypes()
{
    lstRoofTypes->clear();
    LoadRoofTypes(lstRoofTypes, false, false);
    // With an empty list count() - 1 is -1, which selectRow takes as no selection.
    selectRow(lstRoofTypes->count() - 1);
}

// Returns to browsing. TypeAction, TypeNumber and the text are left as they are, since the next
// Add or Change sets what it needs before the text box is shown again.
void frmNameYourOwn::EnableText()
{
    lstRoofTypes->setEnabled(true);
    cmdAdd->show();
    cmdChange->show();
    cmdDelete->show();
    cmdOK->hide();
    cmdCancel->hide();
    cmdClose->setEnabled(true);
    txtRoofType->hide();
}

// Starts editing. The list and Close are disabled so that the selection stays put and the user
// must end with OK or Cancel.
void frmNameYourOwn::DisableText()
{
    lstRoofTypes->setEnabled(false);
    cmdAdd->hide();
    cmdChange->hide();
    cmdDelete->hide();
    cmdOK->show();
    cmdCancel->show();
    cmdClose->setEnabled(false);
    txtRoofType->show();
    // Comes after show(), as a hidden widget can't take the focus. The reason given is not Tab, so
    // txtRoofType_GotFocus leaves the text unselected.
    txtRoofType->setFocus(Qt::OtherFocusReason);
}

void frmNameYourOwn::cmdAdd_Click()
{
    runProcedure(u"cmdAdd_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            txtRoofType->clear();
            // TypeNumber isn't set here: a new type gets its number from addRoofType when OK is
            // pressed.
            TypeAction = u"A"_s;
            DisableText();
        });
    });
}

void frmNameYourOwn::cmdChange_Click()
{
    runProcedure(u"cmdChange_Click", kModule, [&](Steps& step) {
        const int row = selectedRow();
        if (row < 0) {
            step(10, [&] { noTypeSelected(); });
            // Ends the handler, so item(row) below isn't reached with -1.
            step.leave();
        }
        step(20, [&] {
            QListWidgetItem* entry = lstRoofTypes->item(row);
            txtRoofType->setText(entry->text().trimmed());
            // The type is known by the number stored with its entry. Descriptions may repeat, so
            // the text couldn't tell two types apart.
            TypeNumber = entry->data(RoofTypeNumberRole).toInt();
            TypeAction = u"C"_s;
            DisableText();
        });
    });
}

void frmNameYourOwn::lstRoofTypes_DblClick()
{
    cmdChange_Click();
}

void frmNameYourOwn::cmdDelete_Click()
{
    runProcedure(u"cmdDelete_Click", kModule, [&](Steps& step) {
        const int row = selectedRow();
        if (row < 0) {
            step(10, [&] { noTypeSelected(); });
            step.leave();
        }
        step(20, [&] { TypeNumber = lstRoofTypes->item(row)->data(RoofTypeNumberRole).toInt(); });
        int32_t count = 0;
        step(30, [&] { count = countAssignments(MainDatabase, TypeNumber); });
        // A type with no assignments is deleted without a question; otherwise the prompt names how
        // many would be lost, and anything but OK leaves all as it was.
        if (count > 0) {
            bool confirmed = false;
            step(40, [&] {
                confirmed = MsgBox(deleteTypePrompt(count), StyleOkCancel,
                                   u"Delete Address Type?"_s)
                            == vbOK;
            });
            if (!confirmed)
                step.leave();
        }
        // The type and its assignments go first, so the list never shows a
        // type as deleted that is still stored.
        bool deleted = false;
        step(50, [&] {
            deleteRoofType(MainDatabase, TypeNumber);
            // Reached only if deleteRoofType didn't throw. Otherwise the flag stays false and the
            // entry remains in the list.
            deleted = true;
        });
        if (!deleted)
            step.leave();
        step(60, [&] {
            for (int i = 0; i < lstRoofTypes->count(); ++i) {
                if (lstRoofTypes->item(i)->data(RoofTypeNumberRole).toInt() == TypeNumber) {
                    // takeItem hands the entry over to the caller, so it has to be deleted here.
                    delete lstRoofTypes->takeItem(i);
                    const int remaining = lstRoofTypes->count();
                    // Selects the entry that moved up into the gap, or the new last one. With five
                    // entries, deleting row 1 selects min(1, 3) = 1 and deleting row 4 selects
                    // min(4, 3) = 3.
                    selectRow(remaining == 0 ? -1 : std::min(i, remaining - 1));
                    break;
                }
            }
        });
    });
}

void frmNameYourOwn::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        // Trimmed before the test, so a text of blanks counts as empty. The handler then leaves
        // before EnableText, and the user can go on typing.
        const QString text = txtRoofType->text().trimmed();
        if (text.isEmpty()) {
            step(10, [&] {
                MsgBox(u"Address Type can not be blank!"_s, StyleWarning,
                       u"Address Type Invalid"_s);
            });
            step.leave();
        }
        if (TypeAction == u"A"_s) {
            // Stays 0 if addRoofType fails, which the test below takes as nothing stored.
            int32_t number = 0;
            step(20, [&] { number = addRoofType(text); });
            // Nothing stored (the failure has been reported): go on editing.
            if (number == 0)
                step.leave();
            step(30, [&] { reloadTypes(); });
            step(40, [&] {
                DoEvents();
                // reloadTypes has selected the last entry, which needn't be the new type, so the
                // new one is looked up by its number.
                for (int i = 0; i < lstRoofTypes->count(); ++i) {
                    if (lstRoofTypes->item(i)->data(RoofTypeNumberRole).toInt() == number) {
                        selectRow(i);
                        break;
                    }
                }
            });
        } else if (TypeAction == u"C"_s) {
            step(50, [&] { renameRoofType(MainDatabase, TypeNumber, text); });
            step(60, [&] { reloadTypes(); });
        }
        step(70, [&] { EnableText(); });
    });
}

// Nothing has to be undone, because the store is first written to when OK is pressed.
void frmNameYourOwn::cmdCancel_Click()
{
    EnableText();
}

void frmNameYourOwn::cmdClose_Click()
{
    Forms::unload(this);
}

void frmNameYourOwn::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2310"_s); });
    });
}

// Arriving by Tab selects the text without its trailing blanks: for "Home  " the length goes from
// 6 down to 4, and the first four characters are selected. Any other way in leaves the selection
// alone.
void frmNameYourOwn::txtRoofType_GotFocus(bool byTabKey)
{
    if (!byTabKey)
        return;
    const QString text = txtRoofType->text();
    qsizetype length = text.size();
    while (length > 0 && text.at(length - 1).isSpace())
        --length;
    txtRoofType->setSelection(0, int(length));
}

void showTypesEditor()
{
    // An editor that is already loaded is used again; a second one is created only if the lookup
    // or the cast gives null.
    auto* editor = qobject_cast<frmNameYourOwn*>(Forms::find(u"frmNameYourOwn"_s));
    if (!editor)
        editor = Forms::create<frmNameYourOwn>();
    editor->showModal();
}

} // namespace pendrel
