#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pendrel {

namespace report {
class ReportDesign;
} // namespace report

// What one kind of address report (CurrentActivity "A", "P", "C", "D") is
// built with: its font slot, help topic, column and page-kind options and
// whether phones stand in a column beside the names.
struct AddressReportKind
{
    int fontSlot = 0;
    int helpTopic = 0;      // 0: the window's topic is left as it is
    int columnOption = 0;   // 0: one column
    int plannerOption = 0;  // 0: the standard page
    bool phoneReport = false;
};

// The kind of an activity code; another code gives the empty kind.
AddressReportKind addressReportKind(const QString& activity);

// The values one build hands from its content step to the globals formula
// and the caption parameters.
struct AddressReportValues
{
    bool ShowAddress = false;
    bool ShowCountry = false;
    bool ShowCompany = false;
    bool PhoneReport = false;
    QString RoofPhoneFlags = QStringLiteral("HCWFPO");
    QString PersonPhoneFlags = QStringLiteral("HCWFPO");
    QStringList roofCaptions = QStringList(5);
    QStringList personCaptions = QStringList(5);
};

// Formats every object of the design for the font slot and lays out the
// title, letter index and footer row to each section's width; shows every
// object but the subreport object.
void formatSections(report::ReportDesign& design, int fontSlot);

// Shows and hides the objects the kind in CurrentActivity and the edition
// print, lays out the phone columns and fills `values`.
void applyReportContent(report::ReportDesign& design, AddressReportValues& values);

// The globals formula text for CurrentActivity's kind and the values.
QString globalsFormula(const AddressReportValues& values);

// What the build needs of the window it builds for.
class AddressReportView
{
public:
    virtual ~AddressReportView() = default;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setHelpTopic(int topic) = 0;
    // The hourglass (true) or the normal pointer over this window.
    virtual void setBusy(bool busy) = 0;
    virtual void zoomViewer(int percent) = 0;
    virtual void maximize() = 0;
    // Hands the design to the viewer and waits until it has laid out what
    // it shows first.
    virtual void viewReport(report::ReportDesign& design) = 0;
    virtual void makeVisible() = 0;
};

// Builds the address report of CurrentActivity from the options, the
// current printer and the report selection, and shows it in the view.
// `Report` becomes the chosen design (nullptr while none is chosen; a page
// kind other than the standard page hands the whole build to the planner
// build, DoDayTimerReportOE). The
// toolbar and both pointers come back on every way out, errors included.
void RefreshOEReport(AddressReportView& view, report::ReportDesign*& Report);

} // namespace pendrel
