#pragma once

namespace pendrel {

namespace report {
class ReportDesign;
} // namespace report

// The printer set-up of the address report: the printer dialog on the design
// shown; a paper code above 41 is refused ("Size Error") and false returned.
// Otherwise the runtime printer takes the chosen orientation (the printer's
// own becomes portrait) and the three letter-size designs of that
// orientation take the design's printer, paper source, size, orientation
// (as chosen) and duplex setting; true is returned and the caller rebuilds.
bool carryPrinterSetup(report::ReportDesign& Report);

// The largest paper code the report designs take.
inline constexpr int kLargestPaperCode = 41;

} // namespace pendrel
