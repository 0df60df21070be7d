#pragma once

#include "exchange/import/importsources.h"
#include "platform/forms/form.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pendrel {

class frmImport;

// Runs one whole import of the window's file from one source (the window's
// location box, trimmed, and for most sources the chosen address type).
using ImportReader = std::function<void(frmImport& window)>;

// Installs the reader of a source; an empty one removes it. A source without
// a reader imports nothing.
void setImportReader(ImportSource source, ImportReader reader);

// The modal "Import Names and Addresses": the source, the address type that
// the listings receive and the file. Import checks that the file exists and
// hands over to the source's reader, or for a comma-delimited file to the
// comma-delimited import window (through Tag: the path out, "complete" or
// "error" back); afterwards the edition's address book is brought up to date
// and the menus return to the address-book mode.
class frmImport : public Form
{
    Q_OBJECT

public:
    frmImport();

    QGroupBox* Frame1;
    QRadioButton* OptionImportPendrel;
    QRadioButton* OptionImportCD;
    QRadioButton* OptionImportFX;
    QRadioButton* OptionImportKorvex;
    QLabel* LabelType;
    QComboBox* ComboCategory;
    QLabel* Label3;
    QLineEdit* TextFileLocation;
    QPushButton* CommandBrowse;
    QPushButton* CommandImport;
    QPushButton* CommandCancel;
    QPushButton* CommandHelp;

    // The selected source.
    ImportSource source() const;
    // The address type chosen for the listings (0: none).
    int32_t chosenType() const;

    void OptionImportPendrel_Click();
    void OptionImportCD_Click();
    void OptionImportFX_Click();
    void OptionImportKorvex_Click();
    void CommandBrowse_Click();
    void CommandImport_Click();
    void CommandCancel_Click();
    void CommandHelp_Click();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showTypes(bool visible);
    // Brings the address book and the menus back after an import.
    void afterImport();
};

} // namespace pendrel
