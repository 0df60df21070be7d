#pragma once

#include "platform/forms/form.h"
#include "reports/addressreports/addressreportbuild.h"

#include <memory>

class QPushButton;

namespace pendrel {

class ViewerButtonRow;

namespace report {
class CRViewer;
class ReportDesign;
} // namespace report

// The address report window: the viewer with the address, phone, detail or
// custom report of CurrentActivity and the Preferences, Select and Close
// buttons. It is hidden, not unloaded, by Close; the report dispatcher
// unloads it before every new report.
class frmAddressRpt : public Form, private AddressReportView
{
    Q_OBJECT

public:
    frmAddressRpt();
    ~frmAddressRpt() override;

    // The loaded window, loading it first when it is not.
    static frmAddressRpt* instance();

    // The design now shown; nullptr until the first build.
    report::ReportDesign* Report = nullptr;

    QPushButton* cmdPreferences = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;
    report::CRViewer* CRViewer1 = nullptr;

    // Builds the report of CurrentActivity and shows it.
    void RefreshOEReport();
    // Prints the report through the print dialog.
    void PrintReport();
    // The printer dialog for the report; a valid choice is carried to the
    // letter-size designs and the report rebuilt.
    void PrinterSetup();

    void cmdClose_Click();
    void cmdPreferences_Click();
    void cmdSelect_Click();
    void CRViewer1_SearchButtonClicked();
    void CRViewer1_SearchExpertButtonClicked();
    void Form_Resize();

    // The window's help topic, set by the build.
    int HelpContextID() const { return mHelpTopic; }

    // The buttons' height in twips for a screen's twips per pixel.
    static int buttonHeightTwips(double twipsPerPixelY);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // AddressReportView
    void setCaption(const QString& caption) override;
    void setHelpTopic(int topic) override { mHelpTopic = topic; }
    void setBusy(bool busy) override;
    void zoomViewer(int percent) override;
    void maximize() override;
    void viewReport(report::ReportDesign& design) override;
    void makeVisible() override;

    int mHelpTopic = 0;
    std::unique_ptr<ViewerButtonRow> mButtonRow;
};

} // namespace pendrel
