#include "addressbook/home/hometypepicker.h"

#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/ticklist.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"

#include <QLabel>

#include <utility>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The hidden list that holds the pending types while no picker window is
// installed.
class StandInPicker : public HomeTypePicker
{
public:
    bool isLoaded() const override { return mLoaded; }

    void load() override
    {
        // Filling again would reset each tick to false, so a loaded list is left alone.
        if (mLoaded)
            return;
        fill();
        mLoaded = true;
    }

    void unload() override
    {
        mLoaded = false;
        mEntries.clear();
    }

    void reloadList() override
    {
        fill();
        mLoaded = true;
    }

    QList<int32_t> entries() const override
    {
        QList<int32_t> types;
        for (const Entry& entry : mEntries)
            types.append(entry.type);
        return types;
    }

    QList<int32_t> tickedTypes() const override
    {
        QList<int32_t> types;
        for (const Entry& entry : mEntries) {
            if (entry.ticked)
                types.append(entry.type);
        }
        return types;
    }

    // Works on the entries already in the list and does not load it, so load() has to come first;
    // a type that is not listed changes nothing.
    void setTicked(int32_t type, bool ticked) override
    {
        for (Entry& entry : mEntries) {
            if (entry.type == type)
                entry.ticked = ticked;
        }
    }

    void showModal(const QString& householdName) override
    {
        load();
        if (mDialog)
            mDialog(*this, householdName);
    }

    std::function<void(HomeTypePicker&, const QString&)> mDialog;

private:
    struct Entry
    {
        int32_t type = 0;
        bool ticked = false;
    };

    // With the database closed the list ends up empty, yet load() still marks it loaded. Only
    // reloadList(), or unload() and then load(), reads the types again.
    void fill()
    {
        mEntries.clear();
        if (!MainDatabase.isOpen())
            return;
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select RoofTypeNumber from RoofType order by Description"_s,
            dao::RecordsetType::Snapshot);
        while (!rs.eof()) {
            mEntries.append({int32_t(rs.field(u"RoofTypeNumber"_s).toLongLong()), false});
            rs.moveNext();
        }
        rs.close();
    }

    bool mLoaded = false;
    QList<Entry> mEntries;
};

// The picker window frmTypesSelection: its ticks are the pending types.
class WindowTypePicker : public HomeTypePicker
{
public:
    bool isLoaded() const override { return loadedTypesSelection() != nullptr; }
    void load() override { typesSelection(); }
    void unload() override { unloadTypesSelection(); }
    void reloadList() override { typesSelection()->fillTypes(); }

    QList<int32_t> entries() const override
    {
        QList<int32_t> types;
        // Asking for the loaded window alone lets an unloaded picker answer with an empty list.
        if (frmTypesSelection* picker = loadedTypesSelection()) {
            for (int row = 0; row < picker->lstTypes->count(); ++row)
                types.append(picker->lstTypes->typeAt(row));
        }
        return types;
    }

    QList<int32_t> tickedTypes() const override
    {
        frmTypesSelection* picker = loadedTypesSelection();
        return picker ? picker->lstTypes->tickedTypes() : QList<int32_t>();
    }

    void setTicked(int32_t type, bool ticked) override
    {
        TickList* list = typesSelection()->lstTypes;
        for (int row = 0; row < list->count(); ++row) {
            if (list->typeAt(row) == type)
                list->setTicked(row, ticked);
        }
    }

    void showModal(const QString& householdName) override
    {
        frmTypesSelection* picker = typesSelection();
        picker->lblDName->setText(householdName);
        picker->showModal();
    }
};

StandInPicker& standIn()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static StandInPicker picker;
    return picker;
}

std::unique_ptr<HomeTypePicker>& installed()
{
    static std::unique_ptr<HomeTypePicker> picker;
    return picker;
}

std::function<void()>& editor()
{
    static std::function<void()> show;
    return show;
}

} // namespace

HomeTypePicker& homeTypePicker()
{
    if (installed())
        return *installed();
    return standIn();
}

std::unique_ptr<HomeTypePicker> installHomeTypePicker(std::unique_ptr<HomeTypePicker> picker)
{
    standIn().unload();
    return std::exchange(installed(), std::move(picker));
}

void setStandInPickerDialog(std::function<void(HomeTypePicker& picker, const QString& name)> dialog)
{
    standIn().mDialog = std::move(dialog);
}

void installTypeWindows()
{
    // The returned picker is not kept, so one installed earlier is destroyed here.
    installHomeTypePicker(std::make_unique<WindowTypePicker>());
    setAddressTypeEditor([] { showTypesEditor(); });
}

void showAddressTypeEditor()
{
    // Calling an empty std::function throws, hence the test.
    if (editor())
        editor()();
}

void setAddressTypeEditor(std::function<void()> show)
{
    editor() = std::move(show);
}

} // namespace pendrel
