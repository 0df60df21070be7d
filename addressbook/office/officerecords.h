#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace pendrel {

class AddressBookOE;
class RowLocks;

// The most characters a household or individual title holds.
inline constexpr int kTitleLength = 20;

inline const QString RoofTable = QStringLiteral("Roof");
inline const QString PersonTable = QStringLiteral("Person");

// The text of one of the window's boxes, by its name.
using BoxText = std::function<QString(const QString& name)>;

// ---- Row locks of this program -----------------------------------------

// The row locks of this program on the main database (MainDatabase), opened
// on first use and again when another main database has been opened.
RowLocks& officeRowLocks();

// The row that the window's edit holds locked, from Change until OK or
// Cancel ends the edit; takes it without waiting and returns false when
// another user holds it. A lock held before is given back first.
bool takeEditLock(const QString& table, int32_t key);
// Gives back the edit's lock, if any.
void releaseEditLock();
// The row the edit holds, if any.
std::optional<std::pair<QString, int32_t>> heldEditLock();

// ---- Checks --------------------------------------------------------------

// The first failing check of the pages: its message, title, the tab (1-3)
// brought forward and the box that takes the focus.
struct ValidationFailure
{
    QString message;
    QString title;
    int tab = 1;
    QString box;
};

// The household's checks in order, then the individual's unless that page is
// blank.
std::optional<ValidationFailure> validateRecord(const BoxText& box, bool individualsBlank);

// ---- Rows ----------------------------------------------------------------

// Column names with their values, in the order they are written.
using ColumnValues = QList<std::pair<QString, QVariant>>;

// The household's columns in the order they are written, RoofName and
// sortName last (derived, at most 50 characters).
ColumnValues roofColumns(const BoxText& box);
// The individual's columns in the order they are written.
ColumnValues personColumns(const BoxText& box);

// Whether a stored household has the same first, middle and last name and
// company (the database's text comparison).
bool duplicateRoof(const BoxText& box);

// Writes the household row on MainDatabase, which must be inside a
// transaction: the row of that key, or a new row under a new key when the
// key is 0 or its row is gone. Returns the row's key.
int32_t writeRoof(int32_t key, const ColumnValues& columns);
// Writes the individual row of that household the same way; returns its key.
int32_t writePerson(int32_t roofKey, int32_t personKey, const ColumnValues& columns);

// ---- Deleting ------------------------------------------------------------

// What a delete did: deleted; nothing, another user holding a row; nothing,
// the row no longer being the one the user chose: another user deleted it
// (gone) or changed it (a row is still stored under its key).
enum class DeleteOutcome { Deleted, Locked, Gone, Changed };

// Tells, under the row's lock, whether the stored row is still the one the
// user chose from a listing.
using StillListed = std::function<bool()>;

// Deletes a household with its individuals and its address types in one
// transaction, after taking the locks of its row and its individuals' rows;
// false, with nothing deleted, when another user holds one of them.
bool deleteRoof(RowLocks& locks, int32_t roofKey);
// The same, deleting nothing when the household, asked under its lock, is
// no longer the one listed.
DeleteOutcome deleteRoof(RowLocks& locks, int32_t roofKey, const StillListed& stillListed);
// Deletes an individual after taking its lock; false when another user
// holds it.
bool deletePerson(RowLocks& locks, int32_t personKey);
DeleteOutcome deletePerson(RowLocks& locks, int32_t personKey, const StillListed& stillListed);

// The text shown when a delete meets a row another user edits.
inline const QString DeleteLockedText = QStringLiteral(
    "The Record you are trying to delete is currently being edited.  Please try again later.");

// The texts shown when another user deleted what a command was about.
inline const QString DeletedRecordTitle = QStringLiteral("Deleted Record");
inline const QString ChangeDeletedText = QStringLiteral(
    "The record you are attempting to change has been deleted by another user.");
inline const QString DeleteDeletedText = QStringLiteral(
    "The record you are attempting to delete has been deleted by another user.");
// The texts shown when another user changed what a command was about.
inline const QString ChangedRecordTitle = QStringLiteral("Changed Record");
inline const QString ChangeChangedText =
    QStringLiteral("The record you are attempting to change has been changed by another user."
                   "\r\n\r\nThe listing shows it as it is now.");
inline const QString DeleteChangedText =
    QStringLiteral("The record you are attempting to delete has been changed by another user."
                   "\r\n\r\nIt has not been deleted.");
inline const QString HouseholdDeletedText =
    QStringLiteral("The household of this individual has been deleted by another user.\r\n\r\n"
                   "The individual has not been stored.");

// Installs the household and individual commands of the Office window.
void installOfficeRecordCommands();

} // namespace pendrel
