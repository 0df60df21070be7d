#pragma once

#include "platform/forms/form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pendrel {

// The "Edit Label" dialog: one label's text for this run only. OK hides it
// (the caller reads the text, then unloads it); Cancel sets DialogCancelled
// and unloads it.
class frmEditLabel : public Form
{
    Q_OBJECT

public:
    frmEditLabel();

    // The text in the box, its line breaks as CR LF.
    QString labelText() const;
    void setLabelText(const QString& text);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

    QLabel* Label1 = nullptr;
    QPlainTextEdit* txtLabel = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pendrel
