/*
 * Assigns the ticked address types to the households selected in the host's listing, or removes
 * them. The mode is held in Tag: "add" assigns and any other text removes. It is read by FormSetup
 * and again by OK and Help, so it must be set before FormSetup and stay unchanged while the dialog
 * is open. OK takes the households from the host and the types from the list, hands both to the
 * store in one call, has the host set up its page again and closes the dialog.
 */
#include "addressbook/types/frmtypemaintenance.h"

#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "addressbook/types/typestore.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/databases.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmTypeMaintenance";


} // namespace

// Builds the parts that are the same in both modes. The caption and instructions are still empty
// here and the list has no entries; FormSetup supplies them once Tag is known.
frmTypeMaintenance::frmTypeMaintenance() : Form(u"frmTypeMaintenance"_s)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    QFont large = font();
    large.setPointSizeF(9.75);
    lblInstructions = new QLabel(central);
    lblInstructions->setObjectName(u"lblInstructions"_s);
    lblInstructions->setWordWrap(true);
    lblInstructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInstructions->setFont(large);
    setGeometryTwips(lblInstructions, 120, 120, 3975, 855);
    lstAddressTypes = new TickList(central);
    lstAddressTypes->setObjectName(u"lstAddressTypes"_s);
    lstAddressTypes->setFont(large);
    setGeometryTwips(lstAddressTypes, 120, 1080, 3975, 3030);
    chkRemoveAll = new QCheckBox(u"Remove All Types"_s, central);
    chkRemoveAll->setObjectName(u"chkRemoveAll"_s);
    setGeometryTwips(chkRemoveAll, 465, 4440, 3015, 255);
    auto button = [&](const QString& name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, 4800, width, 375);
        return b;
    };
    cmdOK = button(u"cmdOK"_s, u"&OK"_s, 960, 975);
    cmdOK->setDefault(true);
    cmdCancel = button(u"cmdCancel"_s, u"&Cancel"_s, 2040, 1095);
    cmdHelp = button(u"cmdHelp"_s, u"&Help"_s, 3240, 855);
    // clicked is not emitted when code calls setChecked, so the ticks in the list change when the
    // box is pressed, not when its state is set by the program.
    connect(chkRemoveAll, &QCheckBox::clicked, this, [this] { chkRemoveAll_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    setFixedSize(twipsToPixels(4290), twipsToPixels(5310));
}

// Enter presses OK, Esc presses Cancel.
void frmTypeMaintenance::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() gives the key the same path as the mouse.
        cmdOK->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        cmdCancel->click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmTypeMaintenance::FormSetup()
{
    runProcedure(u"FormSetup", kModule, [&](Steps& step) {
        const bool assign = Tag == u"add"_s;
        step(10, [&] {
            setWindowTitle(assign ? u"Assign Address Types"_s : u"Remove Address Types"_s);
            // Removing all types makes no sense while assigning, so the box is shown in the remove
            // mode alone.
            chkRemoveAll->setVisible(!assign);
            lblInstructions->setText(
                assign ? u"Click below to assign an Address Type to all selected entries "
                         u"(highlighted in blue) on the Address Listings Screen."_s
                       : u"Click below to remove an Address Type from all selected entries "
                         u"(highlighted in blue) on the Address Listings Screen."_s);
        });
        step(20, [&] {
            lstAddressTypes->clear();
            LoadRoofTypes(lstAddressTypes, false, false);
        });
    });
}

// Works purely by ticking or clearing the entries. OK doesn't read the box, just the ticks, so
// "Remove All Types" takes the same path as types ticked by hand.
void frmTypeMaintenance::chkRemoveAll_Click()
{
    runProcedure(u"chkRemoveAll_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            if (chkRemoveAll->isChecked()) {
                lstAddressTypes->setAllTicked(true);
            } else {
                lstAddressTypes->setEnabled(true);
                lstAddressTypes->setAllTicked(false);
            }
        });
    });
}

void frmTypeMaintenance::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        // Stays empty if there is no host. The store then gets no households and changes nothing.
        QList<int32_t> households;
        step(10, [&] {
            if (TypesHost* host = typesHost())
                households = host->selectedRoofNumbers();
        });
        step(20, [&] {
            // A result that isn't empty brings up the message about a deleted type. The steps
            // after it still run, so the listing is refreshed and the dialog closes in that case
            // too.
            if (!applyTypeMaintenance(MainDatabase, households, lstAddressTypes->tickedTypes(),
                                      Tag == u"add"_s)
                     .isEmpty())
                MsgBox(AssignedTypeDeletedText, vbExclamation, DeletedTypeTitle);
        });
        // Has to follow the store call, or the page would be set up from the old assignments. The
        // host is looked up again and may be null.
        step(30, [&] {
            if (TypesHost* host = typesHost())
                host->InitializePage();
        });
        // Comes last because the steps before it still use this form's list and Tag.
        step(40, [&] { Forms::unload(this); });
    });
}

void frmTypeMaintenance::cmdCancel_Click()
{
    Forms::unload(this);
}

void frmTypeMaintenance::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(Tag == u"add"_s ? u"2590"_s : u"2595"_s); });
    });
}

// The order matters: FormSetup reads Tag, and both come before showModal so that the dialog opens
// with its texts and types in place.
void showTypeMaintenance(const QString& mode)
{
    auto* dialog = Forms::create<frmTypeMaintenance>();
    dialog->Tag = mode;
    dialog->FormSetup();
    // Centred on the main window, the program's first.
    const QList<Form*> loaded = Forms::loaded();
    // If the dialog is itself the first form, there is no other window to centre on and it isn't
    // moved. Otherwise its corner is the window's centre less its own: with a centre at x = 800
    // and a dialog 286 pixels wide, x = 800 - 142 = 658.
    if (loaded.first() != dialog)
        dialog->move(loaded.first()->geometry().center() - dialog->rect().center());
    dialog->showModal();
}

} // namespace pendrel
