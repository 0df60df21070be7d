#pragma once

#include <QString>

namespace pendrel {

// The date reports' work table tempDateRptTable in the user's options
// database (OptionsDatabase), which the date-report builder creates when it
// finds it missing and upgrade step 5.0 makes anew.

// True when the options database has a table whose name equals `name`
// exactly, letter case included.
bool TempTableExists(const QString& name);

// Creates tempDateRptTable in the options database, empty: RoofType,
// RoofNumber, PersonNumber (Long), DisplayName (Text 100), FirstName,
// MiddleName, LastName, Company (Text), DateType (Text 1), ReportDate (Date),
// SortName (Text), ReminderDate (Date); no index, and none of the database
// layer's checks of sizes and empty texts (its one writer, the builder, makes
// them). An existing table is reported through the error handler.
void CreateTempBirthdayReportTable();

// The table's name.
inline constexpr char16_t kTempDateReportTable[] = u"tempDateRptTable";

} // namespace pendrel
