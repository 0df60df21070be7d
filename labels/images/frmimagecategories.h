#pragma once

#include "platform/dao/database.h"
#include "platform/forms/form.h"

class QGroupBox;
class QListWidget;
class QPushButton;

namespace pendrel {

// Keeps the image library's categories: adds, renames and deletes them, each
// change written at once. Shown modally from the library window and from the
// image properties dialog, which read the categories again when it closes.
class frmImageCategories : public Form
{
    Q_OBJECT

public:
    frmImageCategories();

    // Lists the categories by description, highlighting the one whose
    // description is exactly the text (none for "").
    void RefreshCategories(const QString& highlight);

    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void cmdHelp_Click();

    QGroupBox* Frame = nullptr;
    QListWidget* lstCategories = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdHelp = nullptr;

    dao::Database ImagesDatabase;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
    void Form_Unload(bool& cancel) override;

private:
    // The highlighted category's number and text; false when none is.
    bool highlighted(int32_t& number, QString& text) const;
};

} // namespace pendrel
