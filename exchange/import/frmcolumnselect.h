#pragma once

#include "platform/forms/form.h"

class QListWidget;
class QPushButton;

namespace pendrel {

// The modal "Column Assignment": the fields a column of the comma-delimited
// list can be given. The answer is left in Tag: "1" accepted (OK or a
// double-click; the chosen text is selectedText()), "2" cancelled. Esc opens
// the help and leaves the chooser up.
class frmColumnSelect : public Form
{
    Q_OBJECT

public:
    frmColumnSelect();

    QListWidget* ListItems;
    QPushButton* CommandOk;
    QPushButton* CommandCancel;
    QPushButton* CommandHelp;

    // Fills the list (its first entry selected).
    void setChoices(const QStringList& choices);
    QString selectedText() const;
    // Whether the first entry, "(Not Assigned)", is the selected one.
    bool firstSelected() const;

    void CommandOk_Click();
    void ListItems_DblClick();
    void CommandCancel_Click();
    void CommandHelp_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pendrel
