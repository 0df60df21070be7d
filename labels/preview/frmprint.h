#pragma once

#include "platform/forms/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QKeyEvent;
class QSpinBox;

namespace pendrel {

// The "Print" dialog of the label preview: the printer that will be used, all
// sheets or a range of them, and the copies. OK checks the entries and hides
// the dialog, which stays loaded with them for the caller to read and for the
// next print; Cancel unloads it. The caller sets txtToTag (the number of
// sheets, the bound of a typed range) and txtTo before each showing.
class frmPrint : public Form
{
    Q_OBJECT

public:
    frmPrint();

    void optAll_Click();
    void optPages_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* Label1 = nullptr;
    QLabel* lblPrinter = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optAll = nullptr;
    QRadioButton* optPages = nullptr;
    QLabel* lblFrom = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLabel* lblTo = nullptr;
    QLineEdit* txtTo = nullptr;
    QString txtToTag;
    QLabel* Label4 = nullptr;
    QLineEdit* txtCopies = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape cancels, as Cancel does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void enableRange(bool enabled);
};

} // namespace pendrel
