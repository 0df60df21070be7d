/*
 * Builds and runs the address listings window of the Office edition: a listing of households
 * beside three pages with the household's data, its details and its individuals. Choosing a line
 * leads through lstAddressBook_Click to InitializePage, which runs DisplayRoof and then
 * DisplayPerson; the second reads the household number the first left in a hidden box. Controls
 * are looked up by name, so the names given in buildControls bind the rest of the code.
 * DisplayRoof also leaves the shown values in the boxes' tags, against which RoofChanged later
 * compares. Record commands are passed to officeCommands(), which registerOfficeRoom has to
 * install before a window is made. The lock on txtName is what tells viewing from editing.
 */
#include "addressbook/office/addressbookoe.h"

#include "addressbook/common/listingview.h"
#include "addressbook/common/windowframe.h"
#include "addressbook/fields/fieldbehaviour.h"
#include "addressbook/names/formatname.h"
#include "addressbook/office/officedisplay.h"
#include "addressbook/office/officelisting.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/records/row.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/officetypes.h"
#include "addressbook/types/ticklist.h"
#include "data/names/convertnames.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/names/trimspaces.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/windows/formcontrol.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/recordset.h"
#include "platform/dao/textcompare.h"
#include "platform/forms/elidingcaptions.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Passed to runProcedure beside the procedure's own name, so the two together say where a step
// ran.
constexpr auto kModule = u"AddressBookOE";

// View and edit colours of the page boxes.
const QColor kViewBack(255, 255, 210);
// Unlocked text boxes and combos both take this colour. In the locked state text boxes take
// kViewBack, while combos take their palette's button colour, so changing kViewBack does not touch
// them.
const QColor kEditBack(255, 255, 255);

// The window's measures are written in twips, while Qt's own move and resize want pixels.
// setGeometryTwips takes twips directly and needs no conversion through here.
int px(int twips)
{
    return twipsToPixels(twips);
}


// The boxes that act as links while a page is locked. Form_Load and ModifyControls walk this list
// to set pointer and underline, and buildControls holds the same six names again with their change
// handlers, so a new link box has to be entered in both places.
const QStringList& linkBoxes()
{
    static const QStringList names{u"txtEmail1"_s,    u"txtEmail2"_s,    u"txtWebsite"_s,
                                   u"txtIndEmail1"_s, u"txtIndEmail2"_s, u"txtIndWebsite"_s};
    return names;
}

// The boxes whose change counts as a change of the household. Form_Load turns the names into the
// widgets of RoofControls, and RoofChanged compares each with its tag. A name added here therefore
// also needs a tag set in DisplayRoof; without one its text would be compared with the empty text.
// The overlay boxes txtTitle and txtTypes are left out because they merely mirror their combos.
const QStringList& roofControlNames()
{
    static const QStringList names{
        u"cmbTitle"_s,   u"cmbTypes"_s,    u"txtName"_s,     u"txtMI"_s,        u"txtLast"_s,
        u"txtCompany"_s, u"txtJobTitle"_s, u"txtAddress1"_s, u"txtAddress2"_s,  u"txtAddress3"_s,
        u"txtCity"_s,    u"txtState"_s,    u"txtZip"_s,      u"txtCountry"_s,   u"txtCell"_s,
        u"txtWork"_s,    u"txtHome"_s,     u"txtPager"_s,    u"txtFax"_s,       u"txtOther"_s,
        u"txtEmail1"_s,  u"txtEmail2"_s,   u"txtWebsite"_s,  u"txtBirthDay"_s,  u"txtAnniversary"_s,
        u"txtCustom1"_s, u"txtCustom2"_s,  u"txtCustom3"_s,  u"txtCustom4"_s,   u"txtCustom5"_s,
        u"txtNotes"_s,
    };
    return names;
}

// A row of a recordset as the name routines read it.
RecordRow rowOf(const dao::Recordset& rs)
{
    RecordRow row;
    // The values are stored under the query's own column names, which is how FormatName finds
    // them. The recordset has to stand on a record, as it does inside the eof() loop of
    // DisplayPerson.
    for (const dao::FieldDef& field : rs.fields())
        row.set(field.name, displayValue(rs.field(field.name)));
    return row;
}

QString fieldText(const dao::Recordset& rs, const QString& name)
{
    // Reads from the current record, so eof() has to be tested beforehand, as DisplayRoof and
    // DisplayPersonInfo do.
    return rs.field(name).toStringOrEmpty();
}

} // namespace

AddressBookOE::AddressBookOE(QWidget* parent) : Form(u"AddressBookOE"_s, parent)
{
    setWindowTitle(u"Address Listings"_s);
    // No control box: a caption without the window menu and its buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    // Form_Resize merely reports a size change to this timer; the rescaling itself happens in
    // TimerResize_Timer, which the timer calls later.
    mResizeTimer = new ResizeTimer(this, [this] { Form_Resize(); }, [this] { TimerResize_Timer(); });
    mKeyPreview = new KeyPreview(this, [this](int key, Qt::KeyboardModifiers shift) {
        Form_KeyUp(key, shift);
    });
    // F1 opens the window's help topic, as its Help buttons do.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The address book can live inside the main window beside other windows. With this context F1
    // answers only while the focus is in this window or its children; Qt's default context would
    // claim the key for the whole top-level window.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    // cmdHelp_Click ignores the index, so 0 stands for no particular button. The topic comes from
    // HelpContextID.
    connect(help, &QShortcut::activated, this, [this] { cmdHelp_Click(0); });
}

AddressBookOE::~AddressBookOE()
{
    // The controls still exist at this point: Qt deletes child widgets after this destructor's
    // body has run, in the base class.
    removeFieldBehaviour(*this);
}

QString AddressBookOE::tagOf(const QWidget* control)
{
    // The tag holds the text a box had when its record was shown. A null control and a control
    // that was never tagged both give the empty text.
    return control ? control->property("Tag").toString() : QString();
}

void AddressBookOE::setTag(QWidget* control, const QString& tag)
{
    // Unlike tagOf, this needs a control that exists. The tag is a dynamic Qt property, so it can
    // be put on a widget of whatever class.
    control->setProperty("Tag", tag);
}

int AddressBookOE::listIndex() const
{
    return currentListingRow(lstAddressBook);
}

QList<int> AddressBookOE::selectedListings() const
{
    // Can be empty although listIndex() names a line, because LoadListings makes the first line
    // current without selecting it.
    return selectedListingRows(lstAddressBook);
}

// Builds the window's controls at their designed places (twips).
void AddressBookOE::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(u"central"_s);
    setCentralWidget(central);
    // Later code finds a widget by exactly the name given here, including the array-like names
    // such as cmdOK(0). Renaming a control means changing the lookups as well.
    auto named = [&](QWidget* w, const QString& name) { return addControl(w, name); };
    // The caption is not drawn. It is kept as a property because ModifyControls picks the controls
    // of a page by comparing their parent's Caption with the page constant.
    auto frame = [&](QWidget* parent, const QString& name, const QString& caption) {
        auto* f = new QWidget(parent);
        f->setProperty("Caption", caption);
        named(f, name);
        return f;
    };
    auto placeLabel = [&](QLabel* l, const QString& name, int left, int top, int width) {
        named(l, name);
        setGeometryTwips(l, left, top, width, 285);
        return l;
    };
    auto label = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width) {
        return placeLabel(new QLabel(caption, parent), name, left, top, width);
    };
    // A custom field's heading shows as the user typed it, marked where cut.
    auto heading = [&](QWidget* parent, const QString& name, int custom, int left, int top,
                       int width) {
        return placeLabel(new ElidingLabel(u"Custom %1:"_s.arg(custom), parent), name, left, top,
                          width);
    };
    // Qt applies maxLength to text set by code as well as to typed text, so a longer column value
    // is shown cut to this length.
    auto box = [&](QWidget* parent, const QString& name, int left, int top, int width,
                   int maxLength) {
        auto* e = new QLineEdit(parent);
        named(e, name);
        e->setMaxLength(maxLength);
        setGeometryTwips(e, left, top, width, 315);
        return e;
    };
    // Notes have no length limit here. The scroll bar stays on, so the width left for the text
    // does not change as the text grows.
    auto notes = [&](QWidget* parent, const QString& name, int left, int top, int width,
                     int height) {
        auto* e = new QPlainTextEdit(parent);
        named(e, name);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setGeometryTwips(e, left, top, width, height);
        return e;
    };
    // Without NoInsert, Qt would add a typed title to the list of an editable combo when Enter is
    // pressed.
    auto combo = [&](QWidget* parent, const QString& name, int left, int top, int width,
                     bool editable) {
        auto* c = new QComboBox(parent);
        named(c, name);
        c->setEditable(editable);
        if (editable)
            c->setInsertPolicy(QComboBox::NoInsert);
        setGeometryTwips(c, left, top, width, 315);
        return c;
    };
    auto button = [&](QWidget* parent, const QString& name, const QString& caption,
                      const QString& tip, int left, int top) {
        auto* b = new QPushButton(caption, parent);
        named(b, name);
        b->setToolTip(tip);
        setGeometryTwips(b, left, top, 1200, 375);
        return b;
    };

    // Label behind the listing frame.
    auto* help = label(central, u"Label12"_s, u"Press F1 for Help"_s, 240, 3000, 3000);
    QFont helpFont = help->font();
    helpFont.setPointSizeF(13.5);
    help->setFont(helpFont);
    help->setStyleSheet(u"color: darkblue"_s);

    // Listing frame.
    QWidget* listings = frame(central, u"frAddressListings"_s, u"Address Listings"_s);
    setGeometryTwips(listings, 60, 60, 3495, 7155);
    // A plain child widget paints no background of its own, and Label12 would show through the
    // listing frame from behind.
    listings->setAutoFillBackground(true);
    label(listings, u"lblShowTypes"_s, u"Show Address Type:"_s, 120, 45, 3000);
    cmbShowTypes = combo(listings, u"cmbShowTypes"_s, 120, 330, 3255, false);
    auto* count = label(listings, u"lblAddressListings"_s, u"Address Listings"_s, 120, 780, 3255);
    count->setAlignment(Qt::AlignCenter);
    // The tops and heights of the 26 letter buttons are provisional: Form_Load spaces them anew to
    // the height of the list.
    createLetterButtons(listings, {120, 3120, 1200, 375, 255}, named,
                        [this](int i) { cmdAtoZ_Click(i); });
    // mSettingListing is raised around changes of the current line that the window makes itself,
    // so that they are not taken for a click by the user.
    createListing(listings, this, mSettingListing);
    named(lstAddressBook, u"lstAddressBook"_s);
    setGeometryTwips(lstAddressBook, 375, 1200, 2730, 4860);
    label(listings, u"lblSortBy"_s, u"Sort By:"_s, 120, 6240, 900);
    cmbSortBy = combo(listings, u"cmbSortBy"_s, 1080, 6200, 2295, false);
    // Qt sends currentIndexChanged for changes made by code too, but not when the same index is
    // set again. Code that fills these combos therefore has to block the signal, and code that
    // needs the handler on an unchanged index has to call it.
    connect(cmbShowTypes, &QComboBox::currentIndexChanged, this, [this] { cmbShowTypes_Click(); });
    connect(cmbSortBy, &QComboBox::currentIndexChanged, this, [this] { cmbSortBy_Click(); });

    // Tab strip and pages.
    tabMain = new QTabBar(central);
    named(tabMain, u"tabMain"_s);
    // tabMain_Click identifies a page by its caption. It trims the first two before comparing but
    // compares "Individuals" as it stands, so that caption must stay without padding.
    tabMain->addTab(u"   Main   "_s);
    tabMain->addTab(u"  Details  "_s);
    tabMain->addTab(u"Individuals"_s);
    setGeometryTwips(tabMain, 3630, 120, 8175, 360);
    // Connected after the tabs are added: the first tab of an empty bar becomes current by itself,
    // and tabMain_Click would then look for pages that have not been made yet.
    connect(tabMain, &QTabBar::currentChanged, this, [this] { tabMain_Click(); });

    // The three pages lie on the same spot and tabMain_Click shows one at a time. Their captions
    // are the constants that ModifyControls is called with.
    QWidget* general = frame(central, u"frAddressDetails"_s, GeneralPage);
    QWidget* details = frame(central, u"frDetails"_s, DetailsPage);
    QWidget* individuals = frame(central, u"frIndividuals"_s, IndividualsPage);
    for (QWidget* page : {general, details, individuals})
        setGeometryTwips(page, 3720, 480, 8000, 6700);

    // Main page.
    const int c1 = 1080, c2 = 3960, c3 = 5880;
    // Rows count from 1 and lie 450 twips apart: row(1) is 120 and row(7) is 120 + 6 * 450 = 2820.
    auto row = [](int r) { return 120 + (r - 1) * 450; };
    label(general, u"lblTitle"_s, u"Title:"_s, 120, row(1), 900);
    auto* title = combo(general, u"cmbTitle"_s, c1, row(1), 2055, true);
    // Qt drops entries added beyond this count, so the list offers at most 10000 titles.
    title->setMaxCount(10000);
    title->lineEdit()->setMaxLength(kTitleLength);
    box(general, u"txtTitle"_s, c1, row(1), 2015, 20)->hide();
    label(general, u"lblType"_s, u"Type:"_s, 3240, row(1), 700);
    cmbTypes = combo(general, u"cmbTypes"_s, c2, row(1), 3135, false);
    box(general, u"txtTypes"_s, c2, row(1), 3095, 255)->hide();
    auto* multi = new QPushButton(u"..."_s, general);
    named(multi, u"CommandMultiTypes"_s);
    multi->setToolTip(u"Assign Multiple Types"_s);
    // ModifyControls enables this button for editing and disables it for viewing, together with
    // the switch between cmbTypes and its overlay.
    connect(multi, &QPushButton::clicked, this, [this] { CommandMultiTypes_Click(); });
    setGeometryTwips(multi, 7140, row(1), 375, 315);
    label(general, u"lblFirst"_s, u"First:"_s, 120, row(2), 900);
    box(general, u"txtName"_s, c1, row(2), 2055, 30);
    label(general, u"lblMI"_s, u"M:"_s, 3240, row(2), 700);
    box(general, u"txtMI"_s, c2, row(2), 1215, 30);
    label(general, u"lblLast"_s, u"Last:"_s, 5280, row(2), 600);
    box(general, u"txtLast"_s, c3, row(2), 1935, 30);
    label(general, u"lblCompany"_s, u"Company:"_s, 120, row(3), 900);
    box(general, u"txtCompany"_s, c1, row(3), 3135, 40);
    label(general, u"lblJobTitle"_s, u"Job Title:"_s, 4320, row(3), 900);
    box(general, u"txtJobTitle"_s, 5280, row(3), 2535, 30);
    label(general, u"lblAddress"_s, u"Address:"_s, 120, row(4), 900);
    box(general, u"txtAddress1"_s, c1, row(4), 6735, 50);
    box(general, u"txtAddress2"_s, c1, row(5), 6735, 50);
    box(general, u"txtAddress3"_s, c1, row(6), 6735, 50);
    label(general, u"lblCity"_s, u"City:"_s, 120, row(7), 900);
    box(general, u"txtCity"_s, c1, row(7), 2055, 30);
    label(general, u"lblState"_s, u"State/Prov:"_s, 3180, row(7), 990);
    box(general, u"txtState"_s, 4200, row(7), 1215, 20);
    label(general, u"lblZip"_s, u"Zip/Postal:"_s, 5520, row(7), 900);
    box(general, u"txtZip"_s, 6480, row(7), 1335, 20);
    label(general, u"lblCountry"_s, u"Country:"_s, 120, row(8), 900);
    box(general, u"txtCountry"_s, c1, row(8), 3135, 40);
    const QList<std::pair<QString, QString>> phones{
        {u"Cell:"_s, u"txtCell"_s}, {u"Work:"_s, u"txtWork"_s},   {u"Home:"_s, u"txtHome"_s},
        {u"Pager:"_s, u"txtPager"_s}, {u"Fax:"_s, u"txtFax"_s}, {u"Other:"_s, u"txtOther"_s}};
    // Two phones share a row. For i = 3 (Pager) the row is 9 + 3 / 2 = 10, the label's left edge
    // is 4320 and the box starts at 5280. mid(3) drops the "txt" of the box name, so txtPager gets
    // the label lblPager.
    for (int i = 0; i < phones.size(); ++i) {
        const int r = row(9 + i / 2);
        const int left = i % 2 == 0 ? 120 : 4320;
        label(general, u"lbl"_s + phones[i].second.mid(3), phones[i].first, left, r, 900);
        box(general, phones[i].second, left + 960, r, 2535, 25);
    }
    label(general, u"lblEmail1"_s, u"Email:"_s, 120, row(12), 900);
    box(general, u"txtEmail1"_s, c1, row(12), 3135, 50);
    label(general, u"lblEmail2"_s, u"Email 2:"_s, 4320, row(12), 900);
    box(general, u"txtEmail2"_s, 5280, row(12), 2535, 50);
    // Holds the number of the household on show, and Form_Load hides it. currentTypes,
    // DisplayPerson and DisplayPersonInfo take their query key from this box, so it has to be
    // filled before they run.
    box(general, u"txtRoofNumber"_s, 7200, row(13), 600, 20);

    // Details page.
    auto* details0 = label(details, u"lblDetails"_s, u"Details For:"_s, 120, row(1), 7600);
    QFont bold = details0->font();
    bold.setBold(true);
    details0->setFont(bold);
    const QList<std::pair<QString, QString>> detailBoxes{
        {u"Website:"_s, u"txtWebsite"_s}, {u"Birthday:"_s, u"txtBirthDay"_s},
        {u"Anniversary:"_s, u"txtAnniversary"_s}};
    for (int i = 0; i < detailBoxes.size(); ++i) {
        label(details, u"lbl"_s + detailBoxes[i].second.mid(3), detailBoxes[i].first, 120,
              row(2 + i), 1100);
        box(details, detailBoxes[i].second, 1320, row(2 + i), 2895, 50);
    }
    // The numbers in these names matter: GetCustomLabels fills lblCustom1 to lblCustom5, and
    // DisplayRoof reads the columns Custom1 to Custom5 into the boxes of the same number.
    for (int i = 1; i <= 5; ++i) {
        heading(details, u"lblCustom%1"_s.arg(i), i, 120, row(4 + i), 1100);
        box(details, u"txtCustom%1"_s.arg(i), 1320, row(4 + i), 2895, 50);
    }
    label(details, u"lblNotes"_s, u"Notes:"_s, 4440, row(2), 900);
    notes(details, u"txtNotes"_s, 4440, row(3), 3375, 3900);

    // Individuals page.
    auto* indFor = label(individuals, u"lblIndFor"_s, u"Individuals For:"_s, 120, row(1), 3735);
    indFor->setFont(bold);
    lstPersons = new QListWidget(individuals);
    named(lstPersons, u"lstPersons"_s);
    lstPersons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setGeometryTwips(lstPersons, 120, row(2), 3735, 1455);
    // Follows the current row, not the selection, and fires for rows made current by code as well.
    // DisplayPerson relies on this to load the first individual.
    connect(lstPersons, &QListWidget::currentRowChanged, this, [this] { lstPersons_Click(); });
    connect(lstPersons, &QListWidget::itemDoubleClicked, this, [this] { lstPersons_DblClick(); });
    label(individuals, u"lblIndNotes"_s, u"Notes:"_s, 3960, row(2) - 285, 900);
    notes(individuals, u"txtIndNotes"_s, 3960, row(2), 3855, 1455);
    const int ir = row(6);
    label(individuals, u"lblIndTitle"_s, u"Title:"_s, 120, ir, 900);
    auto* indTitle = combo(individuals, u"cmbIndTitle"_s, c1, ir, 2055, true);
    indTitle->setMaxCount(10000);
    indTitle->lineEdit()->setMaxLength(kTitleLength);
    box(individuals, u"txtIndTitle"_s, c1, ir, 2015, 20)->hide();
    label(individuals, u"lblIndJobTitle"_s, u"Job Title:"_s, 3240, ir, 900);
    box(individuals, u"txtIndJobTitle"_s, 4200, ir, 2535, 30);
    label(individuals, u"lblIndFirst"_s, u"First:"_s, 120, ir + 450, 900);
    box(individuals, u"txtIndFirstName"_s, c1, ir + 450, 2055, 20);
    label(individuals, u"lblIndMI"_s, u"M:"_s, 3240, ir + 450, 345);
    box(individuals, u"txtIndMI"_s, 3600, ir + 450, 1000, 30);
    label(individuals, u"lblIndLast"_s, u"Last:"_s, 4700, ir + 450, 600);
    box(individuals, u"txtIndLastName"_s, 5280, ir + 450, 2535, 30);
    const QList<std::tuple<QString, QString, int>> leftColumn{
        {u"Cell:"_s, u"txtIndCell"_s, 25},   {u"Home:"_s, u"txtIndHome"_s, 25},
        {u"Fax:"_s, u"txtIndFax"_s, 25},     {u"Work:"_s, u"txtIndWork"_s, 25},
        {u"Pager:"_s, u"txtIndPager"_s, 25}, {u"Other:"_s, u"txtIndOther"_s, 25},
        {u"Website:"_s, u"txtIndWebsite"_s, 50}};
    for (int i = 0; i < leftColumn.size(); ++i) {
        const auto& [caption, name, size] = leftColumn[i];
        // With ir = 2370 the rows start at 3270 and lie 400 twips apart. The seventh, Website, is
        // at 5670 and ends at 5985, above the buttons at 6300.
        const int r = ir + 900 + i * 400;
        label(individuals, u"lbl"_s + name.mid(3), caption, 120, r, 900);
        box(individuals, name, c1, r, 2055, size);
    }
    const QList<std::pair<QString, QString>> middleColumn{
        {u"Email 1:"_s, u"txtIndEmail1"_s}, {u"Email 2:"_s, u"txtIndEmail2"_s}};
    for (int i = 0; i < middleColumn.size(); ++i) {
        const int r = ir + 900 + i * 400;
        label(individuals, u"lbl"_s + middleColumn[i].second.mid(3), middleColumn[i].first, 3240,
              r, 800);
        box(individuals, middleColumn[i].second, 4080, r, 2055, 50);
    }
    label(individuals, u"lblIndBirthDay"_s, u"Birthday:"_s, 6180, ir + 900, 765);
    box(individuals, u"txtIndBirthDay"_s, 6960, ir + 900, 900, 25);
    label(individuals, u"lblIndAnniversary"_s, u"Anniv:"_s, 6180, ir + 1300, 765);
    box(individuals, u"txtIndAnniversary"_s, 6960, ir + 1300, 900, 25);
    // The custom fields sit beside Fax to Website.
    for (int i = 1; i <= 5; ++i) {
        // The offset of i + 1 lines the fields up with the left column: Custom 1 lands at 900 + 2
        // * 400 = 1700 below ir, the row of Fax, and Custom 5 at 900 + 6 * 400 = 3300, the row of
        // Website.
        const int r = ir + 900 + (i + 1) * 400;
        heading(individuals, u"lblIndCustom%1"_s.arg(i), i, 3240, r, 1000);
        box(individuals, u"txtIndCustom%1"_s.arg(i), 4320, r, 3495, 50);
    }
    // Holds the number of the individual on show, as txtRoofNumber does for the household.
    // DisplayPersonInfo fills it and Form_Load hides it.
    box(individuals, u"txtPersonNumber"_s, 7200, row(13) + 450, 600, 20);

    // Button rows.
    const int by = 6300;
    auto buttons = [&](QWidget* page, const QStringList& names, const QStringList& tips) {
        const QStringList captions{u"&Add"_s, u"&Change"_s, u"&Delete"_s,
                                   u"&OK"_s,  u"&Cancel"_s, u"&Help"_s};
        // The names come in the order Add, Change, Delete, OK, Cancel, Help. i % 3 lays the second
        // three over the first: OK (i = 3) at 120, Cancel at 1440 and Help at 2760, from where
        // Help is moved to the right end below. Configure decides which buttons are visible.
        for (int i = 0; i < 6; ++i)
            button(page, names[i], captions[i], tips[i], 120 + (i % 3) * 1320 + (i >= 3 ? 0 : 0),
                   by);
    };
    const QStringList roofTips{u"Add Address"_s,    u"Change Address"_s, u"Delete Address"_s,
                               u"Accept Changes"_s, u"Cancel Changes"_s, u"Help"_s};
    // The button numbers do not run alike. On the main page Add, Change and Delete carry 1 but OK
    // and Cancel carry 0; on the details page it is the other way round. Help is 1 on the main
    // page, 2 on details and 0 on individuals. tabMain_Click and InitializePage rely on these
    // numbers.
    buttons(general, {u"cmdAdd(1)"_s, u"cmdChange(1)"_s, u"cmdDelete(1)"_s, u"cmdOK(0)"_s,
                      u"cmdCancel(0)"_s, u"cmdHelp(1)"_s},
            roofTips);
    buttons(details, {u"cmdAdd(0)"_s, u"cmdChange(0)"_s, u"cmdDelete(0)"_s, u"cmdOK(1)"_s,
                      u"cmdCancel(1)"_s, u"cmdHelp(2)"_s},
            roofTips);
    buttons(individuals,
            {u"cmdIndAdd"_s, u"cmdIndChange"_s, u"cmdIndDelete"_s, u"cmdIndOK"_s,
             u"cmdIndCancel"_s, u"cmdHelp(0)"_s},
            {u"Add Individual"_s, u"Change Individual"_s, u"Delete Individual"_s,
             u"Accept Changes"_s, u"Cancel Changes"_s, u"Help"_s});
    // The Help buttons sit at the right end of their rows.
    for (const QString& name : {u"cmdHelp(0)"_s, u"cmdHelp(1)"_s, u"cmdHelp(2)"_s})
        setGeometryTwips(control(name), 6600, by, 1200, 375);
    for (int index : {0, 1}) {
        // The casts here are unchecked, so the names looked up must belong to push buttons. The
        // handlers capture the index by value, since the loop variable is gone when a click
        // arrives.
        auto* add = static_cast<QPushButton*>(control(u"cmdAdd(%1)"_s.arg(index)));
        connect(add, &QPushButton::clicked, this, [this, index] { cmdAdd_Click(index); });
        connect(static_cast<QPushButton*>(control(u"cmdChange(%1)"_s.arg(index))),
                &QPushButton::clicked, this, [this, index] { cmdChange_Click(index); });
        connect(static_cast<QPushButton*>(control(u"cmdDelete(%1)"_s.arg(index))),
                &QPushButton::clicked, this, [this, index] { cmdDelete_Click(index); });
        connect(static_cast<QPushButton*>(control(u"cmdOK(%1)"_s.arg(index))),
                &QPushButton::clicked, this, [this, index] { cmdOK_Click(index); });
        connect(static_cast<QPushButton*>(control(u"cmdCancel(%1)"_s.arg(index))),
                &QPushButton::clicked, this, [this, index] { cmdCancel_Click(index); });
        // OK and Cancel take the place of Add, Change and Delete.
        for (int i = 0; i < 2; ++i) {
            QWidget* okCancel = control(i == 0 ? u"cmdOK(%1)"_s.arg(index)
                                               : u"cmdCancel(%1)"_s.arg(index));
            okCancel->move(px(120 + i * 1320), px(by));
        }
    }
    for (int index : {0, 1, 2})
        connect(static_cast<QPushButton*>(control(u"cmdHelp(%1)"_s.arg(index))),
                &QPushButton::clicked, this, [this, index] { cmdHelp_Click(index); });
    const QList<std::pair<QString, void (AddressBookOE::*)()>> individualButtons{
        {u"cmdIndAdd"_s, &AddressBookOE::cmdIndAdd_Click},
        {u"cmdIndChange"_s, &AddressBookOE::cmdIndChange_Click},
        {u"cmdIndDelete"_s, &AddressBookOE::cmdIndDelete_Click},
        {u"cmdIndOK"_s, &AddressBookOE::cmdIndOK_Click},
        {u"cmdIndCancel"_s, &AddressBookOE::cmdIndCancel_Click}};
    for (const auto& [name, handler] : individualButtons)
        connect(static_cast<QPushButton*>(control(name)), &QPushButton::clicked, this, handler);
    control(u"cmdIndOK"_s)->move(px(120), px(by));
    control(u"cmdIndCancel"_s)->move(px(1440), px(by));
    // The starting default is the main page's Add. setDefaultButton moves it later, and
    // keyPressEvent presses whichever visible button holds it.
    static_cast<QPushButton*>(control(u"cmdAdd(1)"_s))->setDefault(true);

    // Change handling of the boxes.
    connect(title, &QComboBox::editTextChanged, this, [this] { cmbTitle_Change(); });
    connect(indTitle, &QComboBox::editTextChanged, this, [this] { cmbIndTitle_Change(); });
    connect(cmbTypes, &QComboBox::currentIndexChanged, this, [this] { cmbTypes_Click(); });
    const QList<std::pair<QString, void (AddressBookOE::*)()>> linkHandlers{
        {u"txtEmail1"_s, &AddressBookOE::txtEmail1_Change},
        {u"txtEmail2"_s, &AddressBookOE::txtEmail2_Change},
        {u"txtWebsite"_s, &AddressBookOE::txtWebsite_Change},
        {u"txtIndEmail1"_s, &AddressBookOE::txtIndEmail1_Change},
        {u"txtIndEmail2"_s, &AddressBookOE::txtIndEmail2_Change},
        {u"txtIndWebsite"_s, &AddressBookOE::txtIndWebsite_Change}};
    // The underline set here is a starting state; ModifyControls turns it on for viewing and off
    // for editing.
    for (const auto& [name, handler] : linkHandlers) {
        auto* link = static_cast<QLineEdit*>(control(name));
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        connect(link, &QLineEdit::textChanged, this, handler);
    }
    // A provisional size. Form_Load sets the size from which the layout is recorded.
    resize(px(13200), px(9780));
}

// ---- Frame ---------------------------------------------------------------

void AddressBookOE::Form_Load()
{
    // Loads in a fixed order: options, combos, listing, page, then the designed layout is
    // recorded, and last the saved placement is applied and the window shown. While mLoading is
    // set, cmbSortBy_Click ignores a sort combo that has no entry chosen.
    mLoading = true;
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        int32_t shownType = AllAddressTypes;
        int32_t sortIndex = DefaultSortIndex;
        step(10, [&] {
            // A resize pass that falls due while the window loads leaves the
            // controls alone: the load lays them out once it has recorded
            // where they go.
            ForgetControlLayout();
            control(u"txtRoofNumber"_s)->hide();
            control(u"txtPersonNumber"_s)->hide();
            hide();
            for (const QString& name : linkBoxes())
                control(name)->setCursor(Qt::ArrowCursor);
        });
        step(20, [&] {
            setMainWindowBusy(this, true);
            DoEvents();
            message(u"Address Book Loaded"_s);
        });
        // Unloaded by another window while it yielded: leave quietly.
        if (!isFormLoaded())
            step.leave();
        step(30, [&] {
            // Option 517 holds the number of an address type, which step 90 looks up in the
            // combo's item data. Option 525 holds a row of the sort combo and is written back by
            // cmbSortBy_Click.
            shownType = int32_t(GetNOption(517, AllAddressTypes));
            sortIndex = int32_t(GetNOption(525, DefaultSortIndex));
            DoEvents();
        });
        if (!isFormLoaded())
            step.leave();
        step(40, [&] {
            // The signal is blocked because cmbSortBy_Click would load the listing before the type
            // combos are filled. A stored row outside the list gives -1, no choice: with 4
            // entries, 3 is taken and 4 is not.
            const QSignalBlocker block(cmbSortBy);
            cmbSortBy->clear();
            cmbSortBy->addItems(listingSortFields());
            // The first fill reads the listing in the order it is shown in:
            // one by name first would sort every line a second time.
            cmbSortBy->setCurrentIndex(sortIndex >= 0 && sortIndex < cmbSortBy->count() ? sortIndex
                                                                                       : -1);
        });
        step(50, [&] { setMainWindowBusy(this, false); });
        // Comes before LoadListings, which takes its filter from the type combo filled here.
        step(60, [&] { LoadTypes(); });
        step(70, [&] { Configure(u"Normal"_s); });
        step(80, [&] { LoadListings(); });
        step(90, [&] {
            // Entry 0 stays chosen if no entry carries the stored type. A change of the index made
            // here runs cmbShowTypes_Click like a choice by the user.
            cmbShowTypes->setCurrentIndex(0);
            for (int i = 0; i < cmbTypes->count() && i < cmbShowTypes->count(); ++i) {
                if (cmbShowTypes->itemData(i).toInt() == shownType) {
                    cmbShowTypes->setCurrentIndex(i);
                    break;
                }
            }
        });
        step(100, [&] { InitializePage(); });
        // Step 40 already put this index in place, and Qt sends no signal for an unchanged one, so
        // the handler is handed over explicitly.
        step(110, [&] { selectComboEntry(cmbSortBy, sortIndex, [this] { cmbSortBy_Click(); }); });
        step(120, [&] {
            // The size and page places here are the design from which step 150 records the layout,
            // so whatever moves a control to its designed place has to happen before that step.
            resize(px(11980), px(7765));
            for (const QString& name : {u"frAddressDetails"_s, u"frDetails"_s, u"frIndividuals"_s})
                setGeometryTwips(control(name), 3720, 480, 8000, 6700);
            control(u"frAddressDetails"_s)->show();
            control(u"frDetails"_s)->hide();
            control(u"frIndividuals"_s)->hide();
            {
                // Blocked so that tabMain_Click, with its question about saving and its change of
                // focus, does not run. The pages and CurrentTabIndex are set by hand instead;
                // CurrentTabIndex counts from 1 while the tab bar counts from 0.
                const QSignalBlocker block(tabMain);
                tabMain->setCurrentIndex(0);
            }
            CurrentTabIndex = 1;
        });
        step(130, [&] {
            // Emptied first so that a repeated load does not list the controls twice. The pointers
            // are borrowed: the window owns the widgets.
            RoofControls.clear();
            for (const QString& name : roofControlNames())
                RoofControls.append(control(name));
        });
        step(140, [&] {
            // Spreads the letters over the height of the list in two columns of 13, with a gap of
            // 10 twips. For a list 4860 high, 4860 / 13 rounds to 374, so a button is 364 high and
            // the next starts 374 lower. Starting at 1200, the last one ends at 6052, just above
            // the list's end at 6060. Letter 13 (N) begins the right column.
            const QRect list = lstAddressBook->geometry();
            const int listTop = pixelsToTwips(list.top());
            const int height = roundTwips(pixelsToTwips(list.height()) / 13.0) - 10;
            for (int i = 0; i < 26; ++i) {
                QWidget* b = control(u"cmdAtoZ(%1)"_s.arg(i));
                const int top = listTop + (i % 13) * (height + 10);
                setGeometryTwips(b, i < 13 ? 120 : 3120, top, 255, height);
            }
        });
        step(150, [&] {
            // SaveControlLayout has to see the inner area at the designed size, which a hidden
            // window would not give it by itself.
            syncInnerArea();
            SaveControlLayout(this);
        });
        // Applied after the layout is recorded. Done earlier, the user's window size would be
        // taken for the design size and the controls would be scaled from the wrong base.
        step(160, [&] { restoreGeometryOptions(); });
        step(170, [&] {
            syncInnerArea();
            ResizeForm(this);
            DoEvents();
            // Shown where it lives from the first (see the Home window).
            showAddressBook();
        });
    });
    mLoading = false;
}

// Gives the inner area the window's size at once: a hidden window lays out
// its inner area only when it is shown, and the layout is recorded and
// rescaled before that.
void AddressBookOE::syncInnerArea()
{
    // Activating the layout makes it settle now and not at the next event. The central widget is
    // then given the whole window rectangle, starting at 0, 0.
    if (QLayout* frame = layout())
        frame->activate();
    centralWidget()->setGeometry(QRect(QPoint(0, 0), size()));
}

// Puts the window where the options say, hidden while it moves.
void AddressBookOE::restoreGeometryOptions()
{
    // Works in twips, as the options do, and converts to pixels at the end. Without stored values
    // the window takes nine tenths of the main window's area and is centred: a client width of
    // 12000 gives a width of 10800 and a left edge of 600.
    const QSize client = mainClientSize(this);
    const int clientW = pixelsToTwips(client.width());
    const int clientH = pixelsToTwips(client.height());
    const int defaultW = roundTwips(0.9 * clientW);
    const int defaultH = roundTwips(0.9 * clientH);
    const int defaultTop = roundTwips((clientH - defaultH) / 2.0);
    const int defaultLeft = roundTwips((clientW - defaultW) / 2.0);
    int top = int(GetNOption(700, defaultTop));
    int left = int(GetNOption(701, defaultLeft));
    const int width = int(GetNOption(702, defaultW));
    const int height = int(GetNOption(703, defaultH));
    // Keeps the title bar from starting above or left of the area. There is no upper bound here.
    top = std::max(top, 0);
    left = std::max(left, 0);

    hide();
    // The normal state is set first, so that the size and place below become the window's normal
    // geometry, to which a maximised window returns.
    setWindowState(Qt::WindowNoState);
    // Parks the window 1000 twips below the visible area while it takes its new size.
    move(x(), px(pixelsToTwips(client.height()) + 1000));
    resize(px(width), px(height));
    move(px(left), px(top));
    int state = int(GetNOption(710, 0));
    // State 1 opens as a normal window. Of the stored values, 2 alone leads to a maximised one.
    if (state == 1)
        state = 0;
    setWindowState(state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void AddressBookOE::saveGeometryOptions()
{
    // Runs from Form_Unload, while the window still has its place and size to store.
    storeWindowPlacement(this);
}

void AddressBookOE::Form_QueryUnload(bool& cancel, UnloadMode mode)
{
    // Sets cancel but does not clear it, so a refusal already made by someone else stands.
    if (refusesUnload(mode))
        cancel = true;
}

void AddressBookOE::Form_Unload(bool& cancel)
{
    // Released before the steps, so trouble in storing the placement cannot keep the edit lock
    // held. The cancel argument is left untouched: refusing is Form_QueryUnload's part.
    releaseEditLock();
    (void)cancel;
    runProcedure(u"Form_Unload", kModule, [&](Steps& step) {
        step(10, [&] { saveGeometryOptions(); });
    });
}

void AddressBookOE::Form_Resize()
{
    // A resize can arrive before the constructor has made the timer, and is then ignored.
    if (mResizeTimer)
        mResizeTimer->resized();
}

// The deferred resize: keeps the smallest size and the main window's bounds,
// then rescales the controls. Every failure is passed over.
void AddressBookOE::TimerResize_Timer()
{
    // The timer can fall due after the window was unloaded, when there is nothing left to lay out.
    if (!isFormLoaded())
        return;
    try {
        // Zero here means that no layout has been recorded, and scaling from a zero base would
        // have no meaning. A minimised main window is skipped too, as its size says nothing about
        // the room available.
        if (WidthRatio != 0 && LayoutBaseWidth != 0 && !mainWindowMinimised(this)) {
            // A maximised window's size is the window system's to keep.
            if (!isMinimized() && !isMaximized())
                keepFrameInBounds(this, StartupInProgress, false);
            syncInnerArea();
            ResizeControls(this);
        }
    } catch (...) {
    }
    DoEvents();
}

void AddressBookOE::Form_KeyUp(int keyCode, Qt::KeyboardModifiers shift)
{
    if (isDebugWindowKey(keyCode, shift))
        showDebugWindow();
}

// ---- Listing -------------------------------------------------------------

void AddressBookOE::LoadTypes()
{
    // Form_Load and LoadListings read the address type numbers from the combos' item data, so this
    // has to run before either combo is searched or used as a filter.
    fillTypeCombos(cmbShowTypes, cmbTypes, AllAddressTypes, TypeFilterLoaded);
}

void AddressBookOE::LoadListings()
{
    // Reads the whole listing anew for the chosen type and sort field. Afterwards the first line
    // is current but not selected, and the pages are not refreshed: a caller that wants them to
    // follow runs lstAddressBook_Click, as cmbSortBy_Click does.
    if (!IsThisOfficeEdition())
        return;
    const WindowLoad loading(this);
    runProcedure(u"LoadListings", kModule, [&](Steps& step) {
        step(10, [&] {
            listing->clear();
            // The list stays hidden until step 60, so it is not redrawn while its lines are
            // replaced.
            lstAddressBook->hide();
        });
        int32_t filter = 0;
        // With no type chosen the filter is 0. The same rule stands in updateListings, so that a
        // partial update and a full load pick the same households.
        step(20, [&] {
            filter = cmbShowTypes->currentIndex() < 0 ? 0
                                                      : cmbShowTypes->currentData().toInt();
        });
        // Households without name fields are named once per load, before the
        // walk, so that every line has its name. Rows unchanged since the
        // last walk need no second look.
        step(30, [&] {
            // The flag is raised before the conversion runs, so a pass that fails is not tried
            // again with every later load of this window. The conversion comes before step 40
            // because the entries are to be read with the new names.
            if (!mNamingPassDone
                && mSource.needsNaming(MainDatabase, filter, cmbSortBy->currentText())) {
                mNamingPassDone = true;
                ConvertNamestoOE(NamePasses::HouseholdOnly);
            }
        });
        QList<ListingEntry> entries;
        step(40, [&] { entries = mSource.entries(MainDatabase, filter, cmbSortBy->currentText()); });
        step(50, [&] {
            // Raised because replacing the lines and making the first one current would otherwise
            // count as a click and start InitializePage in the middle of the load.
            mSettingListing = true;
            listing->setEntries(std::move(entries), true);
            if (listing->count() > 0)
                lstAddressBook->selectionModel()->setCurrentIndex(listing->index(0),
                                                                  QItemSelectionModel::NoUpdate);
            mSettingListing = false;
        });
        step(60, [&] {
            DisplayListingsCount();
            lstAddressBook->show();
        });
    });
    // Repeats the reset for the case that step 50 broke off before its own. Left raised, the flag
    // would make the list deaf to clicks.
    mSettingListing = false;
}

void AddressBookOE::updateListings(const QList<int32_t>& roofNumbers)
{
    // Refreshes the lines of the given households without reading the rest of the listing, using
    // the same filter and sort field as LoadListings.
    if (!IsThisOfficeEdition())
        return;
    runProcedure(u"UpdateListings", kModule, [&](Steps& step) {
        QList<ListingEntry> lines;
        // Tells a failed read from one that found nothing. An empty result is valid, for instance
        // when a household no longer fits the filter, and has to reach replaceLines; a failed read
        // must not, or lines would vanish that still exist.
        bool read = false;
        step(10, [&] {
            const int32_t filter =
                cmbShowTypes->currentIndex() < 0 ? 0 : cmbShowTypes->currentData().toInt();
            lines = listingLinesOf(MainDatabase, filter, cmbSortBy->currentText(), roofNumbers);
            read = true;
        });
        // Lines that could not be read are left as they stand.
        if (!read)
            step.leave();
        step(20, [&] {
            mSettingListing = true;
            // The numbers go along with the lines, so a household for which no line came back is
            // still named to the listing.
            listing->replaceLines(roofNumbers, std::move(lines));
            // A listing made anew has its first line current, as after
            // LoadListings.
            if (!lstAddressBook->currentIndex().isValid() && listing->count() > 0)
                lstAddressBook->selectionModel()->setCurrentIndex(listing->index(0),
                                                                  QItemSelectionModel::NoUpdate);
            mSettingListing = false;
        });
        step(30, [&] { DisplayListingsCount(); });
    });
    mSettingListing = false;
}

void AddressBookOE::DisplayListingsCount()
{
    runProcedure(u"DisplayListingsCount", kModule, [&](Steps& step) {
        step(10, [&] { setTextOf(u"lblAddressListings"_s, listingsCountCaption(listing->count())); });
    });
}

void AddressBookOE::InitializePage()
{
    // Shows the household of the current line on the three pages and sets the buttons to match. It
    // yields to other events in step 20, so the window can be gone afterwards and has to be tested
    // for.
    const WindowLoad loading(this);
    runProcedure(u"InitializePage", kModule, [&](Steps& step) {
        step(10, [&] {
            if (cmbShowTypes->currentIndex() < 0 && cmbShowTypes->count() > 0)
                cmbShowTypes->setCurrentIndex(0);
        });
        step(20, [&] {
            DoEvents();
            setCursor(Qt::WaitCursor);
        });
        // Unloaded by another window while it yielded: leave quietly.
        if (!isFormLoaded())
            step.leave();
        step(30, [&] {
            // The bare headings are what remains when the listing is empty; otherwise DisplayRoof
            // puts the listing line behind them.
            setTextOf(u"lblDetails"_s, u"Details for: "_s);
            setTextOf(u"lblIndFor"_s, u"Individuals for: "_s);
        });
        step(40, [&] {
            // Reads the titles once for both combos. The copy is dropped straight after, so a
            // later call of either routine on its own reads the titles in use at that time.
            mTitles = mSource.titles(MainDatabase);
            PopulateTitleCombo();
            PopulateIndTitleCombo();
            mTitles.reset();
            // The order matters: DisplayPerson queries by the number DisplayRoof has just put in
            // txtRoofNumber, and its locking leaves the household boxes uncleared.
            DisplayRoof();
            DisplayPerson();
        });
        step(50, [&] {
            // These two need an individual to work on. Adding one needs a household instead, which
            // step 60 looks after.
            const bool persons = lstPersons->count() > 0;
            control(u"cmdIndChange"_s)->setEnabled(persons);
            control(u"cmdIndDelete"_s)->setEnabled(persons);
        });
        step(60, [&] {
            // With no households the pages are blanked and locked, and the commands that need a
            // household are disabled. Add stays available. The list of individuals is emptied as
            // well, since DisplayPerson has just filled it by whatever number the household box
            // still held.
            const bool empty = listing->count() == 0;
            if (empty) {
                ModifyControls(GeneralPage, true, true);
                ModifyControls(DetailsPage, true, true);
                ModifyControls(IndividualsPage, true, true);
                lstPersons->clear();
            }
            for (const QString& name : {u"cmdChange(0)"_s, u"cmdChange(1)"_s, u"cmdDelete(0)"_s,
                                        u"cmdDelete(1)"_s, u"cmdIndAdd"_s})
                control(name)->setEnabled(!empty);
            if (empty) {
                control(u"cmdIndChange"_s)->setEnabled(false);
                control(u"cmdIndDelete"_s)->setEnabled(false);
            }
        });
        step(70, [&] {
            for (const QString& name :
                 {u"cmdChange(0)"_s, u"cmdDelete(0)"_s, u"cmdChange(1)"_s, u"cmdDelete(1)"_s})
                control(name)->setVisible(true);
        });
        step(80, [&] {
            DisplayListingsCount();
            GetCustomLabels();
            unsetCursor();
        });
    });
}

void AddressBookOE::GetCustomLabels()
{
    runProcedure(u"GetCustomLabels", kModule, [&](Steps& step) {
        step(10, [&] {
            // The list has to hold ten captions: the first five are for households, the next five
            // for individuals. For i = 0, lblCustom1 takes entry 0 and lblIndCustom1 entry 5.
            const QStringList captions = customFieldCaptions();
            for (int i = 0; i < 5; ++i) {
                setTextOf(u"lblCustom%1"_s.arg(i + 1), captions.at(i));
                setTextOf(u"lblIndCustom%1"_s.arg(i + 1), captions.at(i + 5));
            }
        });
    });
}

void AddressBookOE::PopulateTitleCombo()
{
    runProcedure(u"PopulateTitleCombo", kModule, [&](Steps& step) {
        auto* title = static_cast<QComboBox*>(control(u"cmbTitle"_s));
        step(10, [&] {
            // Refilling a combo replaces its edit text, so the text is saved and put back. The
            // signals are blocked meanwhile, so cmbTitle_Change does not copy the passing states
            // into txtTitle.
            const QString text = title->currentText();
            const QSignalBlocker block(title);
            title->clear();
            // Uses the list InitializePage has read for both combos if there is one, else asks the
            // database.
            title->addItems(mTitles ? *mTitles : titlesInUse(MainDatabase));
            title->setCurrentIndex(-1);
            title->setEditText(text);
        });
    });
}

bool AddressBookOE::titlesCurrent()
{
    return mSource.titlesCurrent(MainDatabase);
}

void AddressBookOE::titlesWritten(bool wereCurrent, const QStringList& replaced,
                                  const QStringList& written)
{
    mSource.titlesWritten(MainDatabase, wereCurrent, replaced, written);
}

void AddressBookOE::PopulateIndTitleCombo()
{
    runProcedure(u"PopulateIndTitleCombo", kModule, [&](Steps& step) {
        auto* title = static_cast<QComboBox*>(control(u"cmbIndTitle"_s));
        step(10, [&] {
            {
                const QSignalBlocker block(title);
                title->clear();
                title->addItems(mTitles ? *mTitles : titlesInUse(MainDatabase));
                title->setCurrentIndex(-1);
            }
            // The text is not kept as in PopulateTitleCombo: the title belongs to an individual,
            // and DisplayPersonInfo sets it when one is shown.
            title->setEditText(QString());
        });
    });
}

// Makes a listing line current, and selected when asked, without running
// the list's click handling.
void AddressBookOE::setCurrentListing(int row, bool select)
{
    mSettingListing = true;
    // Select adds the line to the selection and leaves other selected lines alone. cmbSortBy_Click
    // and SearchFound therefore clear the selection before they call this.
    const QModelIndex index = listing->index(row);
    lstAddressBook->selectionModel()->setCurrentIndex(
        index, select ? QItemSelectionModel::Select : QItemSelectionModel::NoUpdate);
    mSettingListing = false;
}

void AddressBookOE::SelectListing(int32_t index)
{
    runProcedure(u"SelectListing", kModule, [&](Steps& step) {
        step(10, [&] {
            // Selects a line and shows its household. setCurrentListing keeps the list's own click
            // handling quiet, so the click routine is called here by hand, once.
            const int count = listing->count();
            if (count == 0)
                return;
            // Brings the index into range, which helps a caller whose line has just gone: with 5
            // lines, 7 becomes 4 and -2 becomes 0.
            const int row = index > count - 1 ? count - 1 : std::max(index, 0);
            setCurrentListing(row, true);
            lstAddressBook_Click();
        });
    });
}

void AddressBookOE::SearchFound()
{
    runProcedure(u"SearchFound", kModule, [&](Steps& step) {
        // Household numbers below 1 mean that the search found nothing, and the window stays as it
        // is.
        if (FoundRoofNumber < 1)
            return;
        // The filter goes back to its first entry before the row is looked up. The change can
        // rebuild the listing, so a row number taken earlier might point to another household.
        step(10, [&] { cmbShowTypes->setCurrentIndex(0); });
        step(20, [&] {
            lstAddressBook->clearSelection();
            const int row = listing->rowOfRoof(FoundRoofNumber);
            // A household that is not in the listing gives a negative row. The selection then
            // stays cleared and the pages keep what they show.
            if (row >= 0) {
                setCurrentListing(row, true);
                lstAddressBook->scrollTo(listing->index(row));
                lstAddressBook_Click();
            }
        });
    });
}

void AddressBookOE::showAddressBook()
{
    // Inside the main window, where it lives, when there is one.
    if (mainWindowServices() != nullptr) {
        mainwindow::setChildVisible(this, true);
        return;
    }
    show();
    raise();
}

void AddressBookOE::cmbSortBy_Click()
{
    // While the window loads, a sort combo without a choice is no order to sort by, so nothing is
    // loaded and option 525 is not overwritten.
    if (mLoading && cmbSortBy->currentIndex() < 0)
        return;
    const WindowLoad loading(this);
    runProcedure(u"cmbSortBy_Click", kModule, [&](Steps& step) {
        step(10, [&] { LoadListings(); });
        step(20, [&] {
            // LoadListings leaves the first line current but not selected. It is selected here,
            // and the pages are brought to it.
            if (listing->count() > 0) {
                lstAddressBook->clearSelection();
                setCurrentListing(0, true);
                lstAddressBook_Click();
            }
        });
        step(30, [&] { SetNOption(525, cmbSortBy->currentIndex()); });
    });
}

void AddressBookOE::cmbShowTypes_Click()
{
    // An index below 0 comes from the combo being emptied for a refill, not from a choice.
    if (cmbShowTypes->currentIndex() < 0)
        return;
    OfficeTypes::cmbShowTypes_Click(*this);
}

void AddressBookOE::cmbTypes_Click()
{
    // The type handling lives in OfficeTypes and gets the window as its argument. These methods
    // stay as the place where signals and other callers reach it.
    OfficeTypes::cmbTypes_Click(*this);
}

void AddressBookOE::CommandMultiTypes_Click()
{
    OfficeTypes::CommandMultiTypes_Click(*this);
}

void AddressBookOE::InitializeTypes()
{
    OfficeTypes::InitializeTypes(*this);
}

QString AddressBookOE::CurrentTypes()
{
    // Not the same as currentTypes() with a small c, which reads the stored assignments of the
    // household on show from the database. C++ tells the two apart by the capital alone.
    return OfficeTypes::CurrentTypes(*this);
}

void AddressBookOE::UpdateTypes()
{
    OfficeTypes::UpdateTypes(*this);
}

void AddressBookOE::cmdAtoZ_Click(int index)
{
    // 65 is the code of "A", so index 0 looks for "A" and index 25 for "Z". The row found comes
    // back through SelectListing, which also shows its household. ClearingSelection is handed
    // along; lstPersons_Click does nothing while that flag is raised.
    selectFirstRecordMatch(kModule, lstAddressBook, *listing, QChar(65 + index),
                           ClearingSelection, [this](int32_t row) { SelectListing(row); });
}

void AddressBookOE::lstAddressBook_Click()
{
    // The one way in which a change of line reaches the pages. Code that moves the line itself
    // calls this afterwards, as the list does not do so then.
    runProcedure(u"lstAddressBook_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            if (listing->count() == 0)
                DisplayListingsCount();
            else
                InitializePage();
        });
    });
}

void AddressBookOE::lstAddressBook_DblClick()
{
    // Takes the same way as the Change button, including the busy state that cmdChange_Click sets.
    cmdChange_Click(0);
}

void AddressBookOE::lstAddressBook_KeyUp(int keyCode, Qt::KeyboardModifiers shift)
{
    (void)shift;
    if (keyCode == Qt::Key_Delete)
        cmdDelete_Click(0);
}

void AddressBookOE::cmdAdd_Click(int index)
{
    // Busy until the page shows the outcome: what the user gives
    // meanwhile waits for it.
    const WindowLoad busy(this);
    // The index is the number of the button pressed. The same number means different pages for Add
    // and for OK, as laid out in buildControls.
    officeCommands().add(*this, index);
}

void AddressBookOE::cmdChange_Click(int index)
{
    const WindowLoad busy(this);
    officeCommands().change(*this, index);
}

void AddressBookOE::cmdDelete_Click(int index)
{
    const WindowLoad busy(this);
    officeCommands().remove(*this, index);
}

void AddressBookOE::cmdOK_Click(int index)
{
    const WindowLoad busy(this);
    // Also called by tabMain_Click with 0, to save the household before the user goes on to the
    // individuals.
    officeCommands().ok(*this, index);
}

void AddressBookOE::cmdCancel_Click(int index)
{
    const WindowLoad busy(this);
    officeCommands().cancel(*this, index);
}

void AddressBookOE::cmdIndAdd_Click()
{
    officeCommands().individualAdd(*this);
}

void AddressBookOE::cmdIndChange_Click()
{
    // Three ways lead here: the button, a double-click on an individual, and tabMain_Click after
    // it has saved the household.
    officeCommands().individualChange(*this);
}

void AddressBookOE::cmdIndDelete_Click()
{
    officeCommands().individualDelete(*this);
}

void AddressBookOE::cmdIndOK_Click()
{
    officeCommands().individualOk(*this);
}

void AddressBookOE::cmdIndCancel_Click()
{
    officeCommands().individualCancel(*this);
}

// ---- Display -------------------------------------------------------------

// The household's address types as the comma list of their numbers.
QString AddressBookOE::currentTypes() const
{
    // Types 3 and 7 give "3,7", and a household without assignments gives the empty text.
    // DisplayRoof keeps the result as the tag of cmbTypes, so it has to fill txtRoofNumber before
    // calling this.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select RoofType from RoofTypeAssignment where RoofNumber = ?"_s,
        dao::RecordsetType::Snapshot, {dao::Value(textOf(u"txtRoofNumber"_s).toLongLong())});
    QStringList numbers;
    while (!rs.eof()) {
        numbers.append(rs.field(u"RoofType"_s).toString());
        rs.moveNext();
    }
    return numbers.join(u',');
}

void AddressBookOE::DisplayRoof()
{
    // Fills the main and details pages from the Roof record of the current line and tags the boxes
    // with what they show. That the record is gone is merely noted inside the steps; the listing
    // is rebuilt after they have ended, as it cannot be done while this read is under way.
    bool vanished = false;
    runProcedure(u"DisplayRoof", kModule, [&](Steps& step) {
        if (listing->count() == 0)
            return;
        // A listing that has lines but no current one shows its first.
        const int row = std::max(listIndex(), 0);
        const int32_t roofNumber = listing->entry(row).roofNumber;
        const QString lineText = listing->entry(row).text;
        dao::Recordset rs;
        step(10, [&] {
            rs = MainDatabase.openRecordset(u"Select * from Roof where RoofNumber = ?"_s,
                                            dao::RecordsetType::Dynaset, {dao::Value(roofNumber)});
        });
        if (step.test(20, [&] { return rs.eof(); })) {
            vanished = true;
            return;
        }
        step(30, [&] {
            int32_t lastType = 0;
            int32_t count = 0;
            const QString names = GetTypes(roofNumber, lastType, count);
            // One entry cannot name several types, so the last but one of the combo stands for
            // them, row 10 of 12 for example, and the tooltip lists the names. The routine that
            // fills the combo has to keep that entry in this position.
            if (count > 1) {
                const int multiple = cmbTypes->count() - 2;
                SetListIndex(cmbTypes, multiple);
                Tag = QString::number(multiple);
                cmbTypes->setToolTip(names);
                control(u"txtTypes"_s)->setToolTip(names);
            } else {
                // With at most one type, the entry carrying its number is chosen. If no entry
                // matches, the combo and Tag stay as they were.
                for (int i = 0; i < cmbTypes->count(); ++i) {
                    if (cmbTypes->itemData(i).toInt() == lastType) {
                        SetListIndex(cmbTypes, i);
                        Tag = QString::number(i);
                        break;
                    }
                }
                cmbTypes->setToolTip(QString());
                control(u"txtTypes"_s)->setToolTip(QString());
            }
        });
        // The tag is taken from the box after it is filled, not from the column. A box may cut a
        // long value, and comparing with the column would then report a change the user never
        // made.
        auto show = [&](const QString& box, const QString& column) {
            setTextOf(box, fieldText(rs, column));
            setTag(control(box), textOf(box));
        };
        step(40, [&] {
            // Set before the other boxes because currentTypes(), called further down for the tag
            // of cmbTypes, reads its key from here.
            setTextOf(u"txtRoofNumber"_s, QString::number(rs.field(u"RoofNumber"_s).toLongLong()));
            show(u"txtName"_s, u"FirstName"_s);
            show(u"txtMI"_s, u"MiddleName"_s);
            show(u"txtLast"_s, u"LastName"_s);
            setTextOf(u"txtTitle"_s, fieldText(rs, u"Title"_s));
            show(u"cmbTitle"_s, u"Title"_s);
            setShownText(control(u"txtTypes"_s), cmbTypes->currentText());
            setTag(cmbTypes, currentTypes());
            show(u"txtCompany"_s, u"Company"_s);
            show(u"txtJobTitle"_s, u"JobTitle"_s);
            show(u"txtAddress1"_s, u"Address1"_s);
            show(u"txtAddress2"_s, u"Address2"_s);
            show(u"txtAddress3"_s, u"Address3"_s);
            show(u"txtCity"_s, u"City"_s);
            show(u"txtState"_s, u"State"_s);
            show(u"txtZip"_s, u"Zip"_s);
            show(u"txtCountry"_s, u"Country"_s);
            // Box and column names differ for some phones: txtHome shows Phone, txtWork shows
            // Office and txtOther shows OtherPhone.
            show(u"txtHome"_s, u"Phone"_s);
            show(u"txtCell"_s, u"Cell"_s);
            show(u"txtWork"_s, u"Office"_s);
            show(u"txtPager"_s, u"Pager"_s);
            show(u"txtFax"_s, u"Fax"_s);
            show(u"txtOther"_s, u"OtherPhone"_s);
            show(u"txtEmail1"_s, u"Email"_s);
            show(u"txtEmail2"_s, u"Email2"_s);
            show(u"txtWebsite"_s, u"Website"_s);
            for (int i = 1; i <= 5; ++i)
                show(u"txtCustom%1"_s.arg(i), u"Custom%1"_s.arg(i));
        });
        step(50, [&] {
            setTextOf(u"lblDetails"_s, u"Details for: "_s + lineText);
            setTextOf(u"lblIndFor"_s, u"Individuals for: "_s + lineText);
        });
        step(60, [&] {
            // Both dates are reckoned from the same day, so years and age agree even if midnight
            // passes in between. The tags get the text as displayed, since that is what
            // RoofChanged reads back from the boxes.
            const QDate today = Now().date();
            const ShownDate anniversary =
                shownDate(displayValue(rs.field(u"Anniversary"_s)), u"Years: "_s, today);
            setTextOf(u"txtAnniversary"_s, anniversary.text);
            control(u"txtAnniversary"_s)->setToolTip(anniversary.toolTip);
            setTag(control(u"txtAnniversary"_s), anniversary.text);
            const ShownDate birthday =
                shownDate(displayValue(rs.field(u"Birthdate"_s)), u"Age: "_s, today);
            setTextOf(u"txtBirthDay"_s, birthday.text);
            control(u"txtBirthDay"_s)->setToolTip(birthday.toolTip);
            setTag(control(u"txtBirthDay"_s), birthday.text);
            show(u"txtNotes"_s, u"Notes"_s);
        });
        step(70, [&] { rs.close(); });
    });
    // A household that another user deleted meanwhile: the listing is built
    // again and the line now at its place is shown instead.
    if (vanished && !mRebuildingListing) {
        // The flag limits the repair to one round. If the household shown next has vanished too,
        // the inner DisplayRoof finds the flag set and stops, where it would otherwise rebuild
        // again and again.
        mRebuildingListing = true;
        // Taken before the reload, which makes the first line current.
        const int row = listIndex();
        LoadListings();
        if (listing->count() > 0) {
            // If the last of 10 lines (row 9) has gone, 9 lines remain and row 8 is taken.
            setCurrentListing(std::min(std::max(row, 0), listing->count() - 1), true);
            DisplayRoof();
        }
        mRebuildingListing = false;
    }
}

void AddressBookOE::DisplayPerson()
{
    // Lists the individuals of the household in txtRoofNumber and shows the first. It also puts
    // the three pages into the locked state.
    runProcedure(u"DisplayPerson", kModule, [&](Steps& step) {
        step(10, [&] {
            // Blocked because emptying the list changes its current row, which would run
            // lstPersons_Click on a list being taken down.
            const QSignalBlocker block(lstPersons);
            lstPersons->clear();
        });
        step(20, [&] {
            // The individuals page is cleared as well, so no earlier person stays visible if the
            // household has none. The other two are locked without clearing, as DisplayRoof has
            // just filled them.
            ModifyControls(IndividualsPage, true, true);
            ModifyControls(GeneralPage, true, false);
            ModifyControls(DetailsPage, true, false);
        });
        QList<ListingEntry> people;
        step(30, [&] {
            dao::Recordset rs = MainDatabase.openRecordset(
                u"Select * from Person where RoofNumber = ? ORDER BY LastName, FirstName"_s,
                dao::RecordsetType::Dynaset,
                {dao::Value(qint64(Val(textOf(u"txtRoofNumber"_s))))});
            while (!rs.eof()) {
                // ListingEntry is borrowed here: its roofNumber member carries the PersonNumber.
                // Mode 1 gives the sort form, such as "Smith, John Q".
                people.append({FormatName(rowOf(rs), 1, u"person"_s),
                               int32_t(rs.field(u"PersonNumber"_s).toLongLong())});
                rs.moveNext();
            }
            rs.close();
        });
        step(40, [&] {
            // Sorts by the finished line text, so the order on screen is that of the names as
            // shown, not that of the query.
            sortListing(people);
            const QSignalBlocker block(lstPersons);
            for (const ListingEntry& person : people) {
                auto* item = new QListWidgetItem(person.text, lstPersons);
                // DisplayPersonInfo finds its record by this number, not by the row, so sorting
                // does not matter to it.
                item->setData(Qt::UserRole, person.roofNumber);
            }
        });
        step(50, [&] {
            if (lstPersons->count() > 0) {
                {
                    // Takes the current row away in silence, so that setting row 0 below is a real
                    // change. That change sends currentRowChanged, which runs lstPersons_Click and
                    // so fills the page with the first individual.
                    const QSignalBlocker block(lstPersons);
                    lstPersons->setCurrentRow(-1);
                }
                lstPersons->item(0)->setSelected(true);
                lstPersons->setCurrentRow(0);
            }
        });
    });
}

void AddressBookOE::DisplayPersonInfo()
{
    runProcedure(u"DisplayPersonInfo", kModule, [&](Steps& step) {
        // Fills the individuals page from one Person record, found by household number and person
        // number together.
        if (lstPersons->count() == 0)
            return;
        dao::Recordset rs;
        step(10, [&] {
            // Falls back to the first individual when none is current. The list is known not to be
            // empty here, so an item exists.
            QListWidgetItem* item = lstPersons->currentItem();
            if (!item)
                item = lstPersons->item(0);
            const qint64 roof = qint64(roundHalfEven(Val(textOf(u"txtRoofNumber"_s))));
            rs = MainDatabase.openRecordset(
                u"Select * from Person where RoofNumber = ? and PersonNumber = ?"_s,
                dao::RecordsetType::Dynaset,
                {dao::Value(roof), dao::Value(item->data(Qt::UserRole).toLongLong())});
        });
        if (step.test(20, [&] { return rs.eof(); }))
            return;
        step(30, [&] {
            // No tags are set on this page: RoofChanged compares the household's boxes and takes
            // no notice of the individual's.
            setTextOf(u"txtIndFirstName"_s, fieldText(rs, u"FirstName"_s));
            setTextOf(u"txtPersonNumber"_s,
                      QString::number(rs.field(u"PersonNumber"_s).toLongLong()));
            setTextOf(u"txtIndLastName"_s, fieldText(rs, u"LastName"_s));
            setTextOf(u"txtIndTitle"_s, textOf(u"cmbIndTitle"_s));
            setTextOf(u"txtIndNotes"_s, fieldText(rs, u"Notes"_s));
            setTextOf(u"txtIndHome"_s, fieldText(rs, u"Phone"_s));
            setTextOf(u"txtIndCell"_s, fieldText(rs, u"Cell"_s));
            setTextOf(u"txtIndFax"_s, fieldText(rs, u"Fax"_s));
            setTextOf(u"cmbIndTitle"_s, fieldText(rs, u"Title"_s));
            setTextOf(u"txtIndTitle"_s, textOf(u"cmbIndTitle"_s));
            setTextOf(u"txtIndJobTitle"_s, fieldText(rs, u"JobTitle"_s));
            setTextOf(u"txtIndMI"_s, fieldText(rs, u"MiddleName"_s));
            setTextOf(u"txtIndWork"_s, fieldText(rs, u"Office"_s));
            setTextOf(u"txtIndPager"_s, fieldText(rs, u"Pager"_s));
            setTextOf(u"txtIndOther"_s, fieldText(rs, u"OtherPhone"_s));
            setTextOf(u"txtIndEmail1"_s, fieldText(rs, u"Email"_s));
            setTextOf(u"txtIndEmail2"_s, fieldText(rs, u"Email2"_s));
            setTextOf(u"txtIndWebsite"_s, fieldText(rs, u"Website"_s));
            for (int i = 1; i <= 5; ++i)
                setTextOf(u"txtIndCustom%1"_s.arg(i), fieldText(rs, u"Custom%1"_s.arg(i)));
        });
        step(40, [&] {
            const QDate today = Now().date();
            const ShownDate birthday =
                shownDate(displayValue(rs.field(u"BirthDate"_s)), u"Age: "_s, today);
            setTextOf(u"txtIndBirthDay"_s, birthday.text);
            control(u"txtIndBirthDay"_s)->setToolTip(birthday.toolTip);
            const ShownDate anniversary =
                shownDate(displayValue(rs.field(u"Anniversary"_s)), u"Years: "_s, today);
            setTextOf(u"txtIndAnniversary"_s, anniversary.text);
            control(u"txtIndAnniversary"_s)->setToolTip(anniversary.toolTip);
        });
        step(50, [&] { rs.close(); });
    });
}

void AddressBookOE::lstPersons_Click()
{
    // While a selection is being cleared by the program, the row changes that come with it are no
    // choice of an individual.
    if (ClearingSelection)
        return;
    DisplayPersonInfo();
}

// ---- Modes and pages -----------------------------------------------------

// Starts the change of the individual double-clicked.
void AddressBookOE::lstPersons_DblClick()
{
    cmdIndChange_Click();
    // Comes after the command, so the list has the focus whatever the command did with it.
    lstPersons->setFocus();
}

void AddressBookOE::setDefaultButton(const QString& name)
{
    // Clears the mark on the other buttons as well as setting it on the named one, so at most one
    // is the default. keyPressEvent depends on that when it looks for the button Enter should
    // press.
    for (QWidget* w : orderedControls())
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setDefault(b->objectName() == name);
}

// Enter presses the button drawn as the default; Esc presses the Cancel of
// the page being edited. A key the control with the focus takes (a new line
// in Notes) never gets here.
void AddressBookOE::keyPressEvent(QKeyEvent* event)
{
    QPushButton* target = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // isVisibleTo asks whether the button would show if this window did, parents included. A
        // default button on a page that is hidden is thus passed over.
        for (QWidget* w : orderedControls())
            if (auto* b = qobject_cast<QPushButton*>(w); b && b->isDefault() && b->isVisibleTo(this))
                target = b;
    } else if (event->key() == Qt::Key_Escape) {
        for (const QString& name : {u"cmdCancel(0)"_s, u"cmdCancel(1)"_s, u"cmdIndCancel"_s})
            if (auto* b = qobject_cast<QPushButton*>(control(name)); b && b->isVisibleTo(this))
                target = b;
    }
    // If the button is disabled, the key is not used up here but goes on to the base class.
    if (target && target->isEnabled()) {
        target->click();
        return;
    }
    Form::keyPressEvent(event);
}

void AddressBookOE::Configure(const QString& mode)
{
    runProcedure(u"Configure", kModule, [&](Steps& step) {
        step(10, [&] {
            // An unknown mode changes nothing, and Mode keeps its earlier value.
            const std::optional<ModeLook> look = modeLook(mode);
            if (!look)
                return;
            Mode = mode;
            control(u"frAddressListings"_s)->setVisible(look->listingShown);
            // The help hint lies behind the listing frame, so it is shown exactly when the frame
            // is not.
            control(u"Label12"_s)->setVisible(!look->listingShown);
            for (int index : {0, 1}) {
                for (const QString& name : {u"cmdAdd(%1)"_s, u"cmdChange(%1)"_s, u"cmdDelete(%1)"_s})
                    control(name.arg(index))->setVisible(look->listingShown);
                for (const QString& name : {u"cmdOK(%1)"_s, u"cmdCancel(%1)"_s})
                    control(name.arg(index))->setVisible(look->okCancelShown);
            }
            control(u"cmdIndOK"_s)->setVisible(look->okCancelShown);
            control(u"cmdIndCancel"_s)->setVisible(look->okCancelShown);
            for (const QString& name : {u"cmdIndAdd"_s, u"cmdIndChange"_s, u"cmdIndDelete"_s})
                control(name)->setVisible(look->individualButtonsShown);
            // The optional parts of a look change something only when they are given. Otherwise
            // the list of individuals and the help topic keep the state the last mode left.
            if (look->personsEnabled)
                lstPersons->setEnabled(*look->personsEnabled);
            if (look->defaultAndCancelOnOk) {
                setDefaultButton(u"cmdOK(0)"_s);
                setProperty("CancelButton", u"cmdCancel(0)"_s);
            }
            if (look->helpContextId)
                HelpContextID = *look->helpContextId;
        });
    });
}

// Gives a household or individual link box the pointer of its state: the
// hand when it is locked and not blank.
void AddressBookOE::linkPointer(const QString& name, bool household)
{
    // The two kinds differ when the box is no active link: a household box gets the arrow set
    // outright, while an individual's box drops its own pointer and takes that of its parent.
    QWidget* box = control(name);
    if (isLocked(box) && !trimSpaces(textOf(name)).isEmpty())
        box->setCursor(Qt::PointingHandCursor);
    else if (household)
        box->setCursor(Qt::ArrowCursor);
    else
        box->unsetCursor();
}

// These six run when the text of a box changes. ModifyControls calls them as well, because locking
// a page leaves the text alone and would bring no signal, although the pointer depends on the
// lock.
void AddressBookOE::txtEmail1_Change() { linkPointer(u"txtEmail1"_s, true); }
void AddressBookOE::txtEmail2_Change() { linkPointer(u"txtEmail2"_s, true); }
void AddressBookOE::txtWebsite_Change() { linkPointer(u"txtWebsite"_s, true); }
void AddressBookOE::txtIndEmail1_Change() { linkPointer(u"txtIndEmail1"_s, false); }
void AddressBookOE::txtIndEmail2_Change() { linkPointer(u"txtIndEmail2"_s, false); }
void AddressBookOE::txtIndWebsite_Change() { linkPointer(u"txtIndWebsite"_s, false); }

void AddressBookOE::cmbTitle_Change()
{
    // Keeps the overlay, which replaces the combo on a locked page, at the same text as the combo.
    setTextOf(u"txtTitle"_s, textOf(u"cmbTitle"_s));
}

void AddressBookOE::cmbIndTitle_Change()
{
    setTextOf(u"txtIndTitle"_s, textOf(u"cmbIndTitle"_s));
}

void AddressBookOE::ModifyControls(const QString& frameCaption, bool lockFlag, bool clearFlag)
{
    // Switches a page between viewing (lockFlag true) and editing, and blanks its fields if
    // clearFlag is set. It finds the fields by their parent's Caption and by "txt" or "cmb" in the
    // name, so a field must lie directly on the page and keep that naming; labels and buttons are
    // passed over.
    for (QWidget* w : orderedControls()) {
        QWidget* parent = w->parentWidget();
        if (!parent || parent->property("Caption").toString() != frameCaption)
            continue;
        const QString name = w->objectName().toLower();
        QPalette palette = w->palette();
        if (name.contains(u"txt"_s)) {
            // Besides the widget's read-only state, the lock is kept as a property, because a
            // plain combo has no read-only state of its own.
            w->setProperty("Locked", lockFlag);
            if (auto* line = qobject_cast<QLineEdit*>(w))
                line->setReadOnly(lockFlag);
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
                plain->setReadOnly(lockFlag);
            palette.setColor(QPalette::Base, lockFlag ? kViewBack : kEditBack);
            if (!lockFlag)
                palette.setColor(QPalette::Text, Qt::black);
            w->setPalette(palette);
            if (clearFlag)
                setControlText(w, QString());
        } else if (name.contains(u"cmb"_s)) {
            auto* combo = qobject_cast<QComboBox*>(w);
            w->setProperty("Locked", lockFlag);
            if (combo && combo->isEditable())
                combo->lineEdit()->setReadOnly(lockFlag);
            // A locked combo is drawn flat, its field in the colour of its button. For editing,
            // both parts get the edit colour.
            palette.setColor(QPalette::Base, lockFlag ? palette.color(QPalette::Button) : kEditBack);
            palette.setColor(QPalette::Button, lockFlag ? palette.color(QPalette::Button) : kEditBack);
            if (!lockFlag)
                palette.setColor(QPalette::Text, Qt::black);
            w->setPalette(palette);
            if (clearFlag && combo && combo->count() > 0) {
                if (combo == cmbTypes && !lockFlag) {
                    // In an edit the type combo's choice becomes the picker's
                    // ticks; a locked page loads no picker.
                    {
                        // Blocked here and called by hand below, so the handler runs once in
                        // either case. If entry 0 was already current, Qt would send no signal and
                        // the picker's ticks would not be set.
                        const QSignalBlocker block(combo);
                        combo->setCurrentIndex(0);
                    }
                    cmbTypes_Click();
                } else {
                    combo->setCurrentIndex(0);
                }
                // Choosing entry 0 puts the first title into the edit field, so a cleared combo
                // needs its text emptied afterwards.
                if (combo->isEditable())
                    combo->setEditText(QString());
            }
        }
    }
    // The read-only overlays take the combos' places in the view look.
    auto overlay = [&](const QString& box, const QString& combo) {
        QWidget* over = control(box);
        QWidget* under = control(combo);
        if (lockFlag) {
            // Measured from the combo at the time of the call, so the overlay fits after the
            // window has been rescaled. The height is that of an ordinary text box, to match its
            // neighbours.
            over->setGeometry(under->x(), under->y(), under->width() - px(40),
                              control(u"txtName"_s)->height());
            over->show();
            under->hide();
        } else {
            over->hide();
            under->show();
        }
    };
    // From here on the work does not depend on the page asked for: the overlays for type and
    // title, the link pointers and the underlines are set with every call. The last of several
    // calls therefore decides how they look.
    overlay(u"txtTypes"_s, u"cmbTypes"_s);
    control(u"CommandMultiTypes"_s)->setEnabled(!lockFlag);
    overlay(u"txtTitle"_s, u"cmbTitle"_s);
    if (lockFlag) {
        txtEmail1_Change();
        txtEmail2_Change();
        txtWebsite_Change();
        txtIndEmail1_Change();
        txtIndEmail2_Change();
        txtIndWebsite_Change();
    } else {
        for (const QString& name : linkBoxes())
            control(name)->unsetCursor();
    }
    // The individual's title alone depends on the page, so unlocking the household pages leaves
    // its overlay in place.
    if (frameCaption == IndividualsPage)
        overlay(u"txtIndTitle"_s, u"cmbIndTitle"_s);
    for (const QString& name : linkBoxes()) {
        QFont font = control(name)->font();
        // Links are underlined while they can be followed; in an edit the box looks like ordinary
        // text.
        font.setUnderline(lockFlag);
        control(name)->setFont(font);
    }
}

void AddressBookOE::SetListingsHelp()
{
    runProcedure(u"SetListingsHelp", kModule, [&](Steps& step) {
        step(10, [&] {
            // The topic depends on whether the household is being viewed or edited and on the page
            // in front. The lock of txtName is the sign for the first.
            HelpContextID = listingsHelpId(isLocked(control(u"txtName"_s)),
                                           tabMain->tabText(tabMain->currentIndex()));
        });
    });
}

void AddressBookOE::SetTabFocus()
{
    // The order has to match the tabs: row 0 is the first box of the main page, 1 of details, 2 of
    // individuals. A tab bar without a current tab gives -1, and the focus stays where it is.
    static const QStringList first{u"txtName"_s, u"txtWebsite"_s, u"txtIndFirstName"_s};
    const int tab = tabMain->currentIndex();
    if (tab < 0 || tab > 2)
        return;
    QWidget* box = control(first.at(tab));
    if (box->isEnabled())
        box->setFocus();
}

bool AddressBookOE::RoofChanged()
{
    // Compares the household's boxes with the tags DisplayRoof left: a City box tagged "Boston"
    // that now reads "Austin" counts as changed. The types are compared by the ticked numbers and
    // not by the combo's text, which reads the same for different sets of several types.
    bool changed = false;
    runProcedure(u"RoofChanged", kModule, [&](Steps& step) {
        for (QWidget* w : std::as_const(RoofControls)) {
            if (step.test(10, [&] {
                    if (w == cmbTypes)
                        return typesChanged(currentTickedTypes(), tagOf(w),
                                            cmbTypes->currentData().toInt());
                    return controlText(w) != tagOf(w);
                }))
                changed = true;
        }
    });
    return changed;
}

void AddressBookOE::tabMain_Click()
{
    runProcedure(u"tabMain_Click", kModule, [&](Steps& step) {
        // Counted from 1 like CurrentTabIndex, which still names the page being left until step
        // 30.
        const int selected = tabMain->currentIndex() + 1;
        bool showPage = true;
        step(10, [&] {
            // The returns in this step end the step and not the procedure, so the page still
            // changes afterwards. showPage alone holds it back.
            if (SaveInProgress)
                return;
            // The question is asked in one case: an edit with changes is going from the main or
            // details page (1 or 2) to individuals (3). RoofChanged stands last, so the boxes are
            // compared only when the cheaper tests have passed.
            if (isLocked(control(u"txtName"_s)) || selected != 3
                || (CurrentTabIndex != 1 && CurrentTabIndex != 2) || !RoofChanged())
                return;
            const int answer = MsgBox(
                u"Any changes on the 'Main' or 'Details' tabs will be automatically saved.\r\n"
                u"Click 'OK' to continue or 'Cancel' to remain on the current tab."_s,
                vbOKCancel, u"Confirm Data Save"_s);
            if (answer == vbCancel) {
                showPage = false;
                // Putting the tab back sends currentChanged, so this procedure runs again inside
                // itself. That run shows the old page and asks nothing, since its selected tab is
                // not 3. The outer run then stops at showPage.
                tabMain->setCurrentIndex(CurrentTabIndex - 1);
                return;
            }
            // Saves through the main page's OK, whichever of the two pages is being left.
            cmdOK_Click(0);
            DoEvents();
            // The save and the events let through after it can change the tab, so editing goes on
            // with the individual only if that page is still in front.
            if (tabMain->tabText(tabMain->currentIndex()) == u"Individuals"_s)
                cmdIndChange_Click();
        });
        if (!showPage)
            return;
        step(20, [&] {
            static const QStringList frames{u"frAddressDetails"_s, u"frDetails"_s,
                                            u"frIndividuals"_s};
            for (const QString& name : frames)
                control(name)->hide();
            // Asked again and not carried over from step 10, because saving can have locked the
            // pages meanwhile.
            const bool browsing = isLocked(control(u"txtName"_s));
            const QString text = tabMain->tabText(tabMain->currentIndex());
            int page = -1;
            if (trimSpaces(text) == u"Main"_s)
                page = 0;
            else if (trimSpaces(text) == u"Details"_s)
                page = 1;
            else if (text == u"Individuals"_s)
                page = 2;
            if (page >= 0) {
                static const QStringList adds{u"cmdAdd(1)"_s, u"cmdAdd(0)"_s, u"cmdIndAdd"_s};
                static const QStringList oks{u"cmdOK(0)"_s, u"cmdOK(1)"_s, u"cmdIndOK"_s};
                // In viewing, Enter is to add a record; in an edit it is to accept. The two lists
                // look uneven because the Add and OK buttons are numbered differently on the
                // pages.
                setDefaultButton(browsing ? adds.at(page) : oks.at(page));
                control(frames.at(page))->show();
            }
        });
        step(30, [&] {
            // Updated last, since step 10 needs the page being left. The focus is set after the
            // page is shown, because a hidden box cannot take it at once.
            CurrentTabIndex = int16_t(tabMain->currentIndex() + 1);
            SetTabFocus();
            SetListingsHelp();
        });
    });
}

void AddressBookOE::cmdHelp_Click(int index)
{
    (void)index;
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        // HelpContextID follows the mode and the page through Configure and SetListingsHelp, so
        // the help buttons need no topic of their own.
        step(10, [&] { ShowHelp(QString::number(HelpContextID)); });
    });
}

// ---- Creation ------------------------------------------------------------

namespace {

// Installs the type picker's host and the record commands, once, before the
// first window is made.
void registerOfficeRoom()
{
    // The static's initialiser runs on the first call alone, so calling this before each window is
    // harmless. Window creation depends on it: the command buttons use what is installed here.
    static const bool registered = [] {
        registerOfficeTypes();
        installOfficeRecordCommands();
        return true;
    }();
    (void)registered;
}

} // namespace

AddressBookOE* createOfficeAddressBook()
{
    // Makes a new window with each call and hands the pointer to the caller.
    registerOfficeRoom();
    return new AddressBookOE();
}

AddressBookOE* registerOfficeAddressBook()
{
    // The search's target is looked up when it is wanted and not stored as a pointer, which would
    // dangle once the window had been closed. If none is loaded then, a new one is made. The casts
    // give both returns the one type the lambda needs.
    setFindTarget(FindEdition::Office, [] {
        if (auto* loaded = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s)))
            return static_cast<FindTarget*>(loaded);
        return static_cast<FindTarget*>(Forms::create<AddressBookOE>());
    });
    // A window that is already loaded is returned as it stands, so no second one is made beside
    // it.
    if (auto* loaded = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s)))
        return loaded;
    registerOfficeRoom();
    return Forms::create<AddressBookOE>();
}

} // namespace pendrel
