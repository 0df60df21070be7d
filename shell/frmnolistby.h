#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace pendrel {

// The modal "List By Warning": may a household be saved without its List By
// name? The answer is the window's Tag, "yes" or "no"; the tick "Don't ask
// this again" is stored as number option 51. Enter and Esc answer No, and so
// does closing it from a title bar that a window manager gives it.
class frmNoListby : public Form
{
    Q_OBJECT

public:
    frmNoListby();

    QLabel* Label1;
    QCheckBox* CheckDontAsk;
    QPushButton* CommandYes;
    QPushButton* CommandNo;

    void CommandYes_Click();
    void CommandNo_Click();

protected:
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void answer(const QString& tag);
};

// Asks the List By question modally, centred on the main window; false when
// the user answered No (the save is refused), true to save without a List By.
bool askListByWarning();

} // namespace pendrel
