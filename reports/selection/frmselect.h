#pragma once

#include "labels/labeltexts/addresschecklist.h"
#include "labels/labeltexts/checklist.h"
#include "platform/forms/form.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pendrel {

// The report selection dialog "Report Selection": the report's title and
// the households (for the date reports also the individuals) it covers,
// chosen by address type and then name by name. OK stores the title and
// rewrites the report selection tables; Cancel stores nothing and sets
// DialogCancelled. Both hide the dialog, which keeps its state until it is
// unloaded.
class frmSelect : public Form
{
    Q_OBJECT

public:
    // The dialog for a report code (the code in CurrentActivity when none is given).
    explicit frmSelect(const QString& code = QString());

    QString reportCode() const { return mCode; }

    void RefreshDisplay();
    void DisplayCount();
    void lstTypes_Click();
    void lstSelections_Click();
    void cmdTypesSelect_Click();
    void cmdTypesClear_Click();
    void cmdSelectNames_Click();
    void cmdClearNames_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* lblReportTitle = nullptr;
    QLineEdit* txtReportTitle = nullptr;
    QLabel* lblSelectList1 = nullptr;
    CheckList* lstTypes = nullptr;
    QLabel* lblCount = nullptr;
    AddressCheckList* lstSelections = nullptr;
    QPushButton* cmdTypesSelect = nullptr;
    QPushButton* cmdTypesClear = nullptr;
    QPushButton* cmdSelectNames = nullptr;
    QPushButton* cmdClearNames = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setBusy(bool busy);
    void tickAllNames(bool ticked);

    QString mCode;
    // While the dialog itself ticks or clears address types.
    bool mIgnoreTypeClicks = false;
    // While the names buttons tick or clear every name: the count is
    // written once at the end.
    bool mTickingNames = false;
};

// Shows the report selection dialog modally for a report code, loading it
// when it is not loaded (or was loaded for another code). putTitle puts the
// report's stored title into the title box first, as the date report window
// does; the address report window leaves the box as the user left it.
// Clears DialogCancelled before it shows the dialog; true when OK stored the
// selection, false when it was cancelled and the caller skips its rebuild.
bool showReportSelect(const QString& code, bool putTitle);

} // namespace pendrel
