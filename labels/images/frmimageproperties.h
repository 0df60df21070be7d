#pragma once

#include "platform/dao/database.h"
#include "platform/forms/form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pendrel {

// Renames one image of the library and chooses the categories it is filed
// in. The caller loads it, sets Tag to the image's number, gives it the
// preview picture and the name, calls RefreshCategories and shows it
// modally; after it is hidden a Tag of value other than 0 means OK.
class frmImageProperties : public Form
{
    Q_OBJECT

public:
    frmImageProperties();

    // Lists every category, the image's own (by the number in Tag) selected.
    void RefreshCategories();

    void cmdEdit_Click();
    void cmdOK_Click();
    void Command1_Click();   // Cancel
    void Command2_Click();   // Help

    QLabel* lblImageName = nullptr;
    QLineEdit* txtImageName = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstCategories = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* PicPreview = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    dao::Database ImagesDatabase;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
    void Form_Unload(bool& cancel) override;
};

} // namespace pendrel
