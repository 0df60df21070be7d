#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pendrel {

class TickList;

// Assigns address types to, or removes them from, every household selected
// in the edition's listing at once. The opener sets Tag to "add" or
// "remove", calls FormSetup and shows the dialog modally.
class frmTypeMaintenance : public Form
{
    Q_OBJECT

public:
    frmTypeMaintenance();

    // Caption, instructions and "Remove All Types" for the mode in Tag, and
    // the type list with nothing ticked.
    void FormSetup();

    void chkRemoveAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    QLabel* lblInstructions = nullptr;
    TickList* lstAddressTypes = nullptr;
    QCheckBox* chkRemoveAll = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The Edit menu's "Assign Address Type..." ("add") and "Remove Address
// Type..." ("remove"): loads the dialog in that mode and shows it modally.
void showTypeMaintenance(const QString& mode);

} // namespace pendrel
