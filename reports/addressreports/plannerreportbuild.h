#pragma once

#include "reports/addressreports/addressreportbuild.h"

namespace pendrel {

// The switches of one planner build, handed to the design as parameters.
struct PlannerReportFlags
{
    bool ShowAddress = false;
    bool ShowCountry = false;
    bool ShowCompany = false;
    bool ShowPhone = false;
    bool ShowCell = false;
    bool ShowFax = false;
    bool ShowPager = false;
    bool ShowOffice = false;
    bool ShowOtherPhone = false;
    QStringList roofCaptions = QStringList(5);
    QStringList personCaptions = QStringList(5);
};

// Formats every object of a planner design for the font slot: line objects
// are left alone, the subreport's first object is stretched to its
// section's edge and shown, and an object of a body section that starts
// past the edge is moved back in. Nothing else is shown or hidden.
void formatPlannerSections(report::ReportDesign& design, int fontSlot);

// Gives the phone columns the last 39 % of sRoof, the names the first 60 %.
void layPlannerColumns(report::ReportDesign& design);

// Shows and hides the objects of CurrentActivity's kind and the edition on
// a planner design and fills `flags`.
void applyPlannerContent(report::ReportDesign& design, AddressReportView& view,
                         PlannerReportFlags& flags);

// Builds the report of CurrentActivity on a planner design (page 1: the
// two-page planner spread, landscape; 2 and above: the portable page,
// portrait) and shows it. Only the orientation of the page is set: paper
// and margins are the design's own. `Report` becomes the planner design.
void DoDayTimerReportOE(AddressReportView& view, report::ReportDesign*& Report,
                        const int& plannerPage);

} // namespace pendrel
