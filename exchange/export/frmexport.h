#pragma once

#include "platform/forms/form.h"

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pendrel {

class TickList;

// The "Export Listings" dialog: the target file, the address types to
// export, the format (comma-delimited, or a database of the program's
// layout) and whether individuals come along. OK checks the choice, asks
// before replacing a file, runs the export of the format and closes. The
// export folder, the format and the Include Individuals box are kept as
// options 600 to 602.
class frmExport : public Form
{
    Q_OBJECT

public:
    frmExport();

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdBrowse_Click();
    void chkSelectAll_Click();
    void optCSV_Click();
    void optAccess_Click();

    // The ticked entries' type numbers, in list order.
    QList<int32_t> tickedTypes() const;

    QLabel* lblFrom = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLabel* lblDatabase = nullptr;
    TickList* lstTypes = nullptr;
    QCheckBox* chkSelectAll = nullptr;
    QGroupBox* fraFormat = nullptr;
    QRadioButton* optCSV = nullptr;
    QCheckBox* chkInd = nullptr;
    QRadioButton* optAccess = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // The rows counted by the export run from this window.
    int32_t ExportCount = 0;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts the format's extension on the file name (see formatFileName).
    void switchExtension(const QString& extension);
};

// The file name after a switch to the format of `extension` (".csv" or
// ".mdb"): a blank name stays, one already ending in the extension (any
// letter case) stays, a name of four characters or more loses its last four
// for the extension, and a shorter one gets the extension appended.
QString formatFileName(const QString& text, const QString& extension);

// The first of the OK checks that a choice fails, as its message box says it;
// an empty title when the choice passes them all.
struct ExportCheck
{
    QString title;
    QString text;
    enum class Focus { FileName, Types, None };
    Focus focus = Focus::FileName;   // the control that takes the focus afterwards
};
ExportCheck checkExportChoice(const QString& name, bool access, bool anyTypeTicked,
                              bool templateFound);

} // namespace pendrel
