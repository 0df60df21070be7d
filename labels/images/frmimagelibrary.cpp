/*
 * Runs one image window in two forms: maintenance, which edits the library, and a chooser, which
 * leaves the picked image number in Tag. A category change passes through cmbCategory_Click to
 * RefreshImages and then lstImages_Click, which sets the buttons and loads the preview. Selecting
 * rows from code blocks the list's signals, so lstImages_Click is called by hand once the
 * selection is settled. LastCategoryIndex and LastImageIndex remember positions between reloads,
 * while the numbers under Qt::UserRole find an image whose row has moved. Call prepareMaintenance
 * or prepareChooser before showing the window.
 */
#include "labels/images/frmimagelibrary.h"

#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/options/options.h"
#include "labels/images/frmimagecategories.h"
#include "labels/images/frmimageproperties.h"
#include "labels/images/imagepreview.h"
#include "labels/images/imagestore.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/errors/apperror.h"
#include "platform/image/picture.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmImageLibrary";

// The text option that holds the folder images were last added from, and
// the number option that holds the image printed on labels.
constexpr int16_t kImageFolderOption = 13;
constexpr int32_t kLabelImageOption = 800;

// Centres a dialog on the window that opens it.
void centreOn(QWidget* dialog, const QWidget* owner)
{
    // Call it once the dialog has its final size and before showModal. For an owner of 500 x 400
    // at (100, 100) the centre is (349, 299); a dialog of 300 x 200 has its own centre at (149,
    // 99), so it moves to (200, 200).
    dialog->move(owner->geometry().center() - dialog->rect().center());
}

} // namespace

frmImageLibrary::frmImageLibrary() : Form(u"frmImageLibrary"_s)
{
    setWindowTitle(u"Image Library"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);

    lblTitle = new QLabel(u"Choose Image"_s, central);
    lblTitle->setObjectName(u"lblTitle"_s);
    QFont title = formFont(9.75);
    title.setBold(true);
    lblTitle->setFont(title);
    setGeometryTwips(lblTitle, 360, 120, 2535, 255);
    cmbCategory = new QComboBox(central);
    cmbCategory->setObjectName(u"cmbCategory"_s);
    setGeometryTwips(cmbCategory, 360, 480, 2775, 315);
    lstImages = new QListWidget(central);
    lstImages->setObjectName(u"lstImages"_s);
    // Several images can be selected, which Delete acts on together. Handlers that need a single
    // image ask currentImageRow.
    lstImages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setGeometryTwips(lstImages, 360, 960, 2775, 3180);
    Label1 = new QLabel(u"Preview"_s, central);
    Label1->setObjectName(u"Label1"_s);
    setGeometryTwips(Label1, 3360, 180, 2535, 255);
    PicPreview = new QLabel(central);
    PicPreview->setObjectName(u"PicPreview"_s);
    PicPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setGeometryTwips(PicPreview, 3360, 480, 3735, 3735);

    auto button = [&](const QString& name, const QString& caption, int left, int top,
                      int width) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 375);
        return b;
    };
    // Wide enough for their captions in the shipped fonts.
    cmdAdd = button(u"cmdAdd"_s, u"Add New Image..."_s, 540, 4560, 2415);
    cmdChange = button(u"cmdChange"_s, u"Change Image Properties"_s, 540, 5040, 2415);
    cmdDelete = button(u"cmdDelete"_s, u"Delete Image from Library"_s, 540, 5520, 2415);
    cmdOK = button(u"cmdOK"_s, u"&Select Image"_s, 3720, 4560, 1215);
    cmdCancel = button(u"cmdCancel"_s, u"&Cancel"_s, 5040, 4560, 855);
    cmdHelp = button(u"cmdHelp"_s, u"&Help"_s, 6000, 4560, 855);
    cmdClose = button(u"cmdClose"_s, u"Close"_s, 5040, 5520, 855);

    // The activated signal reports the user's choices and is not raised by setCurrentIndex, which
    // is why chooseCategory calls the handler itself.
    connect(cmbCategory, &QComboBox::activated, this, [this] { cmbCategory_Click(); });
    // Unlike activated, this signal is also raised when code changes the selection, so
    // RefreshImages and selectOnly block it to keep half-finished states from loading a preview.
    connect(lstImages, &QListWidget::itemSelectionChanged, this, [this] { lstImages_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    setFixedSize(twipsToPixels(7530), twipsToPixels(6075));
}

// Sets visibility, position and size from scratch, so it can be called again on a window that is
// already loaded. The visible Close button also decides what Esc presses.
void frmImageLibrary::prepareMaintenance()
{
    lblTitle->setText(u"Choose Image"_s);
    cmdOK->hide();
    cmdCancel->hide();
    cmdClose->show();
    cmdChange->show();
    cmdDelete->show();
    placeHelpAfter(cmdClose, 7320);
    setFixedHeight(twipsToPixels(6465));
}

// Help joins the row of `left`, its designed distance after it: a caption
// that took more room in the font in use moves it on, and the window keeps
// its designed margin beyond it.
void frmImageLibrary::placeHelpAfter(QPushButton* left, int windowTwips)
{
    // QRect::right() is the last pixel inside, hence the + 1. As designed, Close and Cancel both
    // end at 5040 + 855 = 5895 twips, and 105 more gives the 6000 that is the minimum here. A
    // button 10 pixels wider pushes Help 10 pixels to the right.
    const int x = std::max(twipsToPixels(6000), left->geometry().right() + 1 + twipsToPixels(105));
    cmdHelp->move(x, left->y());
    // Help as designed ends at 6000 + 855 = 6855 twips, so windowTwips - 6855 is the margin to its
    // right: 465 for a width of 7320, 765 for 7620. The margin is kept when Help has moved on.
    const int width = std::max(twipsToPixels(windowTwips),
                               cmdHelp->geometry().right() + 1 + twipsToPixels(windowTwips - 6855));
    setFixedWidth(width);
}

// The mirror of prepareMaintenance: the three maintenance buttons go, so the window can end below
// the first button row, at 5535 twips instead of 6465.
void frmImageLibrary::prepareChooser()
{
    lblTitle->setText(u"Choose Image"_s);
    cmdClose->hide();
    cmdChange->hide();
    cmdDelete->hide();
    cmdOK->show();
    cmdCancel->show();
    placeHelpAfter(cmdCancel, 7620);
    setFixedHeight(twipsToPixels(5535));
}

void frmImageLibrary::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { ImagesDatabase = openImagesDatabase(); });
        // RefreshCategories returns to the remembered category; the second call then moves to
        // "(All Categories)", so the search for the label image in step 40 does not depend on the
        // category used last.
        step(20, [&] {
            RefreshCategories();
            chooseCategory(0);
        });
        step(30, [&] { RefreshImages(); });
        step(40, [&] {
            const auto labelImage = int32_t(GetNOption(kLabelImageOption, 0));
            // Leaves this step alone, with the selection as the earlier steps left it. The same
            // holds when no listed image has the option's number.
            if (labelImage <= 0)
                return;
            for (int row = 0; row < lstImages->count(); ++row) {
                if (lstImages->item(row)->data(Qt::UserRole).toInt() == labelImage) {
                    // selectOnly raises no signal, so the buttons and the preview are brought up
                    // to date by the explicit call that follows.
                    selectOnly(row);
                    lstImages_Click();
                    return;
                }
            }
        });
    });
}

void frmImageLibrary::Form_Unload(bool& /*cancel*/)
{
    ImagesDatabase.close();
}

// With no entry current, as in an empty combo box, the answer is all categories. The result may
// also be one of the special entries, so callers that need a real category test for 1 or more.
int32_t frmImageLibrary::chosenCategory() const
{
    return cmbCategory->currentIndex() < 0 ? kAllCategories
                                           : int32_t(cmbCategory->currentData().toInt());
}

// Gives the one row to act on when several are selected. Ctrl+click can leave the current row
// unselected: with rows 2 and 5 selected, a Ctrl+click on 5 keeps 5 current but the answer is 2.
// With nothing selected it is the current row, or -1 if there is none, so callers check the
// selection or the sign first.
int frmImageLibrary::currentImageRow() const
{
    const int current = lstImages->currentRow();
    if (current >= 0 && lstImages->item(current)->isSelected())
        return current;
    for (int row = 0; row < lstImages->count(); ++row)
        if (lstImages->item(row)->isSelected())
            return row;
    return current;
}

// Replaces the whole selection without raising itemSelectionChanged. The caller must run
// lstImages_Click afterwards if the buttons, the preview and LastImageIndex are to follow.
void frmImageLibrary::selectOnly(int row)
{
    const QSignalBlocker blocker(lstImages);
    lstImages->clearSelection();
    lstImages->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// Rebuilds the combo box and, through chooseCategory, reloads the images too. The two fixed
// entries take positions 0 and 1, the categories start at 2 and "* Edit Categories" comes last.
void frmImageLibrary::RefreshCategories()
{
    runProcedure(u"RefreshCategories", kModule, [&](Steps& step) {
        QList<LibraryEntry> categories;
        step(10, [&] { categories = categoriesOf(ImagesDatabase); });
        step(20, [&] {
            const QSignalBlocker blocker(cmbCategory);
            cmbCategory->clear();
            cmbCategory->addItem(u"(All Categories)"_s, kAllCategories);
            cmbCategory->addItem(u"(Unfiled Images)"_s, kUnfiledImages);
            for (const LibraryEntry& category : categories)
                cmbCategory->addItem(category.text, category.number);
            cmbCategory->addItem(u"* Edit Categories"_s, kEditCategories);
        });
        step(30, [&] {
            // A position that the changed list no longer has, or that now
            // holds "* Edit Categories", falls back to all categories.
            int index = LastCategoryIndex;
            // With four categories the last one is at 5 and the edit entry at 6; delete one and
            // position 5 becomes the edit entry, so the index goes back to 0. Without this test,
            // cmbCategory_Click would open the category dialog again from within its own refresh.
            if (index < 0 || index >= cmbCategory->count()
                || cmbCategory->itemData(index).toInt() == kEditCategories)
                index = 0;
            chooseCategory(index);
        });
    });
}

void frmImageLibrary::chooseCategory(int index)
{
    {
        const QSignalBlocker blocker(cmbCategory);
        cmbCategory->setCurrentIndex(index);
    }
    cmbCategory_Click();
}

void frmImageLibrary::cmbCategory_Click()
{
    runProcedure(u"cmbCategory_Click", kModule, [&](Steps& step) {
        if (chosenCategory() == kEditCategories) {
            // The category dialog writes its changes itself, so no answer is read from it; the
            // combo box is rebuilt whatever the user did there.
            step(10, [&] {
                auto* categories = Forms::create<frmImageCategories>();
                centreOn(categories, this);
                categories->showModal();
            });
            step(20, [&] {
                RefreshCategories();
                // This runs cmbCategory_Click again for position 0, which reloads the images and
                // stores that position. The return below therefore skips the remaining steps, and
                // the edit entry is not remembered as the last category.
                chooseCategory(0);
            });
            return;
        }
        step(30, [&] { RefreshImages(); });
        // lstImages_Click shows the preview again as soon as an image is selected and loaded.
        step(40, [&] {
            if (lstImages->count() == 0)
                PicPreview->hide();
        });
        step(50, [&] { LastCategoryIndex = cmbCategory->currentIndex(); });
        // RefreshImages changes the list with signals blocked, so the handler is run here to match
        // the buttons and the preview to the new selection.
        step(60, [&] { lstImages_Click(); });
    });
}

// Fills the list for the chosen category and selects again by position, not by image number. After
// an edit the same position may hold another image, so callers that want a certain one search for
// its number afterwards.
void frmImageLibrary::RefreshImages()
{
    runProcedure(u"RefreshImages", kModule, [&](Steps& step) {
        QList<LibraryEntry> images;
        step(10, [&] { images = imagesIn(ImagesDatabase, chosenCategory()); });
        step(20, [&] {
            const QSignalBlocker blocker(lstImages);
            lstImages->clear();
            for (const LibraryEntry& image : images) {
                auto* item = new QListWidgetItem(image.text, lstImages);
                item->setData(Qt::UserRole, image.number);
            }
        });
        step(30, [&] {
            // A remembered row past the end, such as 7 in a list of 5, leaves nothing selected.
            if (LastImageIndex >= 0 && LastImageIndex < lstImages->count())
                selectOnly(LastImageIndex);
        });
    });
}

void frmImageLibrary::lstImages_Click()
{
    runProcedure(u"lstImages_Click", kModule, [&](Steps& step) {
        // An empty selection leaves the preview and LastImageIndex as they were; past this point
        // currentImageRow is sure to give a valid row.
        if (lstImages->selectedItems().isEmpty()) {
            step(10, [&] {
                cmdChange->setEnabled(false);
                cmdDelete->setEnabled(false);
            });
            return;
        }
        const int row = currentImageRow();
        step(20, [&] {
            cmdChange->setEnabled(true);
            cmdDelete->setEnabled(true);
        });
        step(30, [&] { LoadImage(lstImages->item(row)->data(Qt::UserRole).toInt()); });
        step(40, [&] { PicPreview->show(); });
        // Stored after the image is loaded, so that the next RefreshImages can return to this row.
        step(50, [&] { LastImageIndex = row; });
    });
}

void frmImageLibrary::LoadImage(int32_t imageNumber)
{
    LoadImageFromLibrary(PicPreview, imageNumber);
}

void frmImageLibrary::cmdAdd_Click()
{
    runProcedure(u"cmdAdd_Click", kModule, [&](Steps& step) {
        QStringList files;
        step(10, [&] {
            files = prompts().openFiles(
                u"Select Image"_s, GetSOption(kImageFolderOption),
                {u"All Files (*)"_s, u"Image Files (*.jpg *.gif *.png)"_s}, 1);
        });
        if (files.isEmpty())
            return;

        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors stack, so the one set above needs exactly one restore; the guard does
        // it on every way out, an exception included. The wait cursor therefore also stays on
        // during the message in step 50.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        // Both lists are members and would otherwise still hold the names from an earlier add.
        SkippedImages.clear();
        UnreadableImages.clear();
        int32_t category = 0;
        QString categoryText;
        int32_t last = 0;
        // Remembered before the import, so the folder is kept even if no file can be added.
        // absolutePath() has no slash at the end of an ordinary folder: "C:/art/a.png" gives
        // "C:/art" and is stored as "C:/art/".
        step(20, [&] {
            SetSOption(kImageFolderOption, QFileInfo(files.first()).absolutePath() + u'/');
        });
        step(30, [&] {
            category = chosenCategory();
            categoryText = cmbCategory->currentText();
        });
        for (const QString& path : files) {
            // Each file gets its own step, and a return inside it ends that file alone, so an
            // unreadable picture does not stop the ones after it.
            step(40, [&] {
                QTemporaryFile prepared(QDir::tempPath() + u"/pendrel-image-XXXXXX.jpg"_s);
                if (!prepared.open())
                    raiseError(75);   // Path/File access error
                // Opening created the file under a unique name; closing it lets
                // prepareLibraryPicture write to that path while the object keeps the name. The
                // file is removed when prepared goes out of scope, at the end of this step.
                prepared.close();
                Picture component;
                const QString fileName = QFileInfo(path).fileName();
                if (!prepareLibraryPicture(component, path, prepared.fileName())) {
                    UnreadableImages += fileName + u'\n';
                    return;
                }
                // The image is stored under its original file name, with the contents of the
                // temporary file. The special entries, such as all categories, are not real
                // categories and are passed as 0.
                const int32_t stored = SaveImageToBlob(ImagesDatabase, fileName,
                                                       prepared.fileName(),
                                                       category >= 1 ? category : 0,
                                                       SkippedImages);
                // Keeps the number of the last image that was stored, which step 70 selects; it
                // stays 0 if none was.
                if (stored > 0)
                    last = stored;
            });
        }
        // Puts both kinds of failure into one message and shows none when both lists are empty.
        // The answer is not used, so OK and Cancel do the same.
        step(50, [&] {
            if (SkippedImages.isEmpty() && UnreadableImages.isEmpty())
                return;
            QString text;
            if (!SkippedImages.isEmpty()) {
                text = u"Warning: the following images were not imported because there are "
                       "already images with these names in the library."_s;
                if (category >= 1)
                    text += u"\n\nThe current images were added to the category "_s
                            + categoryText;
                text += u"\n\n"_s + SkippedImages;
            }
            if (!UnreadableImages.isEmpty()) {
                if (!text.isEmpty())
                    text += u"\n"_s;
                text += u"The following files were not imported because they could not be "
                        "read as pictures.\n\n"_s
                        + UnreadableImages;
            }
            MsgBox(text, vbOKCancel, u"Images skipped"_s);
        });
        step(60, [&] { RefreshImages(); });
        step(70, [&] {
            if (last <= 0)
                return;
            // RefreshImages has just selected by the old position, so the new image is looked up
            // by number. If it is not in the list, that selection stays.
            for (int row = 0; row < lstImages->count(); ++row) {
                if (lstImages->item(row)->data(Qt::UserRole).toInt() == last) {
                    selectOnly(row);
                    break;
                }
            }
            lstImages_Click();
        });
    });
}

void frmImageLibrary::cmdChange_Click()
{
    runProcedure(u"cmdChange_Click", kModule, [&](Steps& step) {
        if (lstImages->selectedItems().isEmpty())
            return;
        const int row = currentImageRow();
        const int32_t number = lstImages->item(row)->data(Qt::UserRole).toInt();
        // A QPointer turns null when the dialog is destroyed, so the tests after showModal do not
        // touch a deleted object.
        QPointer<frmImageProperties> dialog;
        double answer = 0;
        step(10, [&] {
            dialog = Forms::create<frmImageProperties>();
            // Tag works both ways: it takes the image number in, and after showModal its value is
            // the answer, where 0 means there is nothing to reload.
            dialog->Tag = QString::number(number);
            dialog->PicPreview->setPixmap(PicPreview->pixmap());
            dialog->txtImageName->setText(lstImages->item(row)->text());
            dialog->RefreshCategories();
            centreOn(dialog, this);
            dialog->showModal();
            // Closed by its close box, it is gone: that answers as Cancel.
            answer = dialog && dialog->isFormLoaded() ? Val(dialog->Tag) : 0;
        });
        if (answer != 0) {
            step(20, [&] {
                RefreshCategories();
                RefreshImages();
            });
            // The reload may have put the image on another row, so it is found by the number taken
            // before the dialog opened. If it is no longer in the shown category, the selection
            // made by RefreshImages stays.
            step(30, [&] {
                for (int i = 0; i < lstImages->count(); ++i) {
                    if (lstImages->item(i)->data(Qt::UserRole).toInt() == number) {
                        selectOnly(i);
                        lstImages_Click();
                        break;
                    }
                }
            });
        }
        // A dialog that was merely hidden still exists, so it is unloaded here whether or not the
        // answer was 0.
        step(40, [&] {
            if (dialog)
                Forms::unload(dialog);
        });
    });
}

void frmImageLibrary::cmdDelete_Click()
{
    runProcedure(u"cmdDelete_Click", kModule, [&](Steps& step) {
        const QList<QListWidgetItem*> selected = lstImages->selectedItems();
        if (selected.isEmpty())
            return;
        int answer = vbNo;
        step(10, [&] {
            // One image is named in the question; several are asked about together, without their
            // names.
            const QString what = selected.size() == 1
                                     ? lstImages->item(currentImageRow())->text()
                                     : u"the selected files"_s;
            answer = MsgBox(u"Are you sure you want to delete "_s + what
                                + u" from your image library?"_s,
                            vbYesNo, u"Image Delete Warning"_s);
        });
        if (answer == vbNo)
            return;
        step(20, [&] {
            // The numbers are gathered from the rows before anything is deleted, as the reload in
            // step 30 destroys the items.
            QList<int32_t> numbers;
            for (int row = 0; row < lstImages->count(); ++row)
                if (lstImages->item(row)->isSelected())
                    numbers.append(lstImages->item(row)->data(Qt::UserRole).toInt());
            deleteImages(ImagesDatabase, numbers);
        });
        // The open preview shows and prints no image the library has lost.
        step(25, [&] {
            if (LabelPreviewLink* preview = labelPreviewLink())
                preview->dropDeletedLabelImage();
        });
        // The first row replaces whatever RefreshImages selected by the old position. With no
        // images left the preview is cleared, and step 40 then disables Change and Delete.
        step(30, [&] {
            RefreshImages();
            if (lstImages->count() == 0)
                PicPreview->clear();
            else
                selectOnly(0);
        });
        step(40, [&] { lstImages_Click(); });
    });
}

void frmImageLibrary::cmdOK_Click()
{
    // With no row at all Tag becomes "0", the same answer as Cancel. The form is hidden rather
    // than unloaded, so Tag can still be read.
    const int row = currentImageRow();
    Tag = row >= 0 ? QString::number(lstImages->item(row)->data(Qt::UserRole).toInt())
                   : u"0"_s;
    hide();
}

void frmImageLibrary::cmdCancel_Click()
{
    Tag = u"0"_s;
    hide();
}

void frmImageLibrary::cmdClose_Click()
{
    Forms::unload(this);
}

// Esc cancels the chooser as Cancel does, and closes the maintenance form as
// Close does.
void frmImageLibrary::keyPressEvent(QKeyEvent* event)
{
    // isVisibleTo ignores whether the window itself is shown and tells whether the button has been
    // hidden, which shows whether prepareChooser or prepareMaintenance ran last.
    if (event->key() == Qt::Key_Escape) {
        (cmdCancel->isVisibleTo(this) ? cmdCancel : cmdClose)->click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmImageLibrary::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2529"_s); });
    });
}

void showImageLibraryMaintenance()
{
    runProcedure(u"mnu_ImageLibrary_Click", u"frmMDI", [&](Steps& step) {
        step(10, [&] {
            auto* library = Forms::findOrCreate<frmImageLibrary>(u"frmImageLibrary"_s);
            // The window may be one that was already loaded, so its mode is set on each opening.
            // This also fixes its size, which centreOn needs.
            library->prepareMaintenance();
            const QList<Form*> loaded = Forms::loaded();
            // The first loaded form serves as the owner; if that is the library itself, it stays
            // where it is.
            if (loaded.first() != library)
                centreOn(library, loaded.first());
            library->showModal();
        });
    });
}

} // namespace pendrel
