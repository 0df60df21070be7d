#pragma once

#include "platform/dao/database.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace pendrel {

// The database export of the export window ("Microsoft Access"): the
// households of the ticked address types, all their individuals, their
// assignments to the ticked types and those types, in a database file of the
// program's own layout made from the shipped template "Export.mdb". The
// program opens such a file like any of its databases (import, viewer,
// restore).
//
// The work is done on a copy of the template, "qlnpndTemp.mdb" in the
// options database's folder, in one transaction; the finished copy is then
// copied to the target under a temporary name and renamed into place. Keys
// (RoofNumber, PersonNumber, RoofTypeNumber) keep their values.
//
// A failure goes to the error handler; one that the user does not get past
// ends the whole export: the copy is closed and deleted, the pointer comes
// back, no target is written and no success is announced.

inline constexpr char16_t kExportTemplateName[] = u"Export.mdb";
inline constexpr char16_t kExportTempName[] = u"qlnpndTemp.mdb";

// The template in the program folder's "data" folder, its name found without
// regard to case; the path it would have when it is missing.
QString exportTemplatePath();
// The temporary copy beside the options database.
QString exportTempPath();

// The whole export to TargetPath; `types` are the ticked RoofTypeNumbers (0
// for "No Types Assigned"). ExportCount receives the households written.
// Returns true when the target was written and the closing message shown.
bool ExportDatabase(const QString& TargetPath, const QList<int32_t>& types, int32_t& ExportCount);

// The four copy steps, each on the open copy and inside its transaction;
// each returns false when it failed and the user did not get it through.

// Copies the main database's version row over the copy's first row; a main
// database without one leaves the template's.
bool ExportProgramVersion(dao::Database& copy);
// Appends the chosen address types that exist.
bool ExportRoofType(dao::Database& copy, const QList<int32_t>& types);
// Appends the households of the chosen types with every individual of
// theirs, counting the households into ExportCount.
bool ExportRoofPerson(dao::Database& copy, const QList<int32_t>& types, int32_t& ExportCount);
// Appends the assignment rows of the chosen types.
bool ExportRoofTypeAssignment(dao::Database& copy, const QList<int32_t>& types);

// The closing message's text: "1 record" or the count and " records", then
// " successfully exported to: ", two line breaks and the path.
QString databaseClosingText(int32_t count, const QString& path);

} // namespace pendrel
