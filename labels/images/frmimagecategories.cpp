/*
 * Builds the category dialog in code and runs it on one database connection, ImagesDatabase, which
 * Form_Load opens and Form_Unload closes. List rows carry their category number under
 * Qt::UserRole, so renames and deletes go by number, while the text serves for display and
 * highlighting. The add, change and delete handlers follow one path: ask the user, stop on an
 * empty or negative answer, write the change, then reload the whole list through
 * RefreshCategories.
 */
#include "labels/images/frmimagecategories.h"

#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "labels/images/imagestore.h"
#include "platform/forms/dialogkeys.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmImageCategories";

} // namespace

// Positions are in twips relative to the parent widget: Add, Change and Delete sit inside Frame,
// Close and Help on the central widget below it. Frame ends at 240 + 4575 = 4815 twips across and
// Help at 3840 + 975 = 4815, so their right edges line up.
frmImageCategories::frmImageCategories() : Form(u"frmImageCategories"_s)
{
    setWindowTitle(u"Image Categories"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    Frame = new QGroupBox(u"Categories"_s, central);
    Frame->setObjectName(u"Frame"_s);
    setGeometryTwips(Frame, 240, 240, 4575, 4095);
    lstCategories = new QListWidget(Frame);
    lstCategories->setObjectName(u"lstCategories"_s);
    lstCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    setGeometryTwips(lstCategories, 240, 360, 3975, 2595);
    auto button = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                      int top, int width) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 375);
        return b;
    };
    cmdAdd = button(Frame, u"cmdAdd"_s, u"Add"_s, 480, 3360, 855);
    cmdChange = button(Frame, u"cmdChange"_s, u"Change"_s, 1680, 3360, 855);
    cmdDelete = button(Frame, u"cmdDelete"_s, u"Delete"_s, 2880, 3360, 855);
    cmdClose = button(central, u"cmdClose"_s, u"&Close"_s, 2520, 4560, 975);
    cmdHelp = button(central, u"cmdHelp"_s, u"&Help"_s, 3840, 4560, 975);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    // The bottom buttons end at 4560 + 375 = 4935 twips, which leaves a margin of 315 below them.
    setFixedSize(twipsToPixels(5235), twipsToPixels(5250));
}

// Esc presses Close.
void frmImageCategories::keyPressEvent(QKeyEvent* event)
{
    if (!pressDialogKey(event, nullptr, cmdClose))
        Form::keyPressEvent(event);
}

void frmImageCategories::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { ImagesDatabase = openImagesDatabase(); });
        step(20, [&] { RefreshCategories(QString()); });
        // The empty highlight in step 20 selects nothing, so a freshly loaded list gets its first
        // row here. An empty list is left as it is.
        step(30, [&] {
            if (lstCategories->currentRow() < 0 && lstCategories->count() > 0)
                lstCategories->setCurrentRow(0);
        });
    });
}

void frmImageCategories::Form_Unload(bool& /*cancel*/)
{
    ImagesDatabase.close();
}

void frmImageCategories::RefreshCategories(const QString& highlight)
{
    runProcedure(u"RefreshCategories", kModule, [&](Steps& step) {
        QList<LibraryEntry> categories;
        step(10, [&] {
            // The old rows go before the query runs, so if the query fails the list is empty
            // rather than out of date.
            lstCategories->clear();
            categories = categoriesOf(ImagesDatabase);
        });
        step(20, [&] {
            for (const LibraryEntry& category : categories) {
                // Naming the list as parent appends the item and makes the list its owner, so the
                // clear() above deletes it on the next reload.
                auto* item = new QListWidgetItem(category.text, lstCategories);
                item->setData(Qt::UserRole, category.number);
                // The match is exact, including case. If two rows have the same text the later one
                // ends up highlighted, as the list allows a single selection.
                if (!highlight.isEmpty() && category.text == highlight)
                    lstCategories->setCurrentItem(item);
            }
        });
    });
}

bool frmImageCategories::highlighted(int32_t& number, QString& text) const
{
    const QListWidgetItem* item = lstCategories->currentItem();
    // A row can be current without being selected, so both are checked. On false the two outputs
    // keep the values the caller gave them.
    if (item == nullptr || !item->isSelected())
        return false;
    number = item->data(Qt::UserRole).toInt();
    text = item->text();
    return true;
}

void frmImageCategories::cmdAdd_Click()
{
    runProcedure(u"cmdAdd_Click", kModule, [&](Steps& step) {
        QString name;
        step(10, [&] { name = InputBox(u"Enter Category Name"_s, u"Category Name"_s); });
        // The return leaves the whole procedure, so an empty name writes nothing and the list
        // keeps its highlight.
        if (name.isEmpty())
            return;
        step(20, [&] { addCategory(ImagesDatabase, name); });
        step(30, [&] { RefreshCategories(name); });
    });
}

void frmImageCategories::cmdChange_Click()
{
    runProcedure(u"cmdChange_Click", kModule, [&](Steps& step) {
        int32_t number = 0;
        QString current;
        // With no category highlighted there is nothing to rename.
        if (!highlighted(number, current))
            return;
        QString name;
        step(10, [&] { name = InputBox(u"Edit Category Name"_s, u"Edit Category"_s, current); });
        if (name.isEmpty())
            return;
        // The number was read before the prompt and picks the record; the new name then finds the
        // row again after the reload.
        step(20, [&] { renameCategory(ImagesDatabase, number, name); });
        step(30, [&] { RefreshCategories(name); });
    });
}

void frmImageCategories::cmdDelete_Click()
{
    runProcedure(u"cmdDelete_Click", kModule, [&](Steps& step) {
        int32_t number = 0;
        QString current;
        if (!highlighted(number, current))
            return;
        // Starts as No, so nothing is deleted unless the prompt sets another answer.
        int answer = vbNo;
        step(10, [&] {
            answer = MsgBox(u"Are you sure you want to delete category "_s + current
                                + u"?\n\nImages in this category will be moved to the "
                                  "unfiled category"_s,
                            vbYesNo, u"Confirm Category Delete"_s);
        });
        if (answer == vbNo)
            return;
        step(20, [&] { deleteCategory(ImagesDatabase, number); });
        // No row is highlighted after this reload, so Change and Delete do nothing until the user
        // picks a category again.
        step(30, [&] { RefreshCategories(QString()); });
    });
}

void frmImageCategories::cmdClose_Click()
{
    Forms::unload(this);
}

void frmImageCategories::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2529"_s); });
    });
}

} // namespace pendrel
