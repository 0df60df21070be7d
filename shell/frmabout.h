#pragma once

#include "platform/forms/form.h"

class QLabel;
class QPushButton;

namespace pendrel {

// The about box of an edition: frmAboutOE (Office) or frmAbout (Home). Shows
// the edition's picture, the version and a link to the maker's home page;
// Enter and Esc close it.
class frmAbout : public Form
{
    Q_OBJECT

public:
    explicit frmAbout(bool officeEdition);

    QLabel* picBackground;
    QLabel* LabelBuild;
    QLabel* Label8;
    QPushButton* cmdOK;

    void cmdOK_Click();
    void Label8_Click();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* mSurface = nullptr;
};

} // namespace pendrel
