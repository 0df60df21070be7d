#pragma once

#include "platform/forms/form.h"

class QLineEdit;
class QPushButton;

namespace pendrel {

// The page set-up dialog: the four report margins in inches. OK stores them
// and rebuilds the open report (address, phone, detail and custom reports
// through the address report window, the date reports here); Cancel stores
// nothing.
class frmPageSetup : public Form
{
    Q_OBJECT

public:
    frmPageSetup();

    void CommandOk_Click();
    void CommandCancel_Click();

    QLineEdit* TextTopMargin = nullptr;
    QLineEdit* TextBottomMargin = nullptr;
    QLineEdit* TextLeftMargin = nullptr;
    QLineEdit* TextRightMargin = nullptr;
    QPushButton* CommandOk = nullptr;
    QPushButton* CommandCancel = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the page set-up modally while a report is the current activity
// ("A", "P", "D", "C", "B" or "R"); does nothing otherwise.
void showPageSetup();

// A margin as the dialog shows it: a decimal number with a full stop and no
// trailing zeros ("1", "0.5", "2.125").
QString marginText(double inches);

} // namespace pendrel
