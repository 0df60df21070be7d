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

    // Whether the last showing ended with OK; Cancel, Escape and closing the
    // window leave it false.
    bool chosen() const { return mChosen; }

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool mChosen = false;
};

// Makes the first printer of the collection named so (without regard to
// case) the current printer; while CurrentActivity is "L" or "M" the
// preview's control is pointed at it too. False when none is named so.
bool selectPrinterByName(const QString& name);

// What became of the current printer before a print.
enum class PrinterInPlace {
    There,      // it is still there
    Chosen,     // it went away and the user chose one in its place
    Cancelled,  // it went away and the user cancelled the choice: no print
};

// When the current printer went away: the user is told once, the printer in
// its place is current and this dialog offers the printers that are, that
// one chosen. Its Cancel keeps that printer current and cancels the print.
PrinterInPlace choosePrinterInPlaceOfGone();

} // namespace pendrel
