#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace pendrel {

namespace dao {
class Database;
}

// The address types of households as stored in the main database: the types
// (RoofType) and each household's assignments (RoofTypeAssignment). Every
// change here keeps the rule that every household has at least one
// assignment row and that type 0 ("No Types Assigned") stands only alone.
// Failures are thrown (AppError, database errors) for the caller's error
// handling; every multi-row change is one transaction.

// The type numbers of a household's rows, in the order the rows come.
QList<int32_t> storedTypes(dao::Database& db, int32_t roofNumber);

// The household's type numbers separated by commas ("0" for the single
// type-0 row, empty without rows).
QString currentTypesText(dao::Database& db, int32_t roofNumber);

// Replaces the household's rows by one row per type (repeats and 0 left
// out), or by the single type-0 row when none is given, in one transaction.
void replaceHouseholdTypes(dao::Database& db, int32_t roofNumber, const QList<int32_t>& types);

// Gives every household of the list that has no row the type-0 row and
// drops the type-0 row of those that also carry a real type. Joins the
// caller's transaction.
void repairHouseholdTypes(dao::Database& db, const QList<int32_t>& roofNumbers);

// The SQL condition under which the household whose key the column (of the
// statement it stands in) holds counts as having no address type: none of
// its assignment rows leads to a stored type. A type-0 row, no row at all and
// rows whose type another user deleted meanwhile all count as none.
QString noTypesCondition(const QString& roofColumn);

// The numbers of the list that no stored type has (0 is not a type).
QList<int32_t> typesGone(dao::Database& db, const QList<int32_t>& types);

// The number of households that carry the type.
int32_t countAssignments(dao::Database& db, int32_t typeNumber);

// Adds a type with the next free number (taken and stored in one
// transaction); the description is trimmed. Returns the number, 0 when
// nothing was stored.
int32_t addRoofType(const QString& description);

// Changes a type's description (trimmed); the number stays. A type that no
// longer exists raises 3021 (no current record).
void renameRoofType(dao::Database& db, int32_t typeNumber, const QString& description);

// Deletes a type and every assignment of it in one transaction; a household
// left without rows gets the type-0 row. A type row already gone is passed
// over.
void deleteRoofType(dao::Database& db, int32_t typeNumber);

// Assigns (assign = true) or removes every type to or from every household
// of the lists, in one transaction: a missing pair is added, a present one
// deleted, others left alone. The type-0 rows are not touched: a household
// may keep its type 0 beside a new type, or be left without any row. A type
// that is no longer stored (another user deleted it meanwhile) is assigned
// to no one; the types so passed over are returned.
QList<int32_t> applyTypeMaintenance(dao::Database& db, const QList<int32_t>& roofNumbers,
                                    const QList<int32_t>& typeNumbers, bool assign);

// The texts shown when a type ticked for a household or an assignment has
// been deleted by another user meanwhile.
inline const QString DeletedTypeTitle = QStringLiteral("Deleted Address Type");
inline const QString TypeDeletedText =
    QStringLiteral("An address type ticked for this listing has been deleted by another "
                   "user.\r\n\r\nIt is no longer ticked. Press OK again to store the listing.");
inline const QString AssignedTypeDeletedText =
    QStringLiteral("An address type you ticked has been deleted by another user.\r\n\r\n"
                   "It has not been assigned.");

// The question before deleting a type that `count` households carry.
QString deleteTypePrompt(int32_t count);

} // namespace pendrel
