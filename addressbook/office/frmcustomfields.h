#pragma once

#include "platform/forms/form.h"

#include <QList>

class QLineEdit;

namespace pendrel {

// The dialog "Custom Field Headings": the headings of the five household
// and five individual custom fields, kept as text options 500 to 504 and
// 510 to 514 in the main database.
class frmCustomFields : public Form
{
    Q_OBJECT

public:
    frmCustomFields();

    // The household boxes ("txtMain1" to "txtMain5"), then the individual
    // boxes ("txtInd1" to "txtInd5").
    QList<QLineEdit*> boxes;

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The Tools menu's Custom Fields command: the dialog shown modally, then
// the Office address book refreshed when it is loaded.
void mnuEditCustom_Click();

} // namespace pendrel
