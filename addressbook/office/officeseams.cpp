/*
 * Keeps one replaceable picker and one replaceable command set for the whole process, each in a
 * function-local static built on first use. The accessors read these slots and the install
 * functions swap them; the picker slot may be empty, while the command slot is kept filled.
 */
#include "addressbook/office/officeseams.h"

namespace pendrel {

namespace {

std::unique_ptr<TickedTypes>& tickedSlot()
{
    static std::unique_ptr<TickedTypes> source;
    return source;
}

std::unique_ptr<OfficeCommands>& commandsSlot()
{
    static std::unique_ptr<OfficeCommands> commands = std::make_unique<OfficeCommands>();
    return commands;
}

} // namespace

TickedTypes* tickedTypesSource()
{
    return tickedSlot().get();
}

std::unique_ptr<TickedTypes> installTickedTypes(std::unique_ptr<TickedTypes> source)
{
    // After the swap the parameter holds the former picker, so ownership goes to the caller and
    // dropping the result destroys it.
    std::swap(tickedSlot(), source);
    return source;
}

QList<int32_t> currentTickedTypes()
{
    return tickedSlot() ? tickedSlot()->tickedTypes() : QList<int32_t>{};
}

OfficeCommands& officeCommands()
{
    return *commandsSlot();
}

std::unique_ptr<OfficeCommands> installOfficeCommands(std::unique_ptr<OfficeCommands> commands)
{
    // Null is replaced before the swap because officeCommands() dereferences the slot without a
    // check.
    if (!commands)
        commands = std::make_unique<OfficeCommands>();
    std::swap(commandsSlot(), commands);
    return commands;
}

} // namespace pendrel
