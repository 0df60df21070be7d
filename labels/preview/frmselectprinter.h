#pragma once

#include "platform/forms/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace pendrel {

// "Select Printer": lists the printers of the collection ("Print to PDF"
// included) and makes the chosen one the program's current printer; while
// labels or envelopes are in use the preview's control follows it.
class frmSelectPrinter : public Form
{
    Q_OBJECT

public:
    frmSelectPrinter();

    void cmdOK_Click();
    void cmdCancel_Click();

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbPrinter = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Makes the first printer of the collection named so (without regard to
// case) the current printer; while CurrentActivity is "L" or "M" the
// preview's control is pointed at it too. False when none is named so.
bool selectPrinterByName(const QString& name);

// When the current printer went away: the user is told once, the printer in
// its place is current and this dialog offers the printers that are, that
// one chosen (its Cancel keeps it). False when the printer is there.
bool choosePrinterInPlaceOfGone();

} // namespace pendrel
