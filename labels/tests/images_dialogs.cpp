// The image properties and image categories dialogs driven offscreen:
// renaming and refiling an image, and adding, renaming and deleting
// categories through their input boxes and messages.

#include "imagesfixture.h"

#include "labels/images/frmimagecategories.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/images/frmimageproperties.h"
#include "platform/forms/forms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Each test starts with three categories and two images, Gull filed under Birds and Wave unfiled,
// and then works the dialogs' own controls. Results are read back from the library as well as from
// the lists, so a dialog that only looked right would still fail.
class ImageDialogs : public test::ImageLibraryTest
{
protected:
    void SetUp() override
    {
        ImageLibraryTest::SetUp();
        dao::Database db = images();
        // The order of these calls matters: Birds, Sea and Coast become categories 1, 2 and 3, and
        // Gull becomes image 1. The rename test below spells out those numbers in its expected
        // filings.
        birds = addCategory(db, u"Birds"_s);
        sea = addCategory(db, u"Sea"_s);
        coast = addCategory(db, u"Coast"_s);
        gull = store(picture(u"Gull.png"_s, 40, 40), birds);
        wave = store(picture(u"Wave.png"_s, 40, 40));
    }

    // The properties of an image as the library window prepares them.
    static frmImageProperties* properties(int32_t image, const QString& name)
    {
        // The dialog learns its image from Tag alone, so the number is set before
        // RefreshCategories, which selects the categories that image is filed in.
        auto* dialog = Forms::create<frmImageProperties>();
        dialog->Tag = QString::number(image);
        dialog->txtImageName->setText(name);
        dialog->RefreshCategories();
        dialog->show();
        return dialog;
    }

    static frmImageCategories* categories()
    {
        auto* dialog = Forms::create<frmImageCategories>();
        dialog->show();
        return dialog;
    }

    // Texts are returned in row order, so comparing with an expected list checks the sorting too.
    static QStringList listed(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }

    // Walking the rows gives the chosen texts in list order, whatever order they were selected in.
    static QStringList selected(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->isSelected())
                texts.append(list->item(row)->text());
        return texts;
    }

    // Sets every row's state, so entries not named are deselected and an empty list clears the
    // selection. The current row does not move; code that acts on the current entry needs
    // setCurrentRow as well.
    static void select(QListWidget* list, const QStringList& texts)
    {
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(texts.contains(list->item(row)->text()));
    }

    // The highlighted entry's text; "" when none is.
    static QString highlighted(const QListWidget* list)
    {
        // A list can have a current row that is not selected, so both are required before an entry
        // counts as highlighted.
        const QListWidgetItem* item = list->currentItem();
        return item && item->isSelected() ? item->text() : QString();
    }

    int32_t birds = 0, sea = 0, coast = 0, gull = 0, wave = 0;
};

// OK files the image in exactly the chosen categories and stores the name
// without its outer blanks; a blank name leaves the name as it was.
TEST_F(ImageDialogs, PropertiesRenameAndRefileTheImage)
{
    frmImageProperties* dialog = properties(gull, u"Gull"_s);
    EXPECT_EQ(listed(dialog->lstCategories), (QStringList{u"Birds"_s, u"Coast"_s, u"Sea"_s}));
    EXPECT_EQ(selected(dialog->lstCategories), QStringList{u"Birds"_s});

    // The cases build on each other: the blank name in the second must leave the name stored by
    // the first. Filings are pairs of image and category number, so choosing Coast and Sea for
    // Gull gives {1, 2} and {1, 3}.
    const struct
    {
        QString typed;
        QStringList chosen;
        QString stored;
        QList<std::pair<int, int>> filed;
    } cases[] = {
        {u"  Herring gull's wing "_s, {u"Coast"_s, u"Sea"_s}, u"Herring gull's wing"_s,
         {{1, 2}, {1, 3}}},
        {u"   "_s, {u"Birds"_s}, u"Herring gull's wing"_s, {{1, 1}}},
        {u"Wave"_s, {}, u"Wave"_s, {}},   // another image's name is accepted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // One dialog serves all cases because OK hides it without unloading it. Refreshing reads
        // the filing left by the previous case before the new choice is made.
        dialog->Tag = QString::number(gull);
        dialog->RefreshCategories();
        dialog->show();
        dialog->txtImageName->setText(c.typed);
        select(dialog->lstCategories, c.chosen);
        dialog->cmdOK->click();
        EXPECT_FALSE(dialog->isVisible());
        // After OK, Tag still holds the image's number, which tells it apart from the "0" of a
        // cancelled dialog.
        EXPECT_EQ(dialog->Tag, QString::number(gull));
        dao::Database db = images();
        // Gull's image comes first by name as well as by number: "Herring gull's wing" sorts
        // before "Wave", and in the last case both names are the same.
        EXPECT_EQ(imagesIn(db, kAllCategories).first().text, c.stored);
        EXPECT_EQ(filings(), c.filed);
    }
}

// Cancel and Esc write nothing and answer 0.
TEST_F(ImageDialogs, PropertiesCancelWritesNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        frmImageProperties* dialog = properties(gull, u"Gull"_s);
        // Name and filing are both changed before leaving, so a write of either one would show in
        // the checks below.
        dialog->txtImageName->setText(u"Tern"_s);
        select(dialog->lstCategories, {u"Sea"_s});
        if (escape)
            QTest::keyClick(dialog->txtImageName, Qt::Key_Escape);
        else
            dialog->Command1->click();
        EXPECT_EQ(dialog->Tag, u"0"_s);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(helpWindow(), nullptr);
        EXPECT_EQ(imageNames(), (QStringList{u"Gull"_s, u"Wave"_s}));
        EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{gull, birds}}));
        // Unloading here gives the second round a new dialog, not the one already cancelled.
        Forms::unload(dialog);
    }
}

// A refiling that fails part way is reported and leaves the old filing and
// the old name whole.
TEST_F(ImageDialogs, PropertiesOkThatFailsLeavesTheOldFilingWhole)
{
    dao::Database db = images();
    // The trigger refuses only rows for Sea and accepts Coast, so the failure can come after part
    // of the new filing is written. It is stored in the library file and therefore also applies to
    // the dialog's own connection.
    db.execute(u"create trigger refuse before insert on ImageCategory when "
               "new.CategoryNumber = %1 begin select raise(abort, 'refused'); end"_s.arg(sea));
    frmImageProperties* dialog = properties(gull, u"Gull"_s);
    dialog->txtImageName->setText(u"Tern"_s);
    select(dialog->lstCategories, {u"Coast"_s, u"Sea"_s});
    // The answer is queued before the click because the error report is asked for while the click
    // is still being handled.
    scriptedPrompts().answer(u"Ignore"_s);
    dialog->cmdOK->click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"frmImageProperties"_s));
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{gull, birds}}));
    EXPECT_EQ(imageNames(), (QStringList{u"Gull"_s, u"Wave"_s}));
}

// From the library window: Change gives the dialog the image, and on OK the
// lists are rebuilt with the image current under its new name; closing the
// dialog by its close box counts as Cancel.
TEST_F(ImageDialogs, ChangeFromTheLibraryWindow)
{
    auto* library = Forms::create<frmImageLibrary>();
    library->prepareMaintenance();
    library->show();
    // The list is sorted by name, so Wave is row 1 after Gull. ClearAndSelect makes it the only
    // selected image as well as the current one.
    library->lstImages->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);   // Wave

    // cmdChange_Click returns only when the dialog has closed. The timer is therefore set first,
    // and its function runs inside the dialog's event loop; a failed ASSERT in it leaves only that
    // function.
    QTimer::singleShot(0, [] {
        auto* dialog = static_cast<frmImageProperties*>(Forms::find(u"frmImageProperties"_s));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->txtImageName->text(), u"Wave"_s);
        EXPECT_FALSE(dialog->PicPreview->pixmap().isNull());
        dialog->txtImageName->setText(u"Breaker"_s);
        select(dialog->lstCategories, {u"Sea"_s});
        dialog->cmdOK->click();
    });
    library->cmdChange_Click();
    EXPECT_EQ(Forms::find(u"frmImageProperties"_s), nullptr);
    // Renaming moves the image: "Breaker" sorts before "Gull", so it goes from row 1 to row 0 and
    // the selection has to follow it.
    EXPECT_EQ(listed(library->lstImages), (QStringList{u"Breaker"_s, u"Gull"_s}));
    EXPECT_EQ(library->lstImages->currentRow(), 0);
    EXPECT_EQ(selected(library->lstImages), QStringList{u"Breaker"_s});

    QTimer::singleShot(0, [] {
        auto* dialog = static_cast<frmImageProperties*>(Forms::find(u"frmImageProperties"_s));
        ASSERT_NE(dialog, nullptr);
        dialog->txtImageName->setText(u"Surf"_s);
        dialog->close();
    });
    library->cmdChange_Click();
    EXPECT_EQ(imageNames(), (QStringList{u"Breaker"_s, u"Gull"_s}));
}

// Edit Categories in the properties: a category added there is listed and
// not chosen, one deleted there is gone, and the image's filing is read
// again from the library.
TEST_F(ImageDialogs, PropertiesEditCategoriesShowsTheirChangesAtOnce)
{
    frmImageProperties* dialog = properties(gull, u"Gull"_s);
    // Sea is chosen here but never saved with OK. Reading the filing again after the editor closes
    // drops that choice, which is why only Birds is selected at the end.
    select(dialog->lstCategories, {u"Birds"_s, u"Sea"_s});
    QTimer::singleShot(0, [] {
        auto* editor = static_cast<frmImageCategories*>(Forms::find(u"frmImageCategories"_s));
        ASSERT_NE(editor, nullptr);
        scriptedPrompts().answerInput(u"Anchors"_s);
        editor->cmdAdd_Click();
        select(editor->lstCategories, {u"Coast"_s});
        // Delete works on the highlighted entry, so Coast is made current as well as selected.
        editor->lstCategories->setCurrentRow(editor->lstCategories->row(
            editor->lstCategories->findItems(u"Coast"_s, Qt::MatchExactly).first()));
        scriptedPrompts().answer(vbYes);
        editor->cmdDelete_Click();
        editor->close();
    });
    dialog->cmdEdit->click();
    EXPECT_EQ(listed(dialog->lstCategories), (QStringList{u"Anchors"_s, u"Birds"_s, u"Sea"_s}));
    EXPECT_EQ(selected(dialog->lstCategories), QStringList{u"Birds"_s});
}

// Add, Change and Delete ask through the input box and the message box;
// an empty answer or No changes nothing.
TEST_F(ImageDialogs, CategoriesAreAddedRenamedAndDeleted)
{
    dao::Database db = images();
    // Filing Wave under two categories lets the deletions below show both outcomes: losing Sea
    // leaves it in Coast, and losing Coast leaves it unfiled. The null name keeps "Wave".
    refileImage(db, wave, {sea, coast}, QString());
    frmImageCategories* dialog = categories();
    EXPECT_EQ(listed(dialog->lstCategories), (QStringList{u"Birds"_s, u"Coast"_s, u"Sea"_s}));
    EXPECT_EQ(highlighted(dialog->lstCategories), u"Birds"_s);

    // The apostrophe would end a quoted SQL text early if the name were pasted into the statement.
    scriptedPrompts().answerInput(u"Sailor's knots"_s);
    dialog->cmdAdd->click();
    const auto& add = scriptedPrompts().asked.last();
    EXPECT_EQ(add.kind, test::ScriptedPrompts::Asked::Kind::InputBox);
    EXPECT_EQ(add.text, u"Enter Category Name"_s);
    EXPECT_EQ(add.title, u"Category Name"_s);
    EXPECT_EQ(highlighted(dialog->lstCategories), u"Sailor's knots"_s);
    scriptedPrompts().answerInput(u"Birds"_s);   // names may repeat
    dialog->cmdAdd->click();
    EXPECT_EQ(listed(dialog->lstCategories),
              (QStringList{u"Birds"_s, u"Birds"_s, u"Coast"_s, u"Sailor's knots"_s, u"Sea"_s}));
    scriptedPrompts().answerInput(QString());   // Cancel
    dialog->cmdAdd->click();
    EXPECT_EQ(dialog->lstCategories->count(), 5);

    // The rows are now Birds, Birds, Coast, Sailor's knots, Sea, so Sea is row 4. As "Open sea" it
    // sorts before "Sailor's knots" and moves to row 3, the row used for the deletion below.
    dialog->lstCategories->setCurrentRow(4);   // Sea
    scriptedPrompts().answerInput(u"Open sea"_s);
    dialog->cmdChange->click();
    const auto& change = scriptedPrompts().asked.last();
    EXPECT_EQ(change.text, u"Edit Category Name"_s);
    EXPECT_EQ(change.title, u"Edit Category"_s);
    EXPECT_EQ(change.defaultText, u"Sea"_s);
    EXPECT_EQ(highlighted(dialog->lstCategories), u"Open sea"_s);
    scriptedPrompts().answerInput(QString());
    dialog->cmdChange->click();
    EXPECT_EQ(listed(dialog->lstCategories),
              (QStringList{u"Birds"_s, u"Birds"_s, u"Coast"_s, u"Open sea"_s, u"Sailor's knots"_s}));

    dialog->lstCategories->setCurrentRow(3);   // Open sea
    scriptedPrompts().answer(vbNo);
    dialog->cmdDelete->click();
    const auto& confirm = scriptedPrompts().asked.last();
    EXPECT_EQ(confirm.text, u"Are you sure you want to delete category Open sea?\n\nImages in "
                            "this category will be moved to the unfiled category"_s);
    EXPECT_EQ(confirm.title, u"Confirm Category Delete"_s);
    EXPECT_EQ(confirm.style, vbYesNo);
    EXPECT_EQ(dialog->lstCategories->count(), 5);
    scriptedPrompts().answer(vbYes);
    dialog->cmdDelete->click();
    // A deletion leaves no entry highlighted, so a second Delete cannot hit the neighbouring
    // category. The next step has to pick its row itself.
    EXPECT_EQ(highlighted(dialog->lstCategories), QString());
    EXPECT_EQ(filings(), (QList<std::pair<int, int>>{{gull, birds}, {wave, coast}}));

    dialog->lstCategories->setCurrentRow(2);   // Coast
    scriptedPrompts().answer(vbYes);
    dialog->cmdDelete->click();
    // Coast was Wave's last category, so the image stays in the library and is now listed as
    // unfiled.
    EXPECT_EQ(imagesIn(db, kUnfiledImages).first().text, u"Wave"_s);

    dialog->cmdHelp->click();
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->currentContext(), 2529);
    dialog->cmdClose->click();
    EXPECT_EQ(Forms::find(u"frmImageCategories"_s), nullptr);
}

// With no category highlighted (after a deletion, or in an empty list)
// Change and Delete do nothing and ask nothing.
TEST_F(ImageDialogs, ChangeAndDeleteWithoutAHighlightedCategoryDoNothing)
{
    frmImageCategories* dialog = categories();
    dialog->lstCategories->setCurrentRow(0);
    scriptedPrompts().answer(vbYes);
    dialog->cmdDelete->click();
    ASSERT_EQ(highlighted(dialog->lstCategories), QString());
    // The number of prompts so far is the baseline: any question from the clicks below would raise
    // it.
    const qsizetype asked = scriptedPrompts().asked.size();
    dialog->cmdChange->click();
    dialog->cmdDelete->click();
    EXPECT_EQ(scriptedPrompts().asked.size(), asked);
    EXPECT_EQ(listed(dialog->lstCategories), (QStringList{u"Coast"_s, u"Sea"_s}));
    Forms::unload(dialog);

    dao::Database db = images();
    // These deletions go straight to the store and ask nothing, so the baseline still holds for
    // the empty editor opened next.
    deleteCategory(db, sea);
    deleteCategory(db, coast);
    dialog = categories();
    EXPECT_EQ(dialog->lstCategories->count(), 0);
    EXPECT_EQ(highlighted(dialog->lstCategories), QString());
    dialog->cmdChange->click();
    dialog->cmdDelete->click();
    EXPECT_EQ(scriptedPrompts().asked.size(), asked);

    // Esc closes the window as Close does.
    QTest::keyClick(dialog->lstCategories, Qt::Key_Escape);
    EXPECT_EQ(Forms::find(u"frmImageCategories"_s), nullptr);
}

} // namespace
} // namespace pendrel
