// The image library window driven offscreen with scripted dialogs: adding
// files, the category list, deleting, the chooser's answer and the
// maintenance form.

#include "imagesfixture.h"

#include "foundation/options/options.h"
#include "labels/images/frmimagecategories.h"
#include "labels/images/frmimagelibrary.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

class ImageLibraryWindow : public test::ImageLibraryTest
{
protected:
    static frmImageLibrary* open()
    {
        auto* library = Forms::create<frmImageLibrary>();
        library->prepareMaintenance();
        library->show();
        return library;
    }

    static QStringList listed(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }

    static QStringList selected(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected())
                texts.append(list->item(row)->text());
        return texts;
    }

    static QStringList entries(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    static int indexOf(const QListWidget* list, const QString& text)
    {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == text)
                return row;
        return -1;
    }

    // Picks a category entry as the user does.
    static void pick(frmImageLibrary* library, const QString& text)
    {
        const int index = library->cmbCategory->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        library->cmbCategory->setCurrentIndex(index);
        emit library->cmbCategory->activated(index);
    }

    // Whether the preview shows a picture of more than one colour.
    static bool previewShowsAPicture(frmImageLibrary* library)
    {
        if (!library->PicPreview->isVisible() || library->PicPreview->pixmap().isNull())
            return false;
        const QImage shown = library->PicPreview->pixmap().toImage();
        return shown.pixel(0, 0) != shown.pixel(shown.width() / 2, shown.height() / 2);
    }
};

// Several files at once, one whose name is stored already and one that is
// not a picture: the others are stored in the dialog's order and filed in
// the chosen category, the box names both kinds of skipped file, the folder
// is kept, and the image stored last is the one selected.
TEST_F(ImageLibraryWindow, AddingSeveralFilesStoresThePicturesAndNamesWhatWasSkipped)
{
    dao::Database db = images();
    const int32_t sea = addCategory(db, u"Sea"_s);
    const int32_t harbour = store(picture(u"Harbour.png"_s, 500, 300));
    const QStringList files{picture(u"Lighthouse.jpg"_s, 1600, 1201),
                            picture(u"HARBOUR.Night.gif"_s, 60, 40),
                            notAPicture(u"Shopping.png"_s), picture(u"Dunes.png"_s, 300, 300)};
    frmImageLibrary* library = open();
    pick(library, u"Sea"_s);
    SetSOption(13, u"/somewhere/else/"_s);

    scriptedPrompts().answerFiles(files);
    scriptedPrompts().answer(vbOK);
    library->cmdAdd_Click();

    const auto& asked = scriptedPrompts().asked;
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].title, u"Select Image"_s);
    EXPECT_EQ(asked[0].folder, u"/somewhere/else/"_s);
    EXPECT_EQ(asked[0].filters.value(asked[0].chosenFilter), u"Image Files (*.jpg *.gif *.png)"_s);
    EXPECT_EQ(asked[1].title, u"Images skipped"_s);
    EXPECT_EQ(asked[1].style, vbOKCancel);
    EXPECT_EQ(asked[1].text,
              u"Warning: the following images were not imported because there are already "
              "images with these names in the library.\n\nThe current images were added to the "
              "category Sea\n\nHarbour\n\nThe following files were not imported because they "
              "could not be read as pictures.\n\nShopping.png\n"_s);

    EXPECT_EQ(GetSOption(13), mPictures.path() + u'/');
    EXPECT_EQ(listed(library->lstImages), (QStringList{u"Dunes"_s, u"Harbour"_s, u"Lighthouse"_s}));
    EXPECT_EQ(selected(library->lstImages), QStringList{u"Dunes"_s});
    EXPECT_EQ(library->lstImages->currentRow(), 0);
    EXPECT_TRUE(previewShowsAPicture(library));
    EXPECT_EQ(imageNames(), (QStringList{u"Dunes"_s, u"Harbour"_s, u"Lighthouse"_s}));

    QList<int> filedInSea;
    for (const auto& [image, category] : filings())
        if (category == sea)
            filedInSea.append(image);
    EXPECT_EQ(filedInSea, (QList<int>{harbour, harbour + 1, harbour + 2}));   // in the dialog's order
    EXPECT_EQ(storedImage(harbour + 1).size(), QSize(800, 600));
}

// Cancelling the dialog stores nothing and keeps the folder; with
// "(All Categories)" chosen nothing is filed and the box has no category.
TEST_F(ImageLibraryWindow, CancelStoresNothingAndAllCategoriesFilesNothing)
{
    frmImageLibrary* library = open();
    SetSOption(13, u"/kept/"_s);
    scriptedPrompts().answerFiles({});
    library->cmdAdd_Click();
    EXPECT_EQ(GetSOption(13), u"/kept/"_s);
    EXPECT_EQ(library->lstImages->count(), 0);

    store(picture(u"Pier.png"_s, 50, 50));
    scriptedPrompts().answerFiles({picture(u"pier.jpg"_s, 20, 20), picture(u"Boat.png"_s, 20, 20)});
    scriptedPrompts().answer(vbCancel);
    library->cmdAdd_Click();
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"Warning: the following images were not imported because there are already "
              "images with these names in the library.\n\nPier\n"_s);
    EXPECT_EQ(listed(library->lstImages), (QStringList{u"Boat"_s, u"Pier"_s}));
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{}));
}

// The category list: all, unfiled, the categories by name, and the editor's
// entry; each lists its own images, and an empty one hides the preview and
// disables Change and Delete.
TEST_F(ImageLibraryWindow, TheCategoryListShowsEachCategorysImages)
{
    dao::Database db = images();
    const int32_t sea = addCategory(db, u"Sea"_s);
    const int32_t birds = addCategory(db, u"birds"_s);
    addCategory(db, u"Empty"_s);
    store(picture(u"Wave.png"_s, 30, 30), sea);
    store(picture(u"Gull.png"_s, 30, 30), birds);
    store(picture(u"Cloud.png"_s, 30, 30));

    frmImageLibrary* library = open();
    EXPECT_EQ(entries(library->cmbCategory),
              (QStringList{u"(All Categories)"_s, u"(Unfiled Images)"_s, u"birds"_s, u"Empty"_s,
                           u"Sea"_s, u"* Edit Categories"_s}));
    EXPECT_EQ(library->cmbCategory->currentIndex(), 0);
    EXPECT_EQ(listed(library->lstImages), (QStringList{u"Cloud"_s, u"Gull"_s, u"Wave"_s}));
    EXPECT_EQ(selected(library->lstImages), QStringList{u"Cloud"_s});

    const struct
    {
        QString category;
        QStringList images;
    } cases[] = {
        {u"(Unfiled Images)"_s, {u"Cloud"_s}},
        {u"birds"_s, {u"Gull"_s}},
        {u"Sea"_s, {u"Wave"_s}},
        {u"(All Categories)"_s, {u"Cloud"_s, u"Gull"_s, u"Wave"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category.toStdString());
        pick(library, c.category);
        EXPECT_EQ(listed(library->lstImages), c.images);
        EXPECT_TRUE(library->cmdChange->isEnabled());
        EXPECT_TRUE(library->cmdDelete->isEnabled());
        EXPECT_TRUE(previewShowsAPicture(library));
    }

    pick(library, u"Empty"_s);
    EXPECT_EQ(library->lstImages->count(), 0);
    EXPECT_FALSE(library->PicPreview->isVisible());
    EXPECT_FALSE(library->cmdChange->isEnabled());
    EXPECT_FALSE(library->cmdDelete->isEnabled());
}

// "* Edit Categories" opens the categories dialog; afterwards the list is
// rebuilt with what was added there and "(All Categories)" is chosen.
TEST_F(ImageLibraryWindow, EditCategoriesRebuildsTheListAndChoosesAll)
{
    frmImageLibrary* library = open();
    QTimer::singleShot(0, [] {
        auto* dialog = static_cast<frmImageCategories*>(Forms::find(u"frmImageCategories"_s));
        ASSERT_NE(dialog, nullptr);
        scriptedPrompts().answerInput(u"Boats"_s);
        dialog->cmdAdd_Click();
        dialog->cmdClose_Click();
    });
    pick(library, u"* Edit Categories"_s);
    EXPECT_EQ(entries(library->cmbCategory),
              (QStringList{u"(All Categories)"_s, u"(Unfiled Images)"_s, u"Boats"_s,
                           u"* Edit Categories"_s}));
    EXPECT_EQ(library->cmbCategory->currentIndex(), 0);
    EXPECT_EQ(Forms::find(u"frmImageCategories"_s), nullptr);
}

// Deleting asks by name for one image and about "the selected files" for
// several; the images go with their filings, and an emptied list clears
// the preview.
TEST_F(ImageLibraryWindow, DeletingOneOrSeveralImages)
{
    dao::Database db = images();
    const int32_t sea = addCategory(db, u"Sea"_s);
    store(picture(u"Wave.png"_s, 30, 30), sea);
    store(picture(u"Gull.png"_s, 30, 30), sea);
    store(picture(u"Cloud.png"_s, 30, 30), sea);
    frmImageLibrary* library = open();

    library->lstImages->setCurrentRow(indexOf(library->lstImages, u"Gull"_s),
                                      QItemSelectionModel::ClearAndSelect);
    scriptedPrompts().answer(vbNo);
    library->cmdDelete_Click();
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"Are you sure you want to delete Gull from your image library?"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Image Delete Warning"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().style, vbYesNo);
    EXPECT_EQ(imageNames().size(), 3);

    scriptedPrompts().answer(vbYes);
    library->cmdDelete_Click();
    EXPECT_EQ(listed(library->lstImages), (QStringList{u"Cloud"_s, u"Wave"_s}));
    EXPECT_EQ(selected(library->lstImages), QStringList{u"Cloud"_s});
    EXPECT_EQ(filings().size(), 2);

    library->lstImages->selectAll();
    scriptedPrompts().answer(vbYes);
    library->cmdDelete_Click();
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"Are you sure you want to delete the selected files from your image library?"_s);
    EXPECT_EQ(library->lstImages->count(), 0);
    EXPECT_TRUE(library->PicPreview->pixmap().isNull());
    EXPECT_EQ(imageNames(), QStringList());
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{}));
}

// The chooser opens on the image of option 800 and answers in Tag: its
// number for Select, "0" for Cancel and for an empty list; closed by its
// close box it is unloaded and gives no answer.
TEST_F(ImageLibraryWindow, TheChooserAnswersInTag)
{
    store(picture(u"Anchor.png"_s, 30, 30));
    const int32_t gull = store(picture(u"Gull.png"_s, 30, 30));
    store(picture(u"Wave.png"_s, 30, 30));
    SetNOption(800, gull);

    const auto choose = [](const std::function<void(frmImageLibrary*)>& act) {
        QPointer<frmImageLibrary> library = Forms::create<frmImageLibrary>();
        library->prepareChooser();
        QTimer::singleShot(0, library, [library, act] { act(library); });
        library->showModal();
        const QString answer = library && library->isFormLoaded() ? library->Tag : QString();
        if (library)
            Forms::unload(library);
        return answer;
    };

    EXPECT_EQ(choose([&](frmImageLibrary* library) {
                  EXPECT_EQ(selected(library->lstImages), QStringList{u"Gull"_s});
                  EXPECT_EQ(library->lstImages->currentRow(), 1);
                  EXPECT_FALSE(library->cmdClose->isVisible());
                  EXPECT_FALSE(library->cmdChange->isVisible());
                  EXPECT_FALSE(library->cmdDelete->isVisible());
                  EXPECT_EQ(library->size(), QSize(twipsToPixels(7620), twipsToPixels(5535)));
                  library->cmdOK->click();
              }),
              QString::number(gull));
    EXPECT_EQ(choose([](frmImageLibrary* library) {
                  library->lstImages->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
                  library->cmdOK->click();
              }),
              u"3"_s);
    EXPECT_EQ(choose([](frmImageLibrary* library) { library->cmdCancel->click(); }), u"0"_s);
    EXPECT_EQ(choose([](frmImageLibrary* library) {
                  QTest::keyClick(library->lstImages, Qt::Key_Escape);
                  if (library->isVisible())
                      library->cmdOK->click();   // Esc did nothing
              }),
              u"0"_s);
    EXPECT_EQ(choose([](frmImageLibrary* library) { library->close(); }), QString());

    dao::Database db = images();
    deleteImages(db, {1, 2, 3});
    EXPECT_EQ(choose([](frmImageLibrary* library) { library->cmdOK->click(); }), u"0"_s);
    EXPECT_EQ(GetNOption(800, 0), gull);   // deleting the image leaves the option
}

// The Tools menu's form: Select and Cancel hidden, Help level with Close,
// 7320 by 6465 twips, shown modally until Close unloads it.
TEST_F(ImageLibraryWindow, TheMaintenanceFormIsShownModallyUntilClosed)
{
    store(picture(u"Wave.png"_s, 30, 30));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* library = static_cast<frmImageLibrary*>(Forms::find(u"frmImageLibrary"_s));
        ASSERT_NE(library, nullptr);
        EXPECT_TRUE(library->isShownModally());
        EXPECT_EQ(library->lblTitle->text(), u"Choose Image"_s);
        EXPECT_FALSE(library->cmdOK->isVisible());
        EXPECT_FALSE(library->cmdCancel->isVisible());
        EXPECT_TRUE(library->cmdClose->isVisible());
        EXPECT_EQ(library->cmdHelp->y(), library->cmdClose->y());
        EXPECT_EQ(library->size(), QSize(twipsToPixels(7320), twipsToPixels(6465)));
        library->cmdHelp->click();
        checked = true;
        library->cmdClose->click();
    });
    showImageLibraryMaintenance();
    EXPECT_TRUE(checked);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->currentContext(), 2529);
    EXPECT_EQ(Forms::find(u"frmImageLibrary"_s), nullptr);
}

// Esc leaves the maintenance form as Close does, opening no help.
TEST_F(ImageLibraryWindow, EscClosesTheMaintenanceForm)
{
    store(picture(u"Wave.png"_s, 30, 30));
    bool closedByEsc = false;
    QTimer::singleShot(0, [&] {
        auto* library = static_cast<frmImageLibrary*>(Forms::find(u"frmImageLibrary"_s));
        ASSERT_NE(library, nullptr);
        QTest::keyClick(library->lstImages, Qt::Key_Escape);
        closedByEsc = Forms::find(u"frmImageLibrary"_s) == nullptr;
        if (!closedByEsc)
            library->cmdClose->click();
    });
    showImageLibraryMaintenance();
    EXPECT_TRUE(closedByEsc);
    EXPECT_EQ(helpWindow(), nullptr);
}

// The window with pictures, as the screen shows it (kept as a file when
// PENDREL_WINDOW_SHOTS names a folder).
TEST_F(ImageLibraryWindow, AScreenshotShowsTheListAndThePreview)
{
    dao::Database db = images();
    addCategory(db, u"Sea"_s);
    for (const QString& name : {u"Harbour.png"_s, u"Lighthouse.png"_s, u"Dunes.png"_s})
        store(picture(name, 640, 480));
    frmImageLibrary* library = open();
    QCoreApplication::processEvents();
    const QImage shot = library->grab().toImage();
    const QString folder = qEnvironmentVariable("PENDREL_WINDOW_SHOTS");
    if (!folder.isEmpty())
        shot.save(folder + u"/frmImageLibrary-pictures.png"_s);

    EXPECT_EQ(listed(library->lstImages), (QStringList{u"Dunes"_s, u"Harbour"_s, u"Lighthouse"_s}));
    // The preview's 249 by 249 box holds the 4:3 picture across its width,
    // from its top left corner.
    const QRect box = library->PicPreview->geometry();
    EXPECT_EQ(box.size(), QSize(249, 249));
    EXPECT_EQ(library->PicPreview->pixmap().size(), QSize(249, 187));
    const QPoint inside = library->PicPreview->mapTo(library, QPoint(124, 93));
    const QPoint corner = library->PicPreview->mapTo(library, QPoint(2, 2));
    EXPECT_EQ(QColor(shot.pixel(corner)).blue() > 120, true);   // the picture's blue
    EXPECT_GT(QColor(shot.pixel(inside)).red(), 180);            // its yellow middle
}

} // namespace
} // namespace pendrel
