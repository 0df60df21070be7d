#pragma once

#include "platform/dao/database.h"

#include <QString>

namespace pendrel::schema {

// The starting databases shipped in the program's data folder, which start-up
// copies into place when the user has none: "pnd10db.shell" (the main
// database) and "options.shell" (the options database).

inline constexpr char16_t kStartingMainDatabaseName[] = u"pnd10db.shell";
inline constexpr char16_t kStartingOptionsDatabaseName[] = u"options.shell";
// The empty image database that start-up copies beside the main database
// when none lies there.
inline constexpr char16_t kStartingImagesDatabaseName[] = u"images.mdb";

// Writes the starting main database to `path`: the current layout, one sample
// household and the settings that a database brought up by the upgrade chain
// holds. The file is written under a temporary name and renamed into place,
// replacing an existing one.
void writeStartingMainDatabase(const QString& path);

// Writes the starting options database to `path`, as above: its starting
// tables and the numeric settings that the Office edition keeps there.
void writeStartingOptionsDatabase(const QString& path);

// Writes the starting image database to `path`, as above: its three tables,
// without rows.
void writeStartingImagesDatabase(const QString& path);

// Adds the sample household "The Smith Family" (sort name "Smith") with its
// assignment to no address type, as key 1, to a main database at the current
// version.
void addSampleHousehold(dao::Database& db);

} // namespace pendrel::schema
