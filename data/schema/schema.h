#pragma once

#include "platform/dao/database.h"
#include "platform/dao/fielddef.h"

#include <QDate>
#include <QList>

namespace pendrel::schema {

// The layouts of the program's databases, as table definitions made through
// the schema editor: the main database at the current version, the base
// layout from which the upgrade chain starts, and the user's options database.

// The current schema version of the main database and its date.
inline constexpr double kCurrentVersion = 5.0;
inline const QDate kCurrentVersionDate{2011, 10, 1};

// The version and date that a main database in the base layout names; every
// step of the upgrade chain lies above it.
inline constexpr double kBaseVersion = 1.0;
inline const QDate kBaseVersionDate{1999, 1, 1};

// Sizes of the fields whose width is ours to choose.
inline constexpr int kPersonEmailSize = 50;          // Person.Email, as Roof.Email
inline constexpr int kRoofTypeDescriptionSize = 50;  // the type editor takes up to 40
inline constexpr int kOptionTextSize = 255;          // StringOptions.Option
inline constexpr int kOptionDescriptionSize = 50;    // OptionDescription of both option tables
inline constexpr int kRptBirthdayNameSize = 50;      // RptBirthday.FullName
inline constexpr int kImageNameSize = 255;           // Image.imagename
inline constexpr int kCategoryDescriptionSize = 255; // Category.Description

// Whole-number fields of the base layout whose type is ours to choose:
// Person.BirthMonthNumber and Person.BirthDayNumber hold 0 to 31.
inline constexpr dao::FieldType kDayMonthNumberType = dao::FieldType::Integer;

// The name and sort name of the household that the shipped main database
// holds; start-up recognises an untouched first-run database by it.
inline constexpr char16_t kSampleRoofName[] = u"The Smith Family";
inline constexpr char16_t kSampleSortName[] = u"Smith";

// The tables of the main database at the current version.
QList<dao::TableDef> mainTables();

// The tables of a main database in the base layout, below version 1.01:
// Roof (with RoofType and its index "RoofType"), Person (with the index
// PersonNumber), RoofType, NumberOptions, StringOptions, ProgramVersion,
// RptBirthday and RptLabels.
QList<dao::TableDef> baseMainTables();

// The tables that the options database starts with. Font, MemoOptions and
// tempDateRptTable are created by their users when missing.
QList<dao::TableDef> optionsTables();

// The tables of the image database: Image (counter key ImageNumber, the
// name, the JPEG's bytes and their count), Category (counter key
// CategoryNumber, Description) and ImageCategory (ImageNumber,
// CategoryNumber; each pair at most once).
QList<dao::TableDef> imagesTables();

// Creates whichever of the image database's tables are missing, in one
// change; a database that has them all is left untouched.
void ensureImagesTables(dao::Database& db);

// Creates the main database's tables at the current version in an empty
// database, with the helper indexes and the version row (5, 1 October 2011).
void createMainDatabase(dao::Database& db);

// Creates a main database in the base layout in an empty database, with its
// helper indexes and a version row naming `version`.
void createBaseMainDatabase(dao::Database& db, double version = kBaseVersion,
                            const QDate& versionDate = kBaseVersionDate);

// Creates the options database's starting tables in an empty database.
void createOptionsDatabase(dao::Database& db);

// Adds the layer's plain indexes for speed (keys and links) to whichever of
// their tables exist; those already there stay as they are.
void createHelperIndexes(dao::Database& db);
// Whether createHelperIndexes has an index to add to the file.
bool helperIndexesMissing(dao::Database& db);

// Adds the version row of a new database.
void addVersionRow(dao::Database& db, double version, const QDate& versionDate);

} // namespace pendrel::schema
