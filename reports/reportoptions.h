#pragma once

#include <QString>

namespace pendrel {

// The report options as the report builders need them, for the report kind
// in CurrentActivity. Each reports its own failures to ErrorProc (module
// "MISC") and, when it leaves early, answers false or the empty text.

// The title of the report: the kind's stored title or its default, every
// double quote made an apostrophe. For the date report ("B") an automatic
// title follows the kind of dates shown, and the title is stored back.
QString GetReportTitle();

// The heading of the date report's age column: "Age", "Years" or
// "Age/ Years" by the kind of dates shown.
QString GetAgeYearHeading();

// Whether names are printed last name first.
bool GetLastNameFirstValue();
// Whether the household's title is printed.
bool GetTitleValue();
// Whether the household's job title is printed.
bool GetJobTitleValue();
// Whether the individual's title is printed.
bool GetPersonTitleValue();
// Whether the individual's job title is printed.
bool GetPersonJobTitleValue();

// "True" or "False", as the report formulas read a Boolean.
QString TFString(bool value);

} // namespace pendrel
