#pragma once

#include "addressbook/common/listingmodel.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>

namespace pendrel {

namespace dao {
class Database;
}

// What the label selection's address list shows: the households of the
// ticked address types and, when asked, their individuals, under a sort
// choice of the window's combo box.
struct AddressListRequest
{
    // The item data of the ticked types; 0 stands for "No Types Assigned",
    // which takes the households whose links all lead to type 0 or to types
    // deleted since.
    QList<int32_t> types;
    // The sort choice as the combo box shows it ("Name", "City", ...).
    QString sortChoice;
    // Individuals get entries of their own.
    bool individuals = false;
    bool office = false;

    bool operator==(const AddressListRequest&) const = default;
};

// The entries of the address list, sorted as the list keeps them (by their
// whole text, letter case ignored; equal texts in the order read). An
// entry's text is the sort key's value, "..." and the name as FormatName
// gives it (Office edition: form 1; Home edition: form 4 for a household,
// form 1 for an individual); under "Name" the name alone. Its number is the
// household's RoofNumber, or the individual's PersonNumber with its sign
// changed. Households come once however many of the types they carry.
//
// The entries read last are kept, and given again without a read as long
// as the database has not changed since (no write through this connection,
// no commit by another) and the request is the same: the window refills the
// list twice over when its sort choice changes.
class AddressEntrySource
{
public:
    // Puts the entries in `entries`, sorted. A failure leaves there the
    // entries read before it, not yet sorted.
    void read(dao::Database& db, const AddressListRequest& request,
              QList<ListingEntry>& entries);

private:
    AddressListRequest mRequest;   // what the entries kept were read for
    QList<ListingEntry> mEntries;
    std::pair<qint64, qint64> mMarks{-1, -1};
    std::weak_ptr<const void> mConnection;
};

} // namespace pendrel
