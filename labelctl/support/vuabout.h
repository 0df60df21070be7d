#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vulbl {

// The library's about box, shown modally by the control's ShowAboutBox.
class vuAbout : public QDialog
{
    Q_OBJECT

public:
    explicit vuAbout(QWidget* parent = nullptr);

    QLabel* title_lbl;
    QLabel* Label1;
    QLabel* picture;
    QPushButton* ok_btn;

    void ok_btn_Click();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace vulbl
