#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pendrel {

// The question before a comma-delimited import: read the help first? Either
// button stores "Don't show this again" as number option 524 and opens the
// comma-delimited import window; Read Help leaves this window loaded (hidden),
// which tells that window to open the help when it first shows.
class frmCSVHelp : public Form
{
    Q_OBJECT

public:
    frmCSVHelp();

    QLabel* Label1;
    QCheckBox* chkDontShow;
    QPushButton* cmdReadHelp;
    QPushButton* cmdSkipHelp;

    void cmdReadHelp_Click();
    void cmdSkipHelp_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the comma-delimited import window modally, when there is one.
void showCommaDelimitedImport();

} // namespace pendrel
