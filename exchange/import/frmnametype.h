#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pendrel {

// The modal "Choose Name Type": whether a listing that arrives without names
// is an individual or a business. The answer is left in Tag: "person",
// "business" or "cancel" (Cancel Import, also Esc). Hidden, not unloaded,
// after each answer, so the answer and the tick hold for the run.
class frmNameType : public Form
{
    Q_OBJECT

public:
    frmNameType();

    QLabel* lblName;
    QLabel* Label1;
    QPushButton* cmdPerson;
    QPushButton* cmdBusiness;
    QCheckBox* CheckDoAlways;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;

    void cmdPerson_Click();
    void cmdBusiness_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(const QString& tag);
};

} // namespace pendrel
