#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace pendrel {

// The type picker as the Home address book uses it while a household is
// edited: its check-box list of every address type (in order of
// description, without "No Types Assigned") whose ticks are the household's
// pending set of types. The picker window installs itself here; until then
// a hidden list that keeps the same state stands in for it, and its modal
// showing runs the installed stand-in (nothing by default).
class HomeTypePicker
{
public:
    virtual ~HomeTypePicker() = default;

    virtual bool isLoaded() const = 0;
    // Loads the picker hidden when it is not loaded: its list holds every
    // type, none ticked. A loaded picker keeps its list and ticks.
    virtual void load() = 0;
    // Unloads the picker, dropping its ticks.
    virtual void unload() = 0;
    // Empties the list and fills it again, nothing ticked (loading first).
    virtual void reloadList() = 0;
    // The RoofTypeNumbers of the list's entries, in list order.
    virtual QList<int32_t> entries() const = 0;
    // The RoofTypeNumbers of the ticked entries, in list order.
    virtual QList<int32_t> tickedTypes() const = 0;
    // Ticks or unticks every entry of that type.
    virtual void setTicked(int32_t type, bool ticked) = 0;
    // Shows the picker modal with the household's name and returns when it
    // is hidden again; the ticks are what the user left.
    virtual void showModal(const QString& householdName) = 0;
};

// The installed picker (the stand-in list until a picker is installed).
HomeTypePicker& homeTypePicker();
// Installs a picker (nullptr restores the stand-in); returns the one it
// replaces.
std::unique_ptr<HomeTypePicker> installHomeTypePicker(std::unique_ptr<HomeTypePicker> picker);

// What the stand-in does when it is shown modal: receives the list to tick
// and the household's name. Nothing by default.
void setStandInPickerDialog(std::function<void(HomeTypePicker& picker, const QString& name)> dialog);

// Installs the type picker window frmTypesSelection as the picker and the
// types editor frmNameYourOwn as the editor.
void installTypeWindows();

// Shows the address-type editor modal and returns when it has closed
// (nothing until the editor is installed).
void showAddressTypeEditor();
// Installs the address-type editor; an empty function removes it.
void setAddressTypeEditor(std::function<void()> editor);

} // namespace pendrel
