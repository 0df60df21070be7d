#pragma once

#include <QList>

#include <cstdint>
#include <functional>

namespace pendrel {

// The edition's address-book window as the type picker (frmTypesSelection)
// and the type maintenance dialog (frmTypeMaintenance) reach it. The Office
// window AddressBookOE and the Home window AddressBook implement it.
class TypesHost
{
public:
    virtual ~TypesHost() = default;

    // The RoofNumbers of the households selected in the listing
    // lstAddressBook, in listing order.
    virtual QList<int32_t> selectedRoofNumbers() const = 0;

    // Ticks the household's stored types in the picker, loading it first
    // (the picker's "Edit Address Types" runs it after the editor).
    virtual void InitializeTypes() = 0;

    // Refreshes the window from the listing's current entry.
    virtual void InitializePage() = 0;

    // The type a freshly loaded picker ticks: the Office window's type
    // filter value when it shows a real type or "No Types Assigned", else
    // -1; 0 in the Home window. No entry carries -1, so nothing is ticked.
    virtual int32_t pickerPresetType() const = 0;
};

// Hands out an edition's window, loading it when it is not loaded.
using TypesHostProvider = std::function<TypesHost*()>;

// Installs the provider of an edition's window (the address-book rooms do
// so when they register their windows); an empty function removes it.
void setTypesHost(bool officeEdition, TypesHostProvider provider);

// The window of the running edition (IsThisOfficeEdition); nullptr when none
// is installed.
TypesHost* typesHost();

} // namespace pendrel
