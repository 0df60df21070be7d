#pragma once

#include "addressbook/find/findterms.h"
#include "platform/dao/database.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <atomic>

namespace pendrel {

class Row;

// One line of a Find window's result list and its item data.
struct FindRow
{
    QString text;
    qint32 itemData = 0;
    bool operator==(const FindRow&) const = default;
};

} // namespace pendrel

// Long lists of lines grow by moving their bytes.
Q_DECLARE_TYPEINFO(pendrel::FindRow, Q_RELOCATABLE_TYPE);

namespace pendrel {

// The line shown when a search finds nothing.
inline constexpr char16_t kNothingFound[] = u"Nothing Found";

// What a search asks for: the levels, the ticked field boxes (by object
// name) and the search text as typed.
struct FindRequest
{
    bool households = false;
    bool individuals = false;
    QSet<QString> ticked;
    QString text;
};

// The search text as searched: the typed text without the blanks at its ends.
QString preparedSearchText(const QString& typed);

// The result lines of a search on the database, households first, each level
// in the order of its rows (the list sorts them), read as scanFindRows reads
// them. No line for "Nothing Found". The database is only read.
QList<FindRow> findRows(dao::Database& db, FindEdition edition, const FindRequest& request);

// Sorts lines as the sorted result list shows them: by text without regard
// to case, lines of equal text in the order they came.
void sortFindRows(QList<FindRow>& rows);

// Where each line goes in that order: the place of rows[i] is positions[i].
// Empty when `stop` is set meanwhile.
QList<qsizetype> sortedPositions(const QList<FindRow>& rows,
                                 const std::atomic<bool>* stop = nullptr);

// The Home edition's line of a household: RoofName when sortName equals it,
// else sortName, "..." and RoofName (a Null part adds nothing and is never
// equal).
QString homeHouseholdLabel(const Row& roof);

// An individual's name as the Home edition lists it: FirstName, a blank and
// LastName, trimmed.
QString homePersonName(const Row& person);

// The hit that a chosen line hands to the address book.
struct FoundHit
{
    qint32 roofNumber = 0;
    QString personName;
    bool operator==(const FoundHit&) const = default;
};

// Home: the household's key made positive, and for an individual's line the
// text after its first "......." (the individual's name).
FoundHit homeHandOver(const FindRow& row);

// Office: the line's key; the Office address book selects households only.
FoundHit officeHandOver(const FindRow& row);

} // namespace pendrel
