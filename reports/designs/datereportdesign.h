#pragma once

#include <QString>

#include <memory>

namespace pendrel {

namespace report {
class ReportDesign;
}

// The date report's design BDayRpt: one design for every paper and
// orientation. It reads tempDateRptTable of the options database (tables
// 1 tempDateRptTable, 2 PersonSelections, 3 RoofSelections), takes the
// parameters ReportTitle, ReportYear, ReportMonth, AgeYearHeading and
// OfficeEdition, and shows in the page header (sPageHeader) the title
// fReportTitle and the headings tMonth, tDay, tDayofWeek, tType, tName,
// tYear and fAgeTitle, one detail row per table row (fMonth, fDay,
// fDayofWeek, fType, fName, fYear, fAge) and in the page footer
// (sPageFooter) the print date fFooterDate and the page number fFooterPage.
// Day of week and age are those of the date printed: in the reminder list
// the row's ReminderDate, else the date in ReportYear. A date without a
// year shows neither year nor age.

// Registers BDayRpt with the program's designs.
void registerDateReportDesign();

// A new BDayRpt.
std::unique_ptr<report::ReportDesign> makeBDayRpt();

// Sets the rows the design reads from its ReportMonth parameter: every row,
// or only those whose date lies in that month, in report order.
void selectDateReportRows(report::ReportDesign& design);

// The select of the work table's rows in report order (reminder date, month,
// day, name: the order the builder writes them in), of one month when
// `month` is 1 to 12.
QString dateReportRowsSql(const QString& columns, int month);

// Makes the page sections and the rule under the headings as wide as the
// paper between the margins.
void fitDateReportWidth(report::ReportDesign& design);

// The optional columns a rebuild shows; the name column always shows.
struct DateReportColumns
{
    bool dayOfWeek = false;
    bool type = false;
    bool year = false;
    bool age = false;
};

// Lays the shown columns out after the day, in the order day of week, type,
// name, year, age, and hides the others. Each heading prints whole in its
// font: a column takes the design's width or its heading's, where wider,
// and the headings of month and day grow past their columns as they need.
// Where the columns would run past the printable width, the name column
// gives way first, then every column down to its heading.
void placeDateReportColumns(report::ReportDesign& design, const DateReportColumns& shown);

} // namespace pendrel
