#pragma once

#include "platform/forms/form.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pendrel {

// The modeless "Import Progress": the row being imported, a bar, and Cancel
// Import (also Esc), which asks first and on Yes sets ImportCancelled; the
// importer ends the run at its next record. Loading it clears the flag.
class frmImportProgress : public Form
{
    Q_OBJECT

public:
    frmImportProgress();

    QLabel* LabelProgress;
    QProgressBar* ProgressBar1;
    QPushButton* CommandCancelImport;

    // Shows "Importing record row of count" and the bar at row / count.
    void showRow(int32_t row, int32_t count);

    void CommandCancelImport_Click();

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pendrel
