/*
 * Lets the user rename one library image and choose its categories, with the image's number passed
 * in and the answer passed back through Tag. Loading opens the image database, which stays open
 * until the form unloads, and fills the category list. RefreshCategories selects the rows that the
 * database holds for the number in Tag, so it has to run again whenever Tag changes. OK writes
 * name and filing together through refileImage and hides the form. Cancel sets Tag to "0" first,
 * and the caller tells the two apart by that value.
 */
#include "labels/images/frmimageproperties.h"

#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "labels/images/frmimagecategories.h"
#include "labels/images/imagestore.h"
#include "platform/forms/dialogkeys.h"
#include "platform/forms/forms.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmImageProperties";

} // namespace

frmImageProperties::frmImageProperties() : Form(u"frmImageProperties"_s)
{
    setWindowTitle(u"Image Properties"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto label = [&](const QString& name, const QString& caption, int left, int top, int width) {
        auto* l = new QLabel(caption, central);
        l->setObjectName(name);
        setGeometryTwips(l, left, top, width, 255);
        return l;
    };
    lblImageName = label(u"lblImageName"_s, u"Image Name"_s, 480, 240, 1170);
    txtImageName = new QLineEdit(central);
    txtImageName->setObjectName(u"txtImageName"_s);
    setGeometryTwips(txtImageName, 1800, 240, 5895, 375);
    Label2 = label(u"Label2"_s, u"Categories"_s, 360, 840, 2535);
    lstCategories = new QListWidget(central);
    lstCategories->setObjectName(u"lstCategories"_s);
    // Several categories can be selected at once, because cmdOK_Click files the image under every
    // selected row.
    lstCategories->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setGeometryTwips(lstCategories, 360, 1200, 3015, 3570);
    Label1 = label(u"Label1"_s, u"Preview"_s, 3960, 840, 2535);
    PicPreview = new QLabel(central);
    PicPreview->setObjectName(u"PicPreview"_s);
    PicPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setGeometryTwips(PicPreview, 3720, 1200, 3975, 3735);
    auto button = [&](const QString& name, const QString& caption, int left, int width) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, 5280, width, 375);
        return b;
    };
    cmdEdit = button(u"cmdEdit"_s, u"Edit Categories"_s, 360, 1455);
    cmdOK = button(u"cmdOK"_s, u"&OK"_s, 4560, 975);
    Command1 = button(u"Command1"_s, u"&Cancel"_s, 5640, 975);
    Command2 = button(u"Command2"_s, u"&Help"_s, 6720, 975);
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    setFixedSize(twipsToPixels(8055), twipsToPixels(6075));
}

// Esc presses Cancel, storing nothing.
void frmImageProperties::keyPressEvent(QKeyEvent* event)
{
    // A key that pressDialogKey does not take goes on to Form, so the base class still sees it.
    if (!pressDialogKey(event, nullptr, Command1))
        Form::keyPressEvent(event);
}

void frmImageProperties::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { ImagesDatabase = openImagesDatabase(); });
        // This first fill uses whatever Tag holds at load time; the caller sets the image's number
        // afterwards and calls RefreshCategories itself.
        step(20, [&] { RefreshCategories(); });
    });
}

void frmImageProperties::Form_Unload(bool& /*cancel*/)
{
    // Hiding the form does not come here, so the database stays usable between OK and the unload.
    // The cancel argument is left alone, so this form never refuses to unload.
    ImagesDatabase.close();
}

void frmImageProperties::RefreshCategories()
{
    runProcedure(u"RefreshCategories", kModule, [&](Steps& step) {
        QList<LibraryEntry> categories;
        QList<int32_t> filed;
        // An empty Tag becomes "0", the same value Cancel leaves, so a form that was never given
        // an image does not read as OK.
        step(10, [&] {
            if (Tag.isEmpty())
                Tag = u"0"_s;
        });
        step(20, [&] {
            lstCategories->clear();
            categories = categoriesOf(ImagesDatabase);
            for (const LibraryEntry& category : categories) {
                auto* item = new QListWidgetItem(category.text, lstCategories);
                // The number travels with the row as user data; selection and storing go by it and
                // never by the text, so two categories with the same description stay distinct.
                item->setData(Qt::UserRole, category.number);
            }
        });
        step(30, [&] { filed = imageCategories(ImagesDatabase, CLng(Val(Tag))); });
        step(40, [&] {
            // Selection is a second pass because the rows must exist first. With categories 3, 5
            // and 8 listed and the image filed in 5, only the middle row is selected.
            for (int row = 0; row < lstCategories->count(); ++row) {
                QListWidgetItem* item = lstCategories->item(row);
                if (filed.contains(item->data(Qt::UserRole).toInt()))
                    item->setSelected(true);
            }
        });
    });
}

void frmImageProperties::cmdEdit_Click()
{
    runProcedure(u"cmdEdit_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            auto* categories = Forms::create<frmImageCategories>();
            // Subtracting the child's own centre from this window's centre gives the top left
            // corner that puts one over the other. It comes before showModal, which returns only
            // when the category form is done.
            categories->move(geometry().center() - categories->rect().center());
            categories->showModal();
        });
        // Categories may have been added, renamed or deleted meanwhile, so the list is rebuilt
        // from the database.
        step(20, [&] { RefreshCategories(); });
    });
}

void frmImageProperties::cmdOK_Click()
{
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            QList<int32_t> chosen;
            for (int row = 0; row < lstCategories->count(); ++row) {
                const QListWidgetItem* item = lstCategories->item(row);
                if (item->isSelected())
                    chosen.append(item->data(Qt::UserRole).toInt());
            }
            // The selected numbers replace the image's whole filing; with nothing selected the
            // image ends up in no category. A blank name keeps the stored one.
            refileImage(ImagesDatabase, CLng(Val(Tag)), chosen, txtImageName->text());
        });
        // Tag keeps the image's number here, which is what the caller reads as OK.
        step(20, [&] { hide(); });
    });
}

void frmImageProperties::Command1_Click()
{
    // Tag is changed before hiding, since the caller goes on to read it once the modal form is
    // hidden.
    Tag = u"0"_s;
    hide();
}

void frmImageProperties::Command2_Click()
{
    runProcedure(u"Command2_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2529"_s); });
    });
}

} // namespace pendrel
