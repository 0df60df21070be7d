#pragma once

#include <QList>

#include <cstdint>
#include <memory>

namespace pendrel {

class AddressBookOE;

// The address types ticked in the type picker: the household's pending set
// while it is edited. Until a picker is installed no type counts as ticked,
// as with a picker that is not loaded.
class TickedTypes
{
public:
    virtual ~TickedTypes() = default;
    virtual QList<int32_t> tickedTypes() const = 0;
};
// The installed picker, or nullptr.
TickedTypes* tickedTypesSource();
// Installs a picker (nullptr removes it); returns the one it replaces.
std::unique_ptr<TickedTypes> installTickedTypes(std::unique_ptr<TickedTypes> source);
// The ticked types of the installed picker; none without one.
QList<int32_t> currentTickedTypes();

// The record commands of the Office window, supplied by the room that owns
// them. Each defaults to doing nothing.
class OfficeCommands
{
public:
    virtual ~OfficeCommands() = default;
    virtual void add(AddressBookOE& window, int index) { (void)window; (void)index; }
    virtual void change(AddressBookOE& window, int index) { (void)window; (void)index; }
    virtual void remove(AddressBookOE& window, int index) { (void)window; (void)index; }
    virtual void ok(AddressBookOE& window, int index) { (void)window; (void)index; }
    virtual void cancel(AddressBookOE& window, int index) { (void)window; (void)index; }
    virtual void individualAdd(AddressBookOE& window) { (void)window; }
    virtual void individualChange(AddressBookOE& window) { (void)window; }
    virtual void individualDelete(AddressBookOE& window) { (void)window; }
    virtual void individualOk(AddressBookOE& window) { (void)window; }
    virtual void individualCancel(AddressBookOE& window) { (void)window; }
};
// The installed commands (a do-nothing set until one is installed).
OfficeCommands& officeCommands();
// Installs commands (nullptr restores the do-nothing set); returns the
// ones they replace.
std::unique_ptr<OfficeCommands> installOfficeCommands(std::unique_ptr<OfficeCommands> commands);

} // namespace pendrel
