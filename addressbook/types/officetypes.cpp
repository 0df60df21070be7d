#include "addressbook/types/officetypes.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "addressbook/types/typestore.h"
#include "foundation/errors/steps.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/forms/windowload.h"
#include "platform/runtime/numbers.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"AddressBookOE";
constexpr int32_t kEditTypes = -2;
constexpr int32_t kAllTypes = -1;

// The household shown: the numeric value of the hidden key box.
int32_t roofKey(const AddressBookOE& window)
{
    return int32_t(Val(window.textOf(u"txtRoofNumber"_s)));
}

int comboIndexOf(const QComboBox* combo, int32_t value, int from = 0, int to = -1)
{
    const int last = to < 0 ? combo->count() : to;
    for (int i = from; i < last; ++i)
        if (combo->itemData(i).toInt() == value)
            return i;
    return -1;
}

// After the type lists were reloaded during an edit: the filter shows the
// stored type again without running its handling; a type no longer there
// gives "All Address Types", which is then the stored one.
void showStoredFilter(AddressBookOE& window)
{
    const auto stored = int32_t(GetNOption(517, kAllTypes));
    const int index = comboIndexOf(window.cmbShowTypes, stored);
    if (index >= 0) {
        SetListIndex(window.cmbShowTypes, index);
    } else if (window.cmbShowTypes->count() > 0) {
        SetListIndex(window.cmbShowTypes, 0);
        SetNOption(517, kAllTypes);
    }
}

// Shows the picker's ticks in the type combo without running its handling:
// "No Types Assigned", the one ticked type (found by its number) or
// "Multiple Types"; the window's Tag keeps the entry.
void setComboFromTicks(AddressBookOE& window, const QList<int32_t>& ticked)
{
    QComboBox* combo = window.cmbTypes;
    int index = 0;
    if (ticked.size() == 1)
        index = std::max(comboIndexOf(combo, ticked.first(), 1, combo->count() - 2), 0);
    else if (ticked.size() > 1)
        index = combo->count() - 2;
    SetListIndex(combo, index);
    window.Tag = QString::number(index);
}

// Fills the picker with the stored types again, ticking those of the
// pending ones still stored, and shows the ticks in the combo.
void reloadPicker(AddressBookOE& window, const QList<int32_t>& pending)
{
    frmTypesSelection* picker = typesSelection();
    picker->lstTypes->clear();
    LoadRoofTypes(picker->lstTypes, false, false);
    for (int32_t type : pending)
        picker->lstTypes->addTick(type);
    setComboFromTicks(window, picker->lstTypes->tickedTypes());
}

// Selects a filter entry as a user's choice, running its handling also when
// the entry is current already.
void chooseFilter(AddressBookOE& window, int index)
{
    if (window.cmbShowTypes->currentIndex() == index)
        window.cmbShowTypes_Click();
    else
        window.cmbShowTypes->setCurrentIndex(index);
}

// The Office window as the picker and the maintenance dialog reach it.
class OfficeTypesHost : public TypesHost
{
public:
    QPointer<AddressBookOE> window;

    QList<int32_t> selectedRoofNumbers() const override
    {
        QList<int32_t> roofs;
        for (int row : window->selectedListings())
            roofs.append(window->listing->entry(row).roofNumber);
        return roofs;
    }
    void InitializeTypes() override { OfficeTypes::InitializeTypes(*window); }
    void InitializePage() override { window->InitializePage(); }
    int32_t pickerPresetType() const override
    {
        return window->cmbShowTypes->currentIndex() > 0
                   ? window->cmbShowTypes->currentData().toInt()
                   : kAllTypes;
    }
};

// The picker's ticks as the window's pending type set; none while the
// picker is not loaded.
class PickerTicks : public TickedTypes
{
public:
    QList<int32_t> tickedTypes() const override
    {
        const frmTypesSelection* picker = loadedTypesSelection();
        return picker ? picker->lstTypes->tickedTypes() : QList<int32_t>{};
    }
};

} // namespace

void OfficeTypes::cmbShowTypes_Click(AddressBookOE& window)
{
    if (StartupInProgress)
        return;
    const WindowLoad loading(&window);
    runProcedure(u"cmbShowTypes_Click", kModule, [&](Steps& step) {
        QComboBox* filter = window.cmbShowTypes;
        // The refills of a large book keep the windows painted as they go.
        step(10, [&] {
            const PaintingWhileQuerying painting(MainDatabase);
            window.LoadListings();
        });
        if (filter->currentIndex() >= 0 && filter->currentData().toInt() == kEditTypes) {
            step(20, [&] { showTypesEditor(); });
            step(30, [&] { window.LoadTypes(); });
            int32_t stored = kAllTypes;
            step(40, [&] {
                stored = int32_t(GetNOption(517, kAllTypes));
                DoEvents();
            });
            // A stored type deleted in the editor falls back to every type.
            step(50, [&] { chooseFilter(window, std::max(comboIndexOf(filter, stored), 0)); });
        }
        step(60, [&] {
            if (!window.lstAddressBook->isHidden()) {
                const PaintingWhileQuerying painting(MainDatabase);
                if (window.listing->count() > 0)
                    window.SelectListing(0);
                window.InitializePage();
            }
        });
        step(70, [&] {
            if (filter->count() > 0 && filter->currentIndex() >= 0)
                SetNOption(517, filter->currentData().toInt());
        });
    });
}

void OfficeTypes::cmbTypes_Click(AddressBookOE& window)
{
    runProcedure(u"cmbTypes_Click", kModule, [&](Steps& step) {
        QComboBox* combo = window.cmbTypes;
        const int index = combo->currentIndex();
        // A combo emptied in code has no choice to handle.
        if (index < 0)
            step.leave();
        const int32_t value = combo->itemData(index).toInt();
        if (value == kEditTypes) {
            // The pending types survive the editor, less those it deleted.
            QList<int32_t> pending;
            step(10, [&] {
                if (const frmTypesSelection* picker = loadedTypesSelection()) {
                    pending = picker->lstTypes->tickedTypes();
                } else {
                    const int kept = window.Tag.toInt();
                    if (kept > 0 && kept < combo->count() - 2)
                        pending.append(combo->itemData(kept).toInt());
                }
            });
            step(20, [&] { showTypesEditor(); });
            step(30, [&] {
                window.TypeFilterLoaded = true;
                window.LoadTypes();
                showStoredFilter(window);
            });
            step(40, [&] { reloadPicker(window, pending); });
            step.leave();
        }
        step(50, [&] { window.Tag = QString::number(index); });
        step(60, [&] {
            if (combo->currentText() == u"Multiple Types"_s && window.isVisible())
                CommandMultiTypes_Click(window);
            else
                typesSelection()->lstTypes->tickOnly(value);
        });
        step(70, [&] {
            if (value >= 1)
                window.Tag = QString::number(index);
        });
    });
}

void OfficeTypes::CommandMultiTypes_Click(AddressBookOE& window)
{
    runProcedure(u"CommandMultiTypes_Click", kModule, [&](Steps& step) {
        frmTypesSelection* picker = nullptr;
        step(10, [&] {
            picker = typesSelection();
            picker->lblDName->setText(window.textOf(u"txtName"_s));
            picker->move(window.geometry().center() - picker->rect().center());
        });
        step(20, [&] { picker->showModal(); });
        // The lists are rebuilt without the filter's handling, which would
        // rebuild the listing and show another household in mid-edit.
        step(30, [&] {
            window.TypeFilterLoaded = true;
            window.LoadTypes();
            showStoredFilter(window);
        });
        step(40, [&] { setComboFromTicks(window, typesSelection()->lstTypes->tickedTypes()); });
    });
}

void OfficeTypes::InitializeTypes(AddressBookOE& window)
{
    runProcedure(u"InitializeTypes", kModule, [&](Steps& step) {
        frmTypesSelection* picker = nullptr;
        step(10, [&] { picker = typesSelection(); });
        const int32_t key = roofKey(window);
        if (key == 0 || !picker)
            step.leave();
        step(20, [&] {
            for (int32_t type : storedTypes(MainDatabase, key))
                picker->lstTypes->addTick(type);
        });
    });
}

QString OfficeTypes::CurrentTypes(AddressBookOE& window)
{
    QString types;
    runProcedure(u"CurrentTypes", kModule, [&](Steps& step) {
        step(10, [&] { types = currentTypesText(MainDatabase, roofKey(window)); });
    });
    return types;
}

void OfficeTypes::UpdateTypes(AddressBookOE& window)
{
    runProcedure(u"UpdateTypes", kModule, [&](Steps& step) {
        if (AddressBookOE::isLocked(window.control(u"txtName"_s)))
            step.leave();
        // Not inside a save's write transaction (see PostRecord): another
        // user's save would wait for whatever the events set going.
        step(10, [&] {
            if (!MainDatabase.inTransaction())
                DoEvents();
        });
        // The old rows and the new ones change in one transaction.
        step(20, [&] {
            replaceHouseholdTypes(MainDatabase, roofKey(window),
                                  typesSelection()->lstTypes->tickedTypes());
        });
    });
}

void OfficeTypes::ReloadTypes(AddressBookOE& window)
{
    runProcedure(u"ReloadTypes", kModule, [&](Steps& step) {
        QList<int32_t> pending;
        step(10, [&] {
            if (const frmTypesSelection* picker = loadedTypesSelection())
                pending = picker->lstTypes->tickedTypes();
        });
        step(20, [&] {
            window.TypeFilterLoaded = true;
            window.LoadTypes();
            showStoredFilter(window);
        });
        step(30, [&] { reloadPicker(window, pending); });
    });
}

void registerOfficeTypes()
{
    setTypesHost(true, []() -> TypesHost* {
        static OfficeTypesHost host;
        auto* window = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
        if (!window)
            window = registerOfficeAddressBook();
        host.window = window;
        return window ? &host : nullptr;
    });
    installTickedTypes(std::make_unique<PickerTicks>());
}

} // namespace pendrel
