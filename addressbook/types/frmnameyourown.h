#pragma once

#include "platform/forms/form.h"

#include <QString>

#include <cstdint>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pendrel {

// The address types editor "Address Types": add a type, change a type's
// description (its number stays), delete a type with every assignment of
// it. Shown modally with no argument and no result; the openers reload
// their own lists afterwards.
class frmNameYourOwn : public Form
{
    Q_OBJECT

public:
    frmNameYourOwn();

    // The browsing state (list and Add/Change/Delete/Close) and the editing
    // state (text box with OK/Cancel).
    void EnableText();
    void DisableText();

    void cmdAdd_Click();
    void cmdChange_Click();
    void lstRoofTypes_DblClick();
    void cmdDelete_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClose_Click();
    void cmdHelp_Click();
    void txtRoofType_GotFocus(bool byTabKey);

    // "A" after Add, "C" after Change.
    QString TypeAction;
    // The type being changed or deleted.
    int32_t TypeNumber = 0;

    QListWidget* lstRoofTypes = nullptr;
    QLineEdit* txtRoofType = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;

    // The row of the selected entry, or -1.
    int selectedRow() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reloadTypes();
    void selectRow(int row);
};

// Shows the types editor modally and returns once it has closed.
void showTypesEditor();

} // namespace pendrel
