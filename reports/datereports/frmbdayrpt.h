#pragma once

#include "platform/forms/form.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class QPushButton;

namespace pendrel {

class ViewerButtonRow;

namespace report {
class CRViewer;
class ReportDesign;
} // namespace report

// The date report window: the birthday and anniversary (important date)
// report "B" and the reminder report "R" of CurrentActivity, shown in the
// report viewer from the design BDayRpt over tempDateRptTable. It stays
// loaded after Close, with its design, ReportYear and ReportMonth, until the
// shell unloads it.
class frmBDayRpt : public Form
{
    Q_OBJECT

public:
    frmBDayRpt();
    ~frmBDayRpt() override;

    // The loaded window, loading it first when it is not.
    static frmBDayRpt* instance();
    // The loaded window, or nullptr.
    static frmBDayRpt* loaded();

    // Refills the work table and lays the report out again with the current
    // options, margins, fonts and parameters, then shows it.
    void RefreshReport();
    // Prints the report as last built, through the print dialog.
    void PrintReport();
    // The printer set-up for the report, then a rebuild for the chosen paper.
    void PrinterSetup();
    // Sends the report's households and individuals, in report order, to the
    // label and envelope preview.
    void DoEnvix();
    // Marks every household and individual with a date of the kind as listed
    // and selected (0 birthdays, 1 anniversaries, else both; a negative kind
    // becomes 0).
    void SelectAll(int16_t& kind);

    void cmdSelect_Click();
    void CommandPreferences_Click();
    void cmdClose_Click();
    void cmdLabels_Click();
    void cmdEnvelopes_Click();

    // The report's design; kept from load to unload.
    report::ReportDesign* Report() const { return mReport.get(); }
    // The help topic of the report shown.
    int HelpContextID = 0;

    QPushButton* CommandPreferences = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdLabels = nullptr;
    QPushButton* cmdEnvelopes = nullptr;
    QPushButton* cmdClose = nullptr;
    report::CRViewer* CRViewer1 = nullptr;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setBusy(bool busy);
    void placeColumns();

    std::unique_ptr<report::ReportDesign> mReport;
    std::unique_ptr<ViewerButtonRow> mButtonRow;
};

// Opens the date report of a code ("B" or "R"): loads the window when it is
// not loaded, rebuilds the report and shows the window. The report
// dispatcher calls it after it has chosen the report's selections and menus.
void showDateReport(const QString& code);

// The signed record ids of the work table's rows in report order (a
// household's RoofNumber, an individual's PersonNumber negated), of
// ReportMonth only when it is set; entry 0 is 0 and unused. Empty when no
// row qualifies.
QList<int32_t> dateReportLabelIds();

} // namespace pendrel
