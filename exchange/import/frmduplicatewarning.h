#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pendrel {

// The modal "Duplicate Warning": what to do with a listing whose name the
// address book holds already. The answer is left in Tag: "add", "replace" or
// "skip" ("addall", "replaceall", "skipall" with "Do this for every
// duplicate" ticked) or "cancelimport" (Stop Importing, also Esc). Hidden,
// not unloaded, after each answer, so the tick stays for the run.
class frmDuplicateWarning : public Form
{
    Q_OBJECT

public:
    frmDuplicateWarning();

    QLabel* LabelWarningText;
    QPushButton* CommandReplace;
    QPushButton* CommandAdd;
    QPushButton* Commandskip;
    QPushButton* CommandStopImporting;
    QPushButton* CommandHelp;
    QCheckBox* CheckDoAlways;

    void CommandAdd_Click();
    void CommandReplace_Click();
    void Commandskip_Click();
    void CommandStopImporting_Click();
    void CommandHelp_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Leaves the answer (with "all" when the tick is set) and ends the showing.
    void answer(const QString& tag, bool always);
};

} // namespace pendrel
