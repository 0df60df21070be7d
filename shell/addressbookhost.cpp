/*
 * Holds one record of callbacks for each edition and sends the shell's requests for the address
 * book through it, so that callers deal with a plain Form. Finding or making a window goes by the
 * running edition, while the page procedures pick the record by the name of the window they are
 * given. registerAddressBook has to run first: without a create function addressBook gives nullptr
 * and the page procedures do nothing.
 */
#include "shell/addressbookhost.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "platform/forms/forms.h"

#include <QVariant>
#include <QWidget>

namespace pendrel {

namespace {

// Statics inside the function are made at the first call, so registering does not depend on the
// order in which the program's globals are set up.
AddressBookWindowType& registered(bool officeEdition)
{
    static AddressBookWindowType office;
    static AddressBookWindowType home;
    return officeEdition ? office : home;
}

// The registered type of a loaded address-book window, by its name.
const AddressBookWindowType* typeOf(Form* window)
{
    if (window == nullptr)
        return nullptr;
    for (bool office : {true, false}) {
        // An empty create marks the edition as unregistered, even if its other callbacks are set.
        if (window->objectName().compare(QLatin1String(addressBookName(office)), Qt::CaseInsensitive) == 0)
            return registered(office).create ? &registered(office) : nullptr;
    }
    return nullptr;
}

} // namespace

void registerAddressBook(bool officeEdition, AddressBookWindowType type)
{
    registered(officeEdition) = std::move(type);
}

const char* addressBookName(bool officeEdition)
{
    return officeEdition ? "AddressBookOE" : "AddressBook";
}

Form* loadedAddressBook()
{
    return Forms::find(QString::fromLatin1(addressBookName(IsThisOfficeEdition())));
}

Form* addressBook()
{
    if (Form* loaded = loadedAddressBook())
        return loaded;
    const bool office = IsThisOfficeEdition();
    if (!registered(office).create) {
        message(QStringLiteral("No address-book window is available for this edition (")
                + QString::fromLatin1(addressBookName(office)) + QStringLiteral(")."));
        return nullptr;
    }
    Form* window = registered(office).create();
    if (window == nullptr)
        return nullptr;
    Forms::load(window);
    // Callers must test the result even with a window registered, since loading can end without a
    // loaded form.
    return window->isFormLoaded() ? window : nullptr;
}

void InitializePage(Form* window)
{
    if (const AddressBookWindowType* type = typeOf(window); type && type->InitializePage)
        type->InitializePage(window);
}

void LoadListings(Form* window)
{
    if (const AddressBookWindowType* type = typeOf(window); type && type->LoadListings)
        type->LoadListings(window);
}

QWidget* lstAddressBook(Form* window)
{
    const AddressBookWindowType* type = typeOf(window);
    return type && type->lstAddressBook ? type->lstAddressBook(window) : nullptr;
}

bool addressBookEditing()
{
    // Asks for the loaded window only, so that the question does not open one.
    const Form* book = loadedAddressBook();
    if (book == nullptr)
        return false;
    for (const char* name : {"txtName", "txtFirstName", "txtIndFirstName"}) {
        // A box the window has not locked or unlocked yet counts as neither.
        const QWidget* box = book->findChild<QWidget*>(QLatin1String(name));
        const QVariant locked = box ? box->property("Locked") : QVariant();
        // An invalid QVariant converts to false, so without isValid a missing box would pass for
        // an unlocked one.
        if (locked.isValid() && !locked.toBool())
            return true;
    }
    return false;
}

} // namespace pendrel
