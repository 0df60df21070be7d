#pragma once

namespace pendrel {

namespace report {
class ReportDesign;
class ReportObject;
} // namespace report

// Gives a report object its size and weight by its name, from the report
// font (PictureFont) rounded to whole points: titles, names, letter index,
// footers and date headings each have their own size, cap and boldness.
// Objects of other names are left as they are; bold is never cleared.
void TweakFontOE(report::ReportObject& obj);

// Hides (true) or shows (false) every object of the report's own sections
// except lines; a subreport counts as one object. Nothing happens without a
// report.
void SuppressAll(report::ReportDesign* report, const bool& suppress);

} // namespace pendrel
