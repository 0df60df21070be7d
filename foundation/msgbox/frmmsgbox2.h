#pragma once

#include "foundation/msgbox/msgbox2layout.h"
#include "platform/forms/form.h"

#include <QList>

class QCheckBox;
class QPushButton;

namespace pendrel {

class MsgTextPanel;

// The program's own message box: the wrapped message in a panel, up to ten
// buttons in a row at the bottom right and an optional "Don't Show this Again"
// box. Help, Read FAQ and Copy act without closing it; every other button
// closes it and leaves its caption in Tag.
class frmMsgBox2 : public Form
{
    Q_OBJECT

public:
    frmMsgBox2();

    // Lays the box out for a message (steps up to the modal show).
    void prepare(const QString& text, const QString& buttons, const QString& title,
                 int helpContextId, bool showAgainBox);

    // Shows the box modally and returns the caption that closed it; showAgain
    // comes back false when the box was ticked.
    QString run(bool& showAgain);

    const MsgBox2Layout& layout() const { return mLayout; }

    QWidget* picFrame;
    MsgTextPanel* picMsgText;
    QList<QPushButton*> cmdButton;
    QCheckBox* chkDontShow;

    // Presses a button as a click does.
    void cmdButton_Click(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    MsgBox2Surroundings surroundings() const;

    MsgBox2Layout mLayout;
    QString mMessage;
    bool mLeftByEscape = false;
};

// Shows the box through frmMsgBox2 and returns the pressed caption.
QString showMsgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain);

} // namespace pendrel
