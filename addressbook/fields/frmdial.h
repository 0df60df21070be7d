#pragma once

#include "platform/forms/form.h"

class QLineEdit;
class QPushButton;

namespace pendrel {

// The AutoDial window: a number box preset with the number last offered by
// the address books, a keypad that edits it and a Dial button that hands it
// to the installed dialler. Nothing is stored; the window is loaded afresh
// on every opening.
class frmDial : public Form
{
public:
    explicit frmDial(QWidget* parent = nullptr);

    void cmdNumber_Click(int index);
    void cmdDial_Click();
    void cmdDialProperties_Click();
    void cmdDialUsing_Click();
    void cmdHelp_Click();
    void cmdClose_Click();
    void txtPhoneNumber_GotFocus(Qt::FocusReason reason);

    QLineEdit* txtPhoneNumber = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* mDial = nullptr;
    QPushButton* mHelp = nullptr;
    QPushButton* mClose = nullptr;
};

// Shows the AutoDial window modal, centred on the screen, and unloads it
// when it has been closed: the main window's AutoDial command.
void showAutoDial();

} // namespace pendrel
