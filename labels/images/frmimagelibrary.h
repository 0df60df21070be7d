#pragma once

#include "platform/dao/database.h"
#include "platform/forms/form.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace pendrel {

// The image library window: the categories, the images of the chosen one, a
// preview of the current image, and the commands that add, change and
// delete images. It serves two modes, which its caller prepares after
// loading it and before showing it modally: maintenance (Tools menu) and
// chooser, which answers in Tag with the chosen image's number ("0" for
// none). Closing it by its close box unloads it.
class frmImageLibrary : public Form
{
    Q_OBJECT

public:
    frmImageLibrary();

    // The maintenance form: Select and Cancel hidden, Help beside Close.
    void prepareMaintenance();
    // The chooser form: Close, Change and Delete hidden.
    void prepareChooser();

    // Rebuilds the category list and chooses the entry last chosen.
    void RefreshCategories();
    // Rebuilds the image list for the chosen category.
    void RefreshImages();
    // Shows the current image, or disables Change and Delete when no image
    // is selected.
    void lstImages_Click();
    // Chooses a category entry by position, as a click on it does.
    void chooseCategory(int index);
    void cmbCategory_Click();

    // Shows the image fitted in the preview.
    void LoadImage(int32_t imageNumber);

    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdDelete_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClose_Click();
    void cmdHelp_Click();

    QLabel* lblTitle = nullptr;
    QComboBox* cmbCategory = nullptr;
    QListWidget* lstImages = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* PicPreview = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdClose = nullptr;

    dao::Database ImagesDatabase;
    int LastCategoryIndex = 0;
    int LastImageIndex = 0;
    // What the current add command did not store: names already in the
    // library, and files that are not pictures.
    QString SkippedImages;
    QString UnreadableImages;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts Help on the row of `left` and sizes the window to it.
    void placeHelpAfter(QPushButton* left, int windowTwips);
    // The number of the chosen category entry; kAllCategories when none.
    int32_t chosenCategory() const;
    // The current entry's row: the focused one, else the first selected.
    int currentImageRow() const;
    // Makes the entry the only selected one and the current one.
    void selectOnly(int row);
};

// Tools > Image Library Maintenance: the library in its maintenance form,
// shown modally.
void showImageLibraryMaintenance();

} // namespace pendrel
