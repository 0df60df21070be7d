/*
 * Builds the type picker and hands out one instance, found again by its form name. Filling runs in
 * a fixed order: the preset type comes from the host window, LoadRoofTypes supplies the entries,
 * and tickOnly sets the starting ticks. OK only hides the form, so the ticks stay readable in
 * lstTypes until the form is unloaded. Callers that may load the picker use typesSelection();
 * those that must leave an unloaded picker alone use loadedTypesSelection().
 */
#include "addressbook/types/frmtypesselection.h"

#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "foundation/edition/edition.h"
#include "foundation/helpers/rooftypes.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kName = u"frmTypesSelection"_s;


// The type a freshly filled picker ticks.
int32_t presetType()
{
    if (TypesHost* host = typesHost())
        return host->pickerPresetType();
    // Without a host, -1 matches no entry and leaves the list unticked, while 0 ticks the entry
    // numbered 0.
    return IsThisOfficeEdition() ? -1 : 0;
}

} // namespace

frmTypesSelection::frmTypesSelection() : Form(kName)
{
    setWindowTitle(u"Select Types"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    lblDName = new QLabel(central);
    lblDName->setObjectName(u"lblDName"_s);
    lblDName->setStyleSheet(u"color: #404040;"_s);
    setGeometryTwips(lblDName, 120, 120, 2955, 255);
    lstTypes = new TickList(central);
    lstTypes->setObjectName(u"lstTypes"_s);
    setGeometryTwips(lstTypes, 120, 480, 3015, 2760);
    OKButton = new QPushButton(u"&OK"_s, central);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    setGeometryTwips(OKButton, 240, 3600, 1095, 375);
    cmdEditTypes = new QPushButton(u"&Edit Address Types"_s, central);
    cmdEditTypes->setObjectName(u"cmdEditTypes"_s);
    cmdEditTypes->setAutoDefault(false);
    setGeometryTwips(cmdEditTypes, 1410, 3600, 1740, 375);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(cmdEditTypes, &QPushButton::clicked, this, [this] { cmdEditTypes_Click(); });
    setFixedSize(twipsToPixels(3405), twipsToPixels(4215));
}

void frmTypesSelection::Form_Load()
{
    fillTypes();
}

void frmTypesSelection::fillTypes()
{
    const int32_t preset = presetType();
    lstTypes->clear();
    LoadRoofTypes(lstTypes, false, false);
    // Ticks live on the entries and are lost with clear(), so the preset can only be set after the
    // refill.
    lstTypes->tickOnly(preset);
}

void frmTypesSelection::OKButton_Click()
{
    // The question is asked only at a count of zero; a ticked type-0 entry counts as a choice.
    // Answering No leaves the picker open.
    if (lstTypes->tickedCount() == 0
        && MsgBox(u"You have not selected any types. are you sure you wish to continue?"_s, vbYesNo)
               == vbNo)
        return;
    hide();
}

void frmTypesSelection::cmdEditTypes_Click()
{
    showTypesEditor();
    // The refill must come before InitializeTypes: tickOnly inside it clears other ticks, whereas
    // InitializeTypes adds the stored types to those present.
    fillTypes();
    if (TypesHost* host = typesHost())
        host->InitializeTypes();
}

// Enter presses OK.
void frmTypesSelection::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Going through click() emits the button's signal, so Enter meets the same question as the
        // mouse.
        OKButton->click();
        return;
    }
    Form::keyPressEvent(event);
}

frmTypesSelection* typesSelection()
{
    if (frmTypesSelection* loaded = loadedTypesSelection())
        return loaded;
    return Forms::create<frmTypesSelection>();
}

frmTypesSelection* loadedTypesSelection()
{
    // The cast also gives nullptr when no form of that name is found.
    return qobject_cast<frmTypesSelection*>(Forms::find(kName));
}

void unloadTypesSelection()
{
    if (frmTypesSelection* loaded = loadedTypesSelection())
        Forms::unload(loaded);
}

} // namespace pendrel
