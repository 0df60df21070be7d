/*
 * Runs the Home edition's address book window: a listing of households, the details of the current
 * one and its individuals, locked until a command opens them for editing. A click in the listing
 * sets CurrentRoofNumber and refreshes the page, which shows the household and then its
 * individuals. The edit commands set EditAction and EditTarget, switch the window through
 * Configure and ModifyControls, and on OK store the input and refresh. SelectingInCode,
 * mSettingListing and mSettingPersons keep selections made by code from being handled as clicks.
 * Loading records the control layout at the designed size before the resize passes scale it.
 */
#include "addressbook/home/addressbook.h"

#include "addressbook/fields/fieldbehaviour.h"

#include "addressbook/common/dialnumber.h"
#include "addressbook/common/listingview.h"
#include "addressbook/common/windowframe.h"
#include "addressbook/home/homelayout.h"
#include "addressbook/home/homelistingsource.h"
#include "addressbook/home/hometypepicker.h"
#include "data/names/convertnames.h"
#include "foundation/dates/daterecognition.h"
#include "foundation/dates/dates.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "foundation/windows/formcontrol.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/forms/windowload.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"AddressBook";

// Message-box styles of the window's questions and warnings.
constexpr int StyleWarning = vbExclamation;
// The second button, Cancel, is the preselected one, so a hasty Enter does not confirm a deletion.
constexpr int StyleOkCancel = vbOKCancel + vbExclamation + vbDefaultButton2;

// View and edit colours of the boxes.
const QColor kViewBack(255, 255, 210);
const QColor kEditBack(255, 255, 255);

// Holds the dialog that PostRecord shows when List By is blank. It is empty until setListByWarning
// fills it, so it has to be tested before it is called. One instance serves the whole program, not
// one per window.
std::function<bool()>& listByWarning()
{
    static std::function<bool()> dialog;
    return dialog;
}

int px(double twips)
{
    return twipsToPixels(twips);
}


// Tells the controls that can be made read-only from labels, buttons and combos. ModifyControls
// locks and clears by this test, so another kind of text control would have to be added here and
// in setLook.
bool isTextBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Gives a box or combo its view or edit look; an editable one gets black
// text, a locked one keeps its text colour.
void setLook(QWidget* w, bool lock)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, lock ? kViewBack : kEditBack);
    // A combo does not get the yellow of a locked text box: the Base colour set just above is
    // replaced by the window's own colour, and the Button role follows it, as styles may paint a
    // combo with either.
    if (qobject_cast<QComboBox*>(w)) {
        palette.setColor(QPalette::Button, lock ? w->palette().color(QPalette::Window) : kEditBack);
        palette.setColor(QPalette::Base, lock ? w->palette().color(QPalette::Window) : kEditBack);
    }
    if (!lock)
        palette.setColor(QPalette::Text, Qt::black);
    w->setPalette(palette);
    // Kept as a property for combos as well, which get no read-only switch below. Locking a combo
    // changes its look but does not stop a choice, which is why ModifyControls hides the type
    // combo behind a text box.
    w->setProperty("Locked", lock);
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setReadOnly(lock);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setReadOnly(lock);
}

void setUnderline(QWidget* w, bool underline)
{
    QFont font = w->font();
    font.setUnderline(underline);
    w->setFont(font);
}

// The pointing hand of the e-mail boxes, or the ordinary pointer.
void setLinkPointer(QWidget* w, bool hand)
{
    w->setCursor(hand ? Qt::PointingHandCursor : Qt::IBeamCursor);
    w->setProperty("MousePointer", hand ? 99 : 0);
}

} // namespace

AddressBook::AddressBook(QWidget* parent) : Form(u"AddressBook"_s, parent)
{
    setWindowTitle(u"Address Listings"_s);
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint));
    buildControls();
    // The timer gets two procedures: Form_Resize, which merely reports the change through
    // resized(), and TimerResize_Timer, which does the work later. The controls must exist by now,
    // since the second one moves them.
    mResizeTimer = new ResizeTimer(this, [this] { Form_Resize(); }, [this] { TimerResize_Timer(); });
    mResizeTimer->resized();
    mKeyPreview = new KeyPreview(this, [this](int key, Qt::KeyboardModifiers shift) {
        Form_KeyUp(key, shift);
    });
    installHomeFieldBehaviour(*this);
}

AddressBook::~AddressBook()
{
    // Runs while the child controls are still there: Qt deletes them in the base class destructor,
    // after this body has ended.
    removeFieldBehaviour(*this);
}

// Takes the dialog over for PostRecord. The function returns true to store the household with a
// blank List By and false to go back to editing; an empty function switches the question off.
void AddressBook::setListByWarning(std::function<bool()> dialog)
{
    listByWarning() = std::move(dialog);
}

int AddressBook::listIndex() const
{
    return currentListingRow(lstAddressBook);
}

QList<int> AddressBook::selectedListings() const
{
    return selectedListingRows(lstAddressBook);
}

// Gives the keys of the selected households rather than their rows, because rows shift as soon as
// lines are added or removed. With nothing selected the list is empty.
QList<int32_t> AddressBook::selectedRoofNumbers() const
{
    QList<int32_t> keys;
    for (int row : selectedListings())
        keys.append(listing->entry(row).roofNumber);
    return keys;
}

// Returns 0 when no line is current. ChangeRecord and AddPerson rely on this: on 0 they keep the
// CurrentRoofNumber they have.
int32_t AddressBook::currentListingRoof() const
{
    const int row = listIndex();
    return row < 0 ? 0 : listing->entry(row).roofNumber;
}

// Builds the window's controls at their designed places (twips).
void AddressBook::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(u"central"_s);
    setCentralWidget(central);
    // Registers a control under the name by which the rest of the class finds it through
    // control(), textOf() and setTextOf(). A name changed here has to change there too, down to
    // the capital T of TxtCell.
    auto named = [&](QWidget* w, const QString& name) { return addControl(w, name); };
    auto frame = [&](const QString& name, const QString& caption, int left, int top, int width,
                     int height) {
        auto* f = new QGroupBox(caption, central);
        // ModifyControls picks its frame by comparing this property with the caption it is given,
        // so the two must stay equal.
        f->setProperty("Caption", caption);
        named(f, name);
        setGeometryTwips(f, left, top, width, height);
        return f;
    };
    auto label = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width, int height = 255) {
        auto* l = new QLabel(caption, parent);
        named(l, name);
        setGeometryTwips(l, left, top, width, height);
        return l;
    };
    auto box = [&](QWidget* parent, const QString& name, int left, int top, int width,
                   int maxLength) {
        auto* e = new QLineEdit(parent);
        named(e, name);
        // 0 leaves Qt's own limit in place; txtTypes, which displays the type and is not typed
        // into, is created that way.
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        setGeometryTwips(e, left, top, width, 360);
        e->installEventFilter(this);
        return e;
    };
    auto notes = [&](QWidget* parent, const QString& name, int left, int top, int width,
                     int height) {
        auto* e = new QPlainTextEdit(parent);
        named(e, name);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setGeometryTwips(e, left, top, width, height);
        // A scrolling text control receives the mouse on its viewport and the keyboard on itself,
        // so the filter has to sit on both.
        e->viewport()->installEventFilter(this);
        e->installEventFilter(this);
        return e;
    };
    auto button = [&](QWidget* parent, const QString& name, const QString& caption,
                      const QString& tip, int left, int top, int width,
                      void (AddressBook::*handler)()) {
        auto* b = new QPushButton(caption, parent);
        named(b, name);
        b->setToolTip(tip);
        // Which button Enter presses is decided by mDefault in keyPressEvent, so a button must not
        // claim the key merely by having the focus.
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 375);
        if (handler)
            connect(b, &QPushButton::clicked, this, handler);
        return static_cast<QPushButton*>(b);
    };
    auto listFont = [](QWidget* w) {
        QFont font = w->font();
        font.setPointSizeF(9.75);
        w->setFont(font);
    };

    // The hint shown where the listing stands while a household is edited.
    auto* help = label(central, u"lblHelp"_s, u"Press F1 for Help"_s, 240, 2880, 2415, 615);
    help->setAlignment(Qt::AlignCenter);
    QFont helpFont = help->font();
    helpFont.setPointSizeF(13.5);
    help->setFont(helpFont);
    help->setStyleSheet(u"color: #000080"_s);
    help->hide();

    // Listing frame.
    QGroupBox* listings = frame(u"frAddressListings"_s, QString(), 120, 120, 3615, 7215);
    listings->setAutoFillBackground(true);
    label(listings, u"lblShowTypes"_s, u"Show Address Type:"_s, 120, 120, 2055);
    cmbShowTypes = new QComboBox(listings);
    named(cmbShowTypes, u"cmbShowTypes"_s);
    listFont(cmbShowTypes);
    setGeometryTwips(cmbShowTypes, 120, 405, 3330, 360);
    auto* count = label(listings, u"lblAddressListings"_s, u"Address Listings"_s, 405, 960, 2670, 240);
    count->setAlignment(Qt::AlignCenter);
    createListing(listings, this, mSettingListing);
    named(lstAddressBook, u"lstAddressBook"_s);
    // Without tracking, Qt reports mouse moves only while a button is held, and the tool tips set
    // in eventFilter would not follow the pointer.
    lstAddressBook->setMouseTracking(true);
    listFont(lstAddressBook);
    setGeometryTwips(lstAddressBook, 420, 1200, 2730, 5100);
    lstAddressBook->viewport()->installEventFilter(this);
    createLetterButtons(listings, {165, 3165, 1200, 265, 255}, named,
                        [this](int i) { cmdAtoZ_Click(i); });
    button(listings, u"cmdAdd"_s, u"&Add"_s, u"Add Address"_s, 405, 6675, 840,
           &AddressBook::cmdAdd_Click);
    button(listings, u"cmdChange"_s, u"&Change"_s, u"Change Address"_s, 1357, 6675, 840,
           &AddressBook::cmdChange_Click);
    button(listings, u"cmdDelete"_s, u"&Delete"_s, u"Delete Address"_s, 2310, 6675, 840,
           &AddressBook::cmdDelete_Click);
    connect(cmbShowTypes, &QComboBox::currentIndexChanged, this, [this] { cmbShowTypes_Click(); });

    // Household frame.
    QGroupBox* details = frame(u"frAddressDetails"_s, AddressDetailsFrame, 3840, 120, 7575, 4695);
    details->setAutoFillBackground(true);
    auto rightLabel = [&](const QString& name, const QString& caption, int left, int top,
                          int width) {
        label(details, name, caption, left, top, width)->setAlignment(Qt::AlignRight
                                                                        | Qt::AlignVCenter);
    };
    rightLabel(u"lblName"_s, u"Name:"_s, 135, 293, 690);
    box(details, u"txtName"_s, 840, 240, 3435, 50);
    label(details, u"lblType"_s, u"Type:"_s, 4560, 293, 495);
    cmbTypes = new QComboBox(details);
    named(cmbTypes, u"cmbTypes"_s);
    listFont(cmbTypes);
    setGeometryTwips(cmbTypes, 5040, 225, 1935, 360);
    // Stands in for cmbTypes while the household is locked: ModifyControls lays it over the combo
    // and hides the combo. The text given here is replaced as soon as DisplayRoof shows a
    // household.
    box(details, u"txtTypes"_s, 4320, 240, 255, 0)->setText(u"Text1"_s);
    auto* multi = button(details, u"CommandMultiTypes"_s, u"..."_s, u"Assign Multiple Types"_s,
                         6960, 240, 375, &AddressBook::CommandMultiTypes_Click);
    multi->resize(multi->width(), px(345));
    rightLabel(u"lblAddress1"_s, u"Address:"_s, 45, 720, 780);
    box(details, u"txtAddress1"_s, 840, 634, 6495, 50);
    rightLabel(u"lblAddress2"_s, u"Address:"_s, 45, 1110, 780);
    box(details, u"txtAddress2"_s, 840, 1028, 6495, 50);
    rightLabel(u"lblCity"_s, u"City:"_s, 255, 1475, 570);
    box(details, u"txtCity"_s, 840, 1422, 2175, 30);
    label(details, u"lblState"_s, u"State/Prov:"_s, 3060, 1475, 990);
    box(details, u"txtState"_s, 4080, 1422, 1095, 20);
    label(details, u"lblZip"_s, u"Zip/Postal:"_s, 5220, 1475, 945);
    box(details, u"txtZip"_s, 6180, 1422, 1155, 20);
    rightLabel(u"lblCountry"_s, u"Country:"_s, 45, 1875, 780);
    box(details, u"txtCountry"_s, 840, 1816, 3015, 40);
    label(details, u"lblPhone"_s, u"Phone:"_s, 3900, 1869, 645);
    box(details, u"txtPhone"_s, 4560, 1816, 2775, 25);
    rightLabel(u"lblCell"_s, u"Cell:"_s, 135, 2265, 690);
    box(details, u"TxtCell"_s, 840, 2210, 3015, 25);
    label(details, u"lblFax"_s, u"Fax:"_s, 4140, 2263, 405);
    box(details, u"txtFax"_s, 4560, 2210, 2775, 25);
    rightLabel(u"lblNameEmail"_s, u"Email:"_s, 135, 2657, 690);
    box(details, u"txtNameEmail"_s, 840, 2604, 6495, 50);
    rightLabel(u"lblNotes"_s, u"Notes:"_s, 135, 3173, 690);
    notes(details, u"txtNotes"_s, 840, 3000, 6495, 600);
    rightLabel(u"lblSortName"_s, u"List By:"_s, 105, 3705, 720);
    box(details, u"txtSortName"_s, 840, 3645, 3435, 50);
    rightLabel(u"lblAnniversary"_s, u"Important Date:"_s, 4290, 3705, 1365);
    box(details, u"txtAnniversary"_s, 5670, 3645, 1665, 20);
    label(details, u"LabelHint1"_s, u"Enter Last Name in List By"_s, 240, 4140, 3400, 240)->hide();
    label(details, u"LabelHint2"_s, u"Used to Alphabetize Entries"_s, 240, 4380, 3400)->hide();
    button(details, u"cmdOK"_s, u"&OK"_s, u"Accept Changes"_s, 3840, 4200, 1080,
           &AddressBook::cmdOK_Click);
    button(details, u"cmdCancel"_s, u"Ca&ncel"_s, u"Cancel Changes"_s, 5040, 4200, 1080,
           &AddressBook::cmdCancel_Click);
    button(details, u"cmdHelpRoof"_s, u"&Help"_s, u"Display Help"_s, 6240, 4200, 1080,
           &AddressBook::cmdHelpRoof_Click);
    connect(cmbTypes, &QComboBox::currentIndexChanged, this, [this] { cmbTypes_Click(); });

    // Individuals frame.
    QGroupBox* individuals = frame(u"frIndividuals"_s, IndividualsFrame, 3840, 4920, 7575, 3090);
    individuals->setAutoFillBackground(true);
    lstPersons = new QListWidget(individuals);
    named(lstPersons, u"lstPersons"_s);
    lstPersons->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstPersons->setMouseTracking(true);
    listFont(lstPersons);
    setGeometryTwips(lstPersons, 120, 285, 1800, 1740);
    lstPersons->viewport()->installEventFilter(this);
    // Qt also signals a changed row when code clears, fills or positions the list; mSettingPersons
    // marks those changes so that they do not count as a click by the user.
    connect(lstPersons, &QListWidget::currentRowChanged, this, [this] {
        if (!mSettingPersons)
            lstPersons_Click();
    });
    connect(lstPersons, &QListWidget::itemDoubleClicked, this, [this] { lstPersons_DblClick(); });
    label(individuals, u"lblFirstName"_s, u"First Name:"_s, 1920, 345, 1065);
    box(individuals, u"txtFirstName"_s, 3000, 285, 1500, 20);
    label(individuals, u"lblLastName"_s, u"Last Name:"_s, 4560, 345, 1050);
    box(individuals, u"txtLastName"_s, 5640, 285, 1695, 30);
    label(individuals, u"lblWork"_s, u"Work:"_s, 1920, 690, 975);
    box(individuals, u"txtWork"_s, 3000, 675, 4335, 50);
    label(individuals, u"lblWorkPhone"_s, u"W Phone:"_s, 1920, 1125, 975);
    box(individuals, u"txtWorkPhone"_s, 3000, 1065, 1620, 25);
    label(individuals, u"lblBirthDate"_s, u"Birthday:"_s, 4650, 1125, 855);
    box(individuals, u"txtBirthDate"_s, 5520, 1065, 1095, 20);
    label(individuals, u"lblAge"_s, QString(), 6660, 1125, 800);
    label(individuals, u"lblEmail"_s, u"Email:"_s, 1920, 1515, 975);
    box(individuals, u"txtEmail"_s, 3000, 1455, 4335, 50);
    label(individuals, u"lblIndNotes"_s, u"Notes:"_s, 1920, 2025, 975);
    notes(individuals, u"txtIndNotes"_s, 3000, 1845, 4335, 615);
    button(individuals, u"cmdIndAdd"_s, u"Add"_s, u"Add Individual"_s, 4560, 2580, 840,
           &AddressBook::cmdIndAdd_Click);
    button(individuals, u"cmdIndChange"_s, u"Change"_s, u"Change Individual"_s, 5520, 2580, 840,
           &AddressBook::cmdIndChange_Click);
    button(individuals, u"cmdIndDelete"_s, u"Delete"_s, u"Delete Individual"_s, 6480, 2580, 840,
           &AddressBook::cmdIndDelete_Click);
    button(individuals, u"cmdIndOK"_s, u"O&K"_s, u"Accept Changes"_s, 1200, 2160, 1080,
           &AddressBook::cmdIndOK_Click);
    button(individuals, u"cmdIndCancel"_s, u"C&ancel"_s, u"Cancel Changes"_s, 2400, 2160, 1080,
           &AddressBook::cmdIndCancel_Click);
    button(individuals, u"cmdIndHelp"_s, u"&Help"_s, u"Display Help"_s, 3600, 2160, 1080,
           &AddressBook::cmdIndHelp_Click);
    button(individuals, u"cmdHelp"_s, u"&Help"_s, u"Display Help"_s, 240, 2520, 1200,
           &AddressBook::cmdHelp_Click);

    // Heading of the individuals while one is edited.
    auto* heading = label(central, u"LabelRoofname"_s, u"Label2"_s, 3840, 3600, 7575, 375);
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(13.5);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->hide();

    for (const QString& name : {u"txtNameEmail"_s, u"txtEmail"_s})
        setLinkPointer(control(name), true);
    // The two date boxes start out locked, before the first call of ModifyControls has reached the
    // frames.
    setLook(control(u"txtAnniversary"_s), true);
    setLook(control(u"txtBirthDate"_s), true);
    // A starting value: as soon as Form_Load locks the household frame, ModifyControls makes
    // cmdAdd the default button.
    setDefaultButton(static_cast<QPushButton*>(control(u"cmdIndOK"_s)));
}

// ---- Frame ---------------------------------------------------------------

void AddressBook::Form_Load()
{
    // While this is set, cmbShowTypes_Click does not refresh the page. Restoring the filter in
    // step 90 would otherwise fill the listing once and step 100 a second time. SearchFound calls
    // this procedure again to reload a window that is already there, so everything set up here
    // must bear repeating.
    mLoading = true;
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] {
            CurrentRoofNumber = 0;
            CurrentPersonNumber = 0;
            WidthRatio = 1.0;
            HeightRatio = 1.0;
            // A resize pass that falls due while the window loads leaves the
            // controls alone: the load lays them out once it has recorded
            // where they go.
            ForgetControlLayout();
        });
        step(20, [&] {
            setMainWindowBusy(this, true);
            DoEvents();
            ListClickRefresh = false;
            message(u"Address Book Loaded"_s);
        });
        // Brings the window to its designed size while both ratios are 1; in this state
        // SaveControlLayout records the controls further down. A maximised window has to return to
        // normal first, or the size would not take effect.
        step(30, [&] {
            hide();
            setWindowState(Qt::WindowNoState);
            resize(px(11740), px(7960));
        });
        step(40, [&] {
            LoadTypes();
            DisplayListingsCount();
        });
        // The Find windows leave a single blank in CurrentActivity when they close. That is not
        // empty, so the menu options they have set are left alone here.
        step(50, [&] {
            if (CurrentActivity.isEmpty())
                findSetMenuOptions(u"Select"_s);
        });
        step(60, [&] { setMainWindowBusy(this, false); });
        step(70, [&] {
            Configure(u"Normal"_s);
            ModifyControls(AddressDetailsFrame, true, false);
            ModifyControls(IndividualsFrame, true, false);
        });
        // Moves the individuals up under the household frame, which Configure has just shortened:
        // it starts at 120 and is 4090 high, so it ends at 4210, and 4245 leaves a gap of 35
        // twips.
        step(80, [&] {
            QWidget* individuals = control(u"frIndividuals"_s);
            individuals->move(individuals->x(), px(4245 * HeightRatio));
        });
        // Option 517 holds the type last chosen in the filter, written by cmbShowTypes_Click. If
        // that type is no longer in the combo, no entry matches and the filter stays as LoadTypes
        // left it.
        step(90, [&] {
            const int32_t shown = int32_t(GetNOption(517, HomeAllTypes));
            for (int i = 0; i < cmbShowTypes->count(); ++i) {
                if (cmbShowTypes->itemData(i).toInt() == shown) {
                    selectComboEntry(cmbShowTypes, i, [this] { cmbShowTypes_Click(); });
                    break;
                }
            }
        });
        // The flag must be cleared before the page is filled, so that filter choices count as the
        // user's own from here on.
        step(100, [&] {
            mLoading = false;
            InitializePage();
        });
        step(110, [&] { layoutLetterButtons(); });
        // The order of these steps matters. The letter buttons are fitted to the listing, the
        // layout is recorded at the designed size, the window then takes its stored placement, and
        // ResizeForm fits the controls to that. Recorded any later, the stored size would pass for
        // the designed one.
        step(120, [&] { SaveControlLayout(this); });
        step(130, [&] { restoreGeometryOptions(); });
        step(140, [&] { ResizeForm(this); });
        step(150, [&] {
            // Shown where it lives from the first: a window shown on its own
            // first is framed by the window manager, which moves it by its
            // frame before the main window takes it in.
            showAddressBook();
            DoEvents();
            lstAddressBook->setFocus();
        });
    });
    // Cleared once more in case the load ended before step 100; left set, the filter would no
    // longer refresh the page.
    mLoading = false;
}

// Stacks the letter buttons in two columns as high as the listing.
void AddressBook::layoutLetterButtons()
{
    const QRect list = lstAddressBook->geometry();
    const LetterButtonLayout layout =
        letterButtonLayout(pixelsToTwips(list.top()), pixelsToTwips(list.height()));
    // Thirteen buttons go into each column and i % 13 is the row: button 0 (A) and button 13 (N)
    // share the first top, 12 (M) and 25 (Z) the last. The columns themselves keep the left edge
    // they were created with.
    for (int i = 0; i < 26; ++i) {
        QWidget* b = control(u"cmdAtoZ(%1)"_s.arg(i));
        setGeometryTwips(b, pixelsToTwips(b->x()), layout.tops.at(i % 13), 255, layout.height);
    }
}

// Puts the window where options 700 to 703 and 710 say.
void AddressBook::restoreGeometryOptions()
{
    const QSize client = mainClientSize(this);
    const WindowPlacement placement =
        homeWindowPlacement(pixelsToTwips(client.width()), pixelsToTwips(client.height()),
                            [](int32_t option, int32_t fallback) {
                                return GetNOption(option, fallback);
                            });
    // The window must be in its normal state while it is moved and resized, so that these values
    // are what it returns to after being maximised. Maximising therefore comes last.
    setWindowState(Qt::WindowNoState);
    move(px(placement.left), px(placement.top));
    resize(px(placement.width), px(placement.height));
    // A stored state of 2 opens the window maximised; with another value it opens at its normal
    // size, so it does not start minimised.
    setWindowState(placement.state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
}

void AddressBook::saveGeometryOptions()
{
    storeWindowPlacement(this);
}

// Sets cancel when the unload is refused and otherwise leaves it alone, so a refusal that was
// already there is kept.
void AddressBook::Form_QueryUnload(bool& cancel, UnloadMode mode)
{
    if (refusesUnload(mode))
        cancel = true;
}

void AddressBook::Form_Unload(bool& cancel)
{
    (void)cancel;
    // Saves the placement before the window goes, for restoreGeometryOptions to read at the next
    // load.
    saveGeometryOptions();
}

void AddressBook::Form_Resize()
{
    if (mResizeTimer)
        mResizeTimer->resized();
}

// The deferred resize: keeps the smallest size and, after start-up, the main
// window's client area, then rescales the controls. A failing step is
// written to the debug log and passed over.
void AddressBook::TimerResize_Timer()
{
    if (!isFormLoaded())
        return;
    // The window may be unloaded, even deleted, while events run.
    const QPointer<AddressBook> self(this);
    DoEvents();
    // Checked a second time because DoEvents may have let the window unload since the first check.
    if (!self || !isFormLoaded())
        return;
    // Without recorded ratios and a base width there is nothing to scale from, so the pass is
    // dropped rather than put off.
    if (WidthRatio == 0 || LayoutBaseWidth == 0)
        return;
    // Due while another pass lets events run: it comes after that one.
    if (ResizeInProgress) {
        // Asks the timer for a further pass instead of nesting one here, so the latest size is
        // still applied once the running pass is over.
        mResizeTimer->resized();
        return;
    }
    ResizeInProgress = true;
    // Wraps the two parts separately: a failure while the frame is kept in bounds does not stop
    // the controls from being rescaled, and neither failure can skip the reset of ResizeInProgress
    // at the end.
    auto logged = [](const std::function<void()>& part) {
        try {
            part();
        } catch (const AppError& error) {
            message(QString::number(error.number()) + u": "_s + error.description());
        } catch (const std::exception& error) {
            message(u"0: "_s + QString::fromUtf8(error.what()));
        }
    };
    logged([&] {
        // A maximised or minimised window keeps the size the system gave it; its controls are
        // still rescaled by the next part.
        if (isMaximized() || isMinimized())
            return;
        keepFrameInBounds(this, StartupInProgress, true);
    });
    logged([&] { ResizeControls(this); });
    // ResizeInProgress stays set across this call, so a pass that falls due now is put off as
    // well. Afterwards the window may be gone, hence the check before the flag is touched.
    DoEvents();
    if (self)
        ResizeInProgress = false;
}

void AddressBook::Form_KeyUp(int keyCode, Qt::KeyboardModifiers shift)
{
    runProcedure(u"Form_KeyUp", kModule, [&](Steps& step) {
        step(10, [&] {
            if (isDebugWindowKey(keyCode, shift))
                showDebugWindow();
        });
    });
}

// Enter presses the default button, Esc the cancel button, F1 opens the help
// of the window's mode.
void AddressBook::keyPressEvent(QKeyEvent* event)
{
    QPushButton* target = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        target = mDefault;
    else if (event->key() == Qt::Key_Escape)
        target = mCancel;
    else if (event->key() == Qt::Key_F1) {
        ShowHelp(QString::number(HelpContextID));
        return;
    }
    // isVisibleTo also takes hidden parent frames into account. After an individual was edited,
    // for example, mCancel still points at cmdIndCancel, which Normal mode hides; Escape then goes
    // on to the base class instead of pressing an unseen button.
    if (target && target->isVisibleTo(this) && target->isEnabled()) {
        target->click();
        return;
    }
    Form::keyPressEvent(event);
}

// Gives the two lists a tool tip for the line under the pointer; over empty space the listing's
// tip is cleared. The event is then passed on to the base class, so watching it here does not
// consume it.
bool AddressBook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == lstAddressBook->viewport()) {
            const QModelIndex index = lstAddressBook->indexAt(mouse->position().toPoint());
            lstAddressBook->setToolTip(index.isValid() ? listing->entry(index.row()).text
                                                       : QString());
        } else if (watched == lstPersons->viewport()) {
            // The helper takes the height in twips, whereas Qt reports the pointer in pixels of
            // the viewport.
            LBToolTip(lstPersons, float(pixelsToTwips(mouse->position().y())));
        }
    }
    return Form::eventFilter(watched, event);
}

void AddressBook::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2090"_s); });
    });
}

void AddressBook::cmdHelpRoof_Click()
{
    runProcedure(u"cmdHelpRoof_Click", kModule, [&](Steps& step) {
        // The same number as HelpContextID in Detail mode, so the button and F1 ask for the same
        // topic. The other two pairs must be kept in step likewise: 2090 with Normal mode and 2100
        // with Individual mode.
        step(10, [&] { ShowHelp(u"2095"_s); });
    });
}

void AddressBook::cmdIndHelp_Click()
{
    runProcedure(u"cmdIndHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2100"_s); });
    });
}

// ---- Listing -------------------------------------------------------------

// Makes a listing line current and selected; its click handling runs unless
// SelectingInCode is set.
void AddressBook::setListingRow(int row, bool select)
{
    // The change is made under mSettingListing, and the click handling is then called by hand. It
    // therefore runs once per call, even if the row was already current and the view has no change
    // to signal.
    mSettingListing = true;
    // Select adds the line to the selection and does not drop the others, so a caller that wants
    // this line alone clears the selection first, as SearchFound does.
    lstAddressBook->selectionModel()->setCurrentIndex(
        listing->index(row), select ? QItemSelectionModel::Select : QItemSelectionModel::NoUpdate);
    mSettingListing = false;
    if (!SelectingInCode)
        lstAddressBook_Click();
}

// Makes an individuals line current and selected (-1: none); its click
// handling runs unless SelectingInCode is set.
void AddressBook::setPersonRow(int row)
{
    mSettingPersons = true;
    // ClearAndSelect leaves this line as the sole selection, which matters because the list allows
    // several and DeleteIndividuals deletes whatever is selected.
    lstPersons->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    mSettingPersons = false;
    if (!SelectingInCode && row >= 0)
        lstPersons_Click();
}

void AddressBook::InitializePage()
{
    // No list of changed households means that the listing is read afresh, unless refreshPage
    // finds a reason to leave it alone.
    refreshPage(std::nullopt);
}

// Refreshes the page with as little reading as the case allows. Without a value in changed the
// whole listing is read; with one, just the lines of those households are replaced, so an empty
// list leaves the lines as they are. After a click in the listing, or while EditTarget is "I", the
// listing is not touched. In each case the current line is then found again and its household and
// individuals are shown, or the page is emptied if no line is there.
void AddressBook::refreshPage(const std::optional<QList<int32_t>>& changed)
{
    const WindowLoad loading(this);
    runProcedure(u"InitializePage", kModule, [&](Steps& step) {
        step(10, [&] { lstPersons->clear(); });
        int32_t shown = HomeAllTypes;
        step(20, [&] {
            // With entries but none chosen, the filter falls back to the first; an empty combo
            // counts as HomeAllTypes.
            if (cmbShowTypes->currentIndex() < 0 && cmbShowTypes->count() > 0)
                selectComboEntry(cmbShowTypes, 0, [this] { cmbShowTypes_Click(); });
            shown = cmbShowTypes->currentIndex() < 0 ? HomeAllTypes
                                                     : cmbShowTypes->currentData().toInt();
        });
        step(30, [&] { message(u"Initialize Page Started."_s); });
        if (EditTarget != u"I"_s && !ListClickRefresh && changed) {
            step(40, [&] {
                QList<ListingEntry> lines = readHomeListingOf(shown, *changed);
                // Clearing and replacing lines also changes the selection; the flag marks this as
                // the program's doing.
                mSettingListing = true;
                // As after a fresh fill, only the current line ends up selected.
                lstAddressBook->clearSelection();
                listing->replaceLines(*changed, std::move(lines));
                mSettingListing = false;
            });
        } else if (EditTarget != u"I"_s && !ListClickRefresh) {
            step(40, [&] {
                mSettingListing = true;
                listing->clear();
                mSettingListing = false;
                setCursor(Qt::WaitCursor);
            });
            step(50, [&] {
                message(u"SelectType: "_s + QString::number(shown));
                message(u"SQL:"_s + homeListingQuery(shown));
                QList<ListingEntry> entries = homeListingSource().entries(shown);
                mSettingListing = true;
                // The entries were read before the flag was set, so a failing read cannot leave it
                // behind.
                listing->setEntries(std::move(entries), true);
                mSettingListing = false;
            });
            step(60, [&] { unsetCursor(); });
        }
        if (listing->count() > 0) {
            step(70, [&] {
                // Finds the row for the current household. 0, as after a fresh load or the
                // deletion of the first line, gives row 0, and so does a household that the filter
                // leaves out and rowOfRoof reports as negative.
                int row = CurrentRoofNumber == 0 ? 0 : listing->rowOfRoof(CurrentRoofNumber);
                if (row < 0)
                    row = 0;
                // Without this flag setListingRow would run lstAddressBook_Click, which calls
                // InitializePage, which would arrive here again, without end.
                SelectingInCode = true;
                setListingRow(row, true);
                SelectingInCode = false;
                // Takes the number back from the row really shown, so that CurrentRoofNumber and
                // the listing agree even if another household had been asked for.
                CurrentRoofNumber = listing->entry(row).roofNumber;
                lstAddressBook->scrollTo(listing->index(row));
            });
            step(80, [&] {
                DisplayRoof();
                DisplayPerson();
            });
            step(90, [&] {
                ModifyControls(AddressDetailsFrame, true, false);
                ModifyControls(IndividualsFrame, true, false);
            });
            step(100, [&] {
                // Add needs no individual and stays usable; Change and Delete need at least one to
                // work on.
                const bool persons = lstPersons->count() > 0;
                control(u"cmdIndChange"_s)->setEnabled(persons);
                control(u"cmdIndDelete"_s)->setEnabled(persons);
                // Brings back the buttons that DisplayEmptyDatabase hid when the listing last had
                // no lines.
                for (const QString& name : {u"cmdChange"_s, u"cmdDelete"_s, u"cmdIndAdd"_s,
                                            u"cmdIndChange"_s, u"cmdIndDelete"_s})
                    control(name)->setVisible(true);
            });
        } else {
            step(110, [&] { DisplayEmptyDatabase(); });
        }
        step(120, [&] {
            DisplayListingsCount();
            message(u"InitialzePage Ends"_s);
        });
    });
    // Both flags are cleared again here in case a step ended before its own reset. Left set, they
    // would keep later clicks in the listing from being handled.
    SelectingInCode = false;
    mSettingListing = false;
}

// Shows the page without a household: both frames are locked and emptied, and the five buttons
// that need a household disappear, while cmdAdd stays. This also happens when the filter matches
// nothing, not just when no household is stored.
void AddressBook::DisplayEmptyDatabase()
{
    runProcedure(u"DisplayEmptyDatabase", kModule, [&](Steps& step) {
        step(10, [&] {
            ModifyControls(AddressDetailsFrame, true, true);
            ModifyControls(IndividualsFrame, true, true);
        });
        step(20, [&] {
            for (const QString& name : {u"cmdChange"_s, u"cmdDelete"_s, u"cmdIndAdd"_s,
                                        u"cmdIndChange"_s, u"cmdIndDelete"_s})
                control(name)->setVisible(false);
        });
    });
}

void AddressBook::DisplayListingsCount()
{
    runProcedure(u"DisplayListingsCount", kModule, [&](Steps& step) {
        step(10, [&] {
            setTextOf(u"lblAddressListings"_s, listingsCountCaption(listing->count()));
        });
    });
}

// Empties the listing and starts the naming pass if it is needed, but reads no entries back in.
// The caller has to follow it with InitializePage, as cmdIndDelete_Click does, or the listing
// stays empty.
void AddressBook::LoadListings()
{
    const WindowLoad loading(this);
    runProcedure(u"LoadListings", kModule, [&](Steps& step) {
        step(10, [&] {
            mSettingListing = true;
            listing->clear();
            mSettingListing = false;
            lstAddressBook->hide();
        });
        int32_t shown = 0;
        step(20, [&] {
            shown = cmbShowTypes->currentIndex() < 0 ? 0 : cmbShowTypes->currentData().toInt();
        });
        // The naming pass names every nameless household at once, and runs
        // once per load: the households it cannot name (no RoofName, which it
        // reports, or a blank one) would otherwise start it, and its report,
        // on every refresh.
        step(30, [&] {
            if (!mNamingPassDone && homeListingSource().needsNaming(shown)) {
                // Set before the pass starts, so that a pass that breaks off is not started again
                // on the next call.
                mNamingPassDone = true;
                ConvertNamestoOE(NamePasses::HouseholdOnly);
            }
        });
        step(40, [&] { lstAddressBook->show(); });
    });
    mSettingListing = false;
}

void AddressBook::SelectListing(int32_t n)
{
    runProcedure(u"SelectListing", kModule, [&](Steps& step) {
        step(10, [&] {
            const int count = listing->count();
            if (count == 0)
                return;
            setListingRow(n > count - 1 ? count - 1 : std::max(n, 0), true);
        });
    });
}

void AddressBook::cmdAtoZ_Click(int index)
{
    runProcedure(u"cmdAtoZ_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // 65 is the code of "A", so button 0 looks for A, button 13 for N and button 25 for Z.
            selectFirstRecordMatch(kModule, lstAddressBook, *listing, QChar(65 + index),
                                   SelectingInCode, [this](int32_t row) { SelectListing(row); });
        });
    });
}

// Makes the clicked household current and shows it. SelectingInCode is checked first, as code that
// sets it shows the page itself.
void AddressBook::lstAddressBook_Click()
{
    if (SelectingInCode)
        return;
    runProcedure(u"lstAddressBook_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            const int row = listIndex();
            if (row < 0)
                return;
            CurrentRoofNumber = listing->entry(row).roofNumber;
            // Tells refreshPage to leave the listing alone, since a click changes which household
            // is shown but not the lines. Without it each click would read the listing anew.
            ListClickRefresh = true;
            InitializePage();
            ListClickRefresh = false;
        });
    });
    // Cleared a second time in case the step broke off; a flag left behind would keep
    // InitializePage from refilling the listing.
    ListClickRefresh = false;
}

void AddressBook::lstAddressBook_DblClick()
{
    runProcedure(u"lstAddressBook_DblClick", kModule, [&](Steps& step) {
        step(10, [&] { cmdChange_Click(); });
    });
}

void AddressBook::lstAddressBook_KeyUp(int keyCode, Qt::KeyboardModifiers shift)
{
    (void)shift;
    runProcedure(u"lstAddressBook_KeyUp", kModule, [&](Steps& step) {
        step(10, [&] {
            // Goes through the button's procedure, so the key asks for the same confirmation as
            // the button.
            if (keyCode == Qt::Key_Delete)
                cmdDelete_Click();
        });
    });
}

// Called by the Find window once FoundRoofNumber and FoundPersonName are set. It looks the
// household up in the listing as it stands, reloads the window if it is not there and tries again,
// then picks the individual. A number of 0 or less means no hit and changes nothing, and a
// household missing even after the reload ends the procedure without a message.
void AddressBook::SearchFound()
{
    if (FoundRoofNumber <= 0)
        return;
    runProcedure(u"SearchFound", kModule, [&](Steps& step) {
        // The filter goes to its first entry before the lookup, so that the type chosen earlier
        // does not decide whether the household is found.
        step(10, [&] { selectComboEntry(cmbShowTypes, 0, [this] { cmbShowTypes_Click(); }); });
        step(20, [&] {
            SelectingInCode = true;
            lstAddressBook->clearSelection();
            SelectingInCode = false;
            DoEvents();
        });
        bool found = false;
        auto selectFound = [&] {
            const int row = listing->rowOfRoof(FoundRoofNumber);
            found = row >= 0;
            if (found) {
                lstAddressBook->clearSelection();
                lstAddressBook->scrollTo(listing->index(row));
                // Runs the click handling, which fills the list of individuals that the last step
                // searches; SelectingInCode must be off at this point.
                setListingRow(row, true);
            }
        };
        step(30, selectFound);
        if (!found) {
            step(40, [&] { Form_Load(); });
            step(50, selectFound);
            if (!found)
                return;
        }
        step(60, [&] {
            if (FoundPersonName.isEmpty())
                return;
            // Compares the whole text of a line, and the first match wins: of two individuals with
            // the same name the upper one is chosen. If nobody matches, the line chosen by
            // DisplayPerson stays.
            for (int i = 0; i < lstPersons->count(); ++i) {
                if (lstPersons->item(i)->text() == FoundPersonName) {
                    setPersonRow(i);
                    break;
                }
            }
        });
    });
}

void AddressBook::showAddressBook()
{
    // Inside the main window, where it lives, when there is one.
    if (mainWindowServices() != nullptr) {
        mainwindow::setChildVisible(this, true);
        return;
    }
    show();
    raise();
}

// ---- Modes ---------------------------------------------------------------

void AddressBook::setDefaultButton(QPushButton* button)
{
    // The old button loses its mark before the new one gets it, so that the mark on the screen
    // agrees with mDefault, which keyPressEvent goes by. A null button leaves the window without a
    // default, and Enter then goes to the base class.
    if (mDefault)
        mDefault->setDefault(false);
    mDefault = button;
    if (mDefault)
        mDefault->setDefault(true);
}

// Switching a button off clears mDefault only if that button holds it. For another button just its
// own mark is removed, and the current default stays.
void AddressBook::setDefaultFlag(QPushButton* button, bool on)
{
    if (on)
        setDefaultButton(button);
    else if (button && button == mDefault)
        setDefaultButton(nullptr);
    else if (button)
        button->setDefault(false);
}

void AddressBook::setCancelButton(QPushButton* button)
{
    // Only remembered here, as a push button has no mark for Escape; keyPressEvent checks that it
    // can be pressed at that moment.
    mCancel = button;
}

// Arranges the window for one of three modes: "Normal" shows listing, household and individuals,
// "Detail" the household alone for editing, "Individual" the individuals alone under a heading.
// Another string changes nothing. It deals with visibility, buttons and the help topic; opening
// and locking the boxes is left to ModifyControls, so a change of mode needs both.
void AddressBook::Configure(const QString& mode)
{
    runProcedure(u"Configure", kModule, [&](Steps& step) {
        auto show = [&](const QString& name, bool visible) { control(name)->setVisible(visible); };
        auto button = [&](const QString& name) { return static_cast<QPushButton*>(control(name)); };
        if (mode == u"Detail"_s) {
            step(10, [&] {
                show(u"frAddressListings"_s, false);
                QWidget* details = control(u"frAddressDetails"_s);
                // The full height makes room for the buttons at 4200 twips, which the Normal
                // height cuts off.
                details->resize(details->width(), px(4695 * HeightRatio));
                show(u"frAddressDetails"_s, true);
                show(u"frIndividuals"_s, false);
                show(u"LabelHint1"_s, true);
                show(u"LabelHint2"_s, true);
                show(u"LabelRoofname"_s, false);
                setDefaultButton(button(u"cmdOK"_s));
                setCancelButton(button(u"cmdCancel"_s));
                HelpContextID = 2095;
                show(u"cmdHelp"_s, true);
                show(u"lblHelp"_s, true);
            });
        } else if (mode == u"Normal"_s) {
            step(20, [&] {
                show(u"frAddressListings"_s, true);
                QWidget* details = control(u"frAddressDetails"_s);
                // At 4090 twips the frame ends above its OK, Cancel and Help buttons, which start
                // at 4200. They are cut off by the frame's edge and not hidden, so moving them up
                // or enlarging the frame would make them appear in Normal mode.
                details->resize(details->width(), px(4090 * HeightRatio));
                show(u"frAddressDetails"_s, true);
                show(u"frIndividuals"_s, true);
                for (const QString& name : {u"cmdIndOK"_s, u"cmdIndCancel"_s, u"cmdIndHelp"_s})
                    show(name, false);
                for (const QString& name : {u"cmdIndAdd"_s, u"cmdIndChange"_s, u"cmdIndDelete"_s})
                    show(name, true);
                // Undoes the lock that Individual mode puts on the list.
                lstPersons->setEnabled(true);
                show(u"LabelHint1"_s, false);
                show(u"LabelHint2"_s, false);
                show(u"LabelRoofname"_s, false);
                HelpContextID = 2090;
                show(u"cmdHelp"_s, true);
                show(u"lblHelp"_s, false);
            });
        } else if (mode == u"Individual"_s) {
            step(30, [&] {
                show(u"frAddressListings"_s, false);
                show(u"frAddressDetails"_s, false);
                show(u"frIndividuals"_s, true);
                // Read from a control that has already been scaled, so unlike the left edges below
                // it needs no ratio.
                const int top = control(u"cmdIndAdd"_s)->y();
                const QStringList names{u"cmdIndOK"_s, u"cmdIndCancel"_s, u"cmdIndHelp"_s};
                const int lefts[] = {3840, 5040, 6240};
                for (int i = 0; i < 3; ++i) {
                    // The three buttons take the row of Add, Change and Delete, which are hidden
                    // next. Their designed left edges are scaled: at a WidthRatio of 1.5, 5040
                    // becomes 7560 twips.
                    control(names[i])->move(px(lefts[i] * WidthRatio), top);
                    show(names[i], true);
                }
                for (const QString& name : {u"cmdIndAdd"_s, u"cmdIndChange"_s, u"cmdIndDelete"_s})
                    show(name, false);
                // Keeps the user from moving to another individual while the boxes hold the input
                // for this one.
                lstPersons->setEnabled(false);
                // The household frame is hidden in this mode, but its boxes keep their text, so
                // the name can still be read from there.
                setTextOf(u"LabelRoofname"_s, u"Individuals for: "_s + textOf(u"txtName"_s));
                show(u"LabelRoofname"_s, true);
                setDefaultButton(button(u"cmdIndOK"_s));
                setCancelButton(button(u"cmdIndCancel"_s));
                HelpContextID = 2100;
                show(u"cmdHelp"_s, false);
                show(u"lblHelp"_s, false);
            });
        }
    });
}

// Opens or locks the boxes of the frame with the given caption and empties them if clear is set.
// Text is cleared, not stored, so a caller that clears has to fill the boxes afterwards. The
// household frame also decides between type combo and text box and sets the default button, so a
// caller that wants another default must set it after this call.
void AddressBook::ModifyControls(const QString& frameCaption, bool lock, bool clear)
{
    runProcedure(u"ModifyControls", kModule, [&](Steps& step) {
        step(10, [&] {
            // The age is a label and would be missed by the loop over text boxes. It is emptied
            // whichever frame is named, so clearing the household frame blanks it as well.
            if (clear)
                setTextOf(u"lblAge"_s, QString());
            QWidget* frame = nullptr;
            for (const QString& name : {u"frAddressDetails"_s, u"frIndividuals"_s}) {
                if (control(name)->property("Caption").toString() == frameCaption)
                    frame = control(name);
            }
            if (!frame)
                return;
            // Only the frame's own controls are wanted; Qt builds further widgets inside combos
            // and scrolling boxes, and those must not be locked or cleared by themselves.
            const QList<QWidget*> children =
                frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            for (QWidget* w : children) {
                if (isTextBox(w)) {
                    setLook(w, lock);
                    if (clear)
                        setControlText(w, QString());
                } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                    setLook(combo, lock);
                    if (clear && combo->count() > 0) {
                        // Runs the click handling on purpose, since that also brings the type
                        // picker's ticks into line with the emptied combo. Callers therefore set
                        // the household's types after clearing, not before.
                        if (combo == cmbTypes)
                            selectComboEntry(combo, 0, [this] { cmbTypes_Click(); });
                        else
                            combo->setCurrentIndex(0);
                    }
                }
            }
        });
        step(20, [&] {
            if (frameCaption != AddressDetailsFrame)
                return;
            QWidget* email = control(u"txtNameEmail"_s);
            setUnderline(email, lock);
            QWidget* types = control(u"txtTypes"_s);
            auto* multi = control(u"CommandMultiTypes"_s);
            if (lock) {
                // Lays the text box exactly where the combo is now, as both may have been scaled
                // since the window was built. It is 40 twips narrower than the combo and as high
                // as the name box.
                types->setGeometry(cmbTypes->x(), cmbTypes->y(), cmbTypes->width() - px(40),
                                   control(u"txtName"_s)->height());
                types->show();
                cmbTypes->hide();
                setDefaultButton(static_cast<QPushButton*>(control(u"cmdAdd"_s)));
                multi->setEnabled(false);
                setLinkPointer(email, true);
            } else {
                types->hide();
                cmbTypes->show();
                setDefaultButton(static_cast<QPushButton*>(control(u"cmdOK"_s)));
                multi->setEnabled(true);
                setLinkPointer(email, false);
            }
        });
        // Without an address there is nothing to open, so an empty box gets the ordinary pointer
        // even while locked. This runs after the steps that fill or clear the boxes and judges the
        // text that is there now.
        step(30, [&] {
            QWidget* email = control(u"txtNameEmail"_s);
            if (textOf(u"txtNameEmail"_s).trimmed().isEmpty())
                setLinkPointer(email, false);
        });
        step(40, [&] {
            QWidget* email = control(u"txtEmail"_s);
            if (frameCaption == IndividualsFrame) {
                setUnderline(email, lock);
                setLinkPointer(email, lock);
            }
            if (textOf(u"txtEmail"_s).trimmed().isEmpty())
                setLinkPointer(email, false);
        });
    });
}

// ---- Address types -------------------------------------------------------

void AddressBook::LoadTypes()
{
    fillTypeCombos(cmbShowTypes, cmbTypes, HomeAllTypes, SkipShowTypeSelect);
}

void AddressBook::cmbShowTypes_Click()
{
    // Ignored while the program starts and when the combo is left without a choice, as happens
    // when it is emptied.
    if (StartupInProgress || cmbShowTypes->currentIndex() < 0)
        return;
    const WindowLoad loading(this);
    runProcedure(u"cmbShowTypes_Click", kModule, [&](Steps& step) {
        // -2 marks the entry that opens the type editor and is no type. Afterwards the filter goes
        // back to the type in option 517, which still holds the last real choice because this
        // procedure writes it as its final step.
        if (cmbShowTypes->currentData().toInt() == -2) {
            step(10, [&] { showAddressTypeEditor(); });
            step(20, [&] { LoadTypes(); });
            step(30, [&] {
                const int32_t shown = int32_t(GetNOption(517, HomeAllTypes));
                DoEvents();
                for (int i = 0; i < cmbShowTypes->count(); ++i) {
                    if (cmbShowTypes->itemData(i).toInt() == shown) {
                        // Runs this procedure a second time from within, now with a real type; the
                        // outer call then carries on with that choice.
                        selectComboEntry(cmbShowTypes, i, [this] { cmbShowTypes_Click(); });
                        break;
                    }
                }
            });
        }
        // While the window loads, its own refresh follows the filter's choice.
        if (!mLoading) {
            // The refill of a large book keeps the windows painted as it goes.
            step(40, [&] {
                const PaintingWhileQuerying painting(MainDatabase);
                InitializePage();
            });
            step(50, [&] { DisplayListingsCount(); });
        }
        step(60, [&] {
            // Remembers the filter for the next load. By now the editor entry has normally given
            // way to a type.
            if (cmbShowTypes->count() > 0 && cmbShowTypes->currentIndex() >= 0)
                SetNOption(517, cmbShowTypes->currentData().toInt());
        });
    });
}

// The record combo's entry of a type, or -1.
int AddressBook::comboIndexOfType(int32_t type) const
{
    for (int i = 0; i < cmbTypes->count(); ++i) {
        if (cmbTypes->itemData(i).toInt() == type)
            return i;
    }
    return -1;
}

// Shows the picker's ticks in the record combo without its click handling:
// none "No Types Assigned", one that type, several "Multiple Types".
void AddressBook::showTicksInCombo()
{
    const QList<int32_t> ticked = homeTypePicker().tickedTypes();
    int index = 0;
    // "Multiple Types" is the last entry but one: in a combo of eight entries that is index 6. A
    // single ticked type that the combo does not hold gives -1, which becomes 0, the entry for no
    // types.
    if (ticked.size() > 1)
        index = cmbTypes->count() - 2;
    else if (ticked.size() == 1)
        index = std::max(comboIndexOfType(ticked.first()), 0);
    SetListIndex(cmbTypes, index);
    // Tag keeps the index of the chosen entry as text and is updated wherever the combo is set.
    Tag = QString::number(index);
}

// Keeps the type picker in step with the combo. This matters because PostRecord stores the
// picker's ticks and does not read the combo.
void AddressBook::cmbTypes_Click()
{
    if (cmbTypes->currentIndex() < 0)
        return;
    runProcedure(u"cmbTypes_Click", kModule, [&](Steps& step) {
        if (cmbTypes->currentData().toInt() == -2) {
            // Back from the editor the pending ticks stay (those whose type
            // still exists) and the combo shows them again.
            QList<int32_t> pending;
            step(10, [&] {
                // The ticks must be read before the editor opens, since reloading the picker's
                // list afterwards may drop them.
                pending = homeTypePicker().tickedTypes();
                showAddressTypeEditor();
            });
            step(20, [&] {
                SkipShowTypeSelect = true;
                LoadTypes();
            });
            step(30, [&] {
                HomeTypePicker& picker = homeTypePicker();
                picker.reloadList();
                for (int32_t type : pending)
                    picker.setTicked(type, true);
                showTicksInCombo();
            });
            return;
        }
        step(40, [&] { Tag = QString::number(cmbTypes->currentIndex()); });
        // The picker opens only when the window is on the screen, so an entry chosen by code while
        // the window is hidden does not bring up a dialog.
        if (cmbTypes->currentText() == u"Multiple Types"_s && isVisible()) {
            step(50, [&] { CommandMultiTypes_Click(); });
        } else {
            step(60, [&] {
                HomeTypePicker& picker = homeTypePicker();
                picker.load();
                const int32_t chosen = cmbTypes->currentData().toInt();
                // Goes through the whole list, so that the chosen type is ticked and ticks left
                // from an earlier choice are removed. An entry that is no type in the picker
                // leaves nothing ticked.
                for (int32_t type : picker.entries())
                    picker.setTicked(type, type == chosen);
            });
        }
        step(70, [&] {
            if (cmbTypes->currentIndex() >= 0 && cmbTypes->currentData().toInt() > 0)
                Tag = QString::number(cmbTypes->currentIndex());
        });
    });
}

void AddressBook::CommandMultiTypes_Click()
{
    runProcedure(u"CommandMultiTypes_Click", kModule, [&](Steps& step) {
        // The household's name is read from the box, so it is the one typed so far and not the one
        // stored.
        step(10, [&] { homeTypePicker().showModal(textOf(u"txtName"_s)); });
        step(20, [&] { showTicksInCombo(); });
    });
}

// Loads the picker and ticks the types stored for the current household. With a CurrentRoofNumber
// of 0 there is no household to read and no tick is added.
void AddressBook::InitializeTypes()
{
    runProcedure(u"InitializeTypes", kModule, [&](Steps& step) {
        step(10, [&] { homeTypePicker().load(); });
        if (CurrentRoofNumber == 0)
            return;
        step(20, [&] {
            for (int32_t type : readStoredTypes(CurrentRoofNumber, false).types)
                homeTypePicker().setTicked(type, true);
        });
    });
}

// Writes the picker's ticks directly to the current household. PostRecord does not go this way: it
// hands the ticks to storeHousehold together with the other input.
void AddressBook::UpdateTypes()
{
    runProcedure(u"UpdateTypes", kModule, [&](Steps& step) {
        step(10, [&] { DoEvents(); });
        step(20, [&] {
            HomeTypePicker& picker = homeTypePicker();
            picker.load();
            writeRoofTypes(CurrentRoofNumber, picker.tickedTypes());
        });
    });
}

// ---- Display -------------------------------------------------------------

void AddressBook::fillHousehold(const HouseholdInput& shown)
{
    setTextOf(u"txtName"_s, shown.name);
    setTextOf(u"txtAddress1"_s, shown.address1);
    setTextOf(u"txtAddress2"_s, shown.address2);
    setTextOf(u"txtCity"_s, shown.city);
    setTextOf(u"txtState"_s, shown.state);
    setTextOf(u"txtZip"_s, shown.zip);
    setTextOf(u"txtCountry"_s, shown.country);
    setTextOf(u"txtPhone"_s, shown.phone);
    setTextOf(u"TxtCell"_s, shown.cell);
    setTextOf(u"txtFax"_s, shown.fax);
    setTextOf(u"txtNameEmail"_s, shown.email);
    setTextOf(u"txtSortName"_s, shown.sortName);
    setTextOf(u"txtAnniversary"_s, shown.anniversary);
    setTextOf(u"txtNotes"_s, shown.notes);
}

// Shows a household's type in the record combo without its click handling
// and keeps the entry's index in Tag; several types show "Multiple Types"
// with their names as tool tip.
void AddressBook::showTypeOf(int32_t roofNumber, bool described)
{
    const StoredTypes stored = readStoredTypes(roofNumber, described);
    QWidget* overlay = control(u"txtTypes"_s);
    if (stored.count > 1) {
        const int index = cmbTypes->count() - 2;
        SetListIndex(cmbTypes, index);
        Tag = QString::number(index);
        cmbTypes->setToolTip(stored.descriptions);
        overlay->setToolTip(stored.descriptions);
    } else {
        // A type without an entry in the combo leaves the combo and Tag as they were. The tool
        // tips are cleared in either case, so they do not keep the names of the household shown
        // before.
        const int index = comboIndexOfType(stored.lastType);
        if (index >= 0) {
            SetListIndex(cmbTypes, index);
            Tag = QString::number(index);
        }
        cmbTypes->setToolTip(QString());
        overlay->setToolTip(QString());
    }
}

void AddressBook::DisplayRoof()
{
    runProcedure(u"DisplayRoof", kModule, [&](Steps& step) {
        std::optional<HouseholdInput> shown;
        step(10, [&] { shown = readHousehold(CurrentRoofNumber); });
        // A household that cannot be read leaves the boxes as they are.
        if (!shown)
            return;
        step(20, [&] { showTypeOf(CurrentRoofNumber, true); });
        step(30, [&] {
            // Copies the text from the combo, so showTypeOf must have set the combo before. This
            // box is what the user sees while the household is locked.
            setShownText(control(u"txtTypes"_s), cmbTypes->currentText());
            fillHousehold(*shown);
            // Chosen anew for each household shown, from its phone, cell and fax numbers, so that
            // dialling follows the display.
            DialNumber = dialNumberFor(shown->phone, shown->cell, shown->fax);
        });
    });
}

// Rebuilds the list of individuals for CurrentRoofNumber and shows one of them. The boxes are
// emptied first, so a household without individuals ends up with a blank frame and not with the
// details of someone from the household before.
void AddressBook::DisplayPerson()
{
    runProcedure(u"DisplayPerson", kModule, [&](Steps& step) {
        step(10, [&] {
            mSettingPersons = true;
            lstPersons->clear();
            mSettingPersons = false;
            ModifyControls(IndividualsFrame, true, true);
        });
        QList<std::pair<QString, int32_t>> lines;
        step(20, [&] { lines = readPersonLines(CurrentRoofNumber); });
        if (lines.isEmpty())
            return;
        step(30, [&] {
            mSettingPersons = true;
            for (const auto& [text, number] : lines) {
                // The item enters the list by being given it as parent, and the list owns it from
                // then on. The individual's number goes into UserRole, from where the click,
                // display and delete procedures read it back.
                auto* item = new QListWidgetItem(text, lstPersons);
                item->setData(Qt::UserRole, number);
            }
            mSettingPersons = false;
        });
        step(40, [&] {
            // Keeps the individual shown before if it is still in the list. With the numbers 4, 7
            // and 9, a CurrentPersonNumber of 7 gives row 1, while 5, which is missing, gives row
            // 0.
            int row = 0;
            if (CurrentPersonNumber != 0) {
                for (int i = 0; i < lines.size(); ++i) {
                    if (lines.at(i).second == CurrentPersonNumber) {
                        row = i;
                        break;
                    }
                }
            }
            // Holds back the click handling, as the next step shows the details itself.
            SelectingInCode = true;
            setPersonRow(row);
            SelectingInCode = false;
            CurrentPersonNumber = lines.at(row).second;
        });
        step(50, [&] { DisplayPersonInfo(); });
    });
    // Covers a step that broke off while filling; left set, the flag would make the list ignore
    // clicks.
    mSettingPersons = false;
}

// Shows the current line's details. The read needs the household's number as well as the
// individual's, so CurrentRoofNumber must belong to the list on the screen. Without a current line
// nothing is changed.
void AddressBook::DisplayPersonInfo()
{
    runProcedure(u"DisplayPersonInfo", kModule, [&](Steps& step) {
        if (lstPersons->count() == 0 || !lstPersons->currentItem())
            return;
        std::optional<PersonShown> shown;
        step(10, [&] {
            shown = readPerson(CurrentRoofNumber,
                               lstPersons->currentItem()->data(Qt::UserRole).toInt());
        });
        if (!shown)
            return;
        step(20, [&] {
            setTextOf(u"txtFirstName"_s, shown->input.firstName);
            setTextOf(u"txtLastName"_s, shown->input.lastName);
            setTextOf(u"txtWork"_s, shown->input.work);
            setTextOf(u"txtWorkPhone"_s, shown->input.workPhone);
            setTextOf(u"txtBirthDate"_s, shown->input.birthDate);
            setTextOf(u"lblAge"_s, shown->age);
            setTextOf(u"txtEmail"_s, shown->input.email);
            setTextOf(u"txtIndNotes"_s, shown->input.notes);
        });
    });
}

// Handles a choice by the user, or by setPersonRow when SelectingInCode is off. The number is
// remembered so that a later refresh can find the same individual again.
void AddressBook::lstPersons_Click()
{
    if (SelectingInCode)
        return;
    runProcedure(u"lstPersons_Click", kModule, [&](Steps& step) {
        if (!lstPersons->currentItem())
            return;
        step(10, [&] {
            CurrentPersonNumber = lstPersons->currentItem()->data(Qt::UserRole).toInt();
            DisplayPersonInfo();
            // Locks without clearing, and has to follow the display: it also sets the pointer of
            // the e-mail box according to whether an address is now in it.
            ModifyControls(IndividualsFrame, true, false);
        });
    });
}

void AddressBook::lstPersons_DblClick()
{
    runProcedure(u"lstPersons_DblClick", kModule, [&](Steps& step) {
        step(10, [&] { cmdIndChange_Click(); });
    });
}

// ---- Household commands --------------------------------------------------

void AddressBook::cmdAdd_Click()
{
    const WindowLoad busy(this);
    runProcedure(u"cmdAdd_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            Configure(u"Detail"_s);
            // EditAction is "A" to add, "C" to change and "D" to delete; EditTarget is "R" for a
            // household, "I" for an individual and "X" once a cancelled edit or a stored
            // individual is done with. PostRecord and PostPerson tell new from changed by
            // EditAction, so it must be set before the user can press OK.
            EditAction = u"A"_s;
            EditTarget = u"R"_s;
        });
        step(20, [&] {
            ModifyControls(AddressDetailsFrame, false, true);
            ModifyControls(IndividualsFrame, true, true);
        });
        step(30, [&] { setWindowTitle(u"Add Listing"_s); });
        // A new household starts with the type the listing is filtered by. This must follow the
        // clearing above, which resets the combo. A filter value that is no entry of the record
        // combo leaves it as cleared.
        step(40, [&] {
            const int32_t shown =
                cmbShowTypes->currentIndex() < 0 ? HomeAllTypes : cmbShowTypes->currentData().toInt();
            const int index = comboIndexOfType(shown);
            if (index >= 0) {
                SetListIndex(cmbTypes, index);
                Tag = QString::number(index);
            }
        });
        step(50, [&] { control(u"txtName"_s)->setFocus(); });
        // SetListIndex does not run cmbTypes_Click, so the picker has not heard of the preset
        // type. Without this tick the household would be stored without the type the combo shows.
        step(60, [&] {
            HomeTypePicker& picker = homeTypePicker();
            picker.load();
            if (cmbTypes->currentIndex() >= 0)
                picker.setTicked(cmbTypes->currentData().toInt(), true);
        });
    });
}

void AddressBook::cmdChange_Click()
{
    // An open name box means that an edit is already under way; starting again would replace what
    // has been typed with the stored values.
    if (!isLocked(control(u"txtName"_s)))
        return;
    // Busy until the page shows the outcome: what the user gives
    // meanwhile waits for it.
    const WindowLoad busy(this);
    runProcedure(u"cmdChange_Click", kModule, [&](Steps& step) {
        step(10, [&] { Configure(u"Detail"_s); });
        step(20, [&] { ChangeRecord(); });
        step(30, [&] { setWindowTitle(u"Change Listing"_s); });
        // Has to follow ChangeRecord, which clears the household frame and with it resets the
        // picker's ticks.
        step(40, [&] { InitializeTypes(); });
    });
}

// Opens the current household for editing: the boxes are cleared and unlocked, then filled from
// what is stored, not from what was on the screen. If the household can no longer be read, they
// stay empty.
void AddressBook::ChangeRecord()
{
    runProcedure(u"ChangeRecord", kModule, [&](Steps& step) {
        step(10, [&] {
            EditAction = u"C"_s;
            EditTarget = u"R"_s;
        });
        // With no line there is nothing to change, so this turns into adding a household, and
        // EditAction becomes "A".
        if (listing->count() == 0) {
            step(20, [&] { cmdAdd_Click(); });
            return;
        }
        // The line that is current in the listing takes precedence over the remembered number;
        // without such a line the number stays.
        step(30, [&] {
            if (const int32_t roof = currentListingRoof(); roof != 0)
                CurrentRoofNumber = roof;
        });
        step(40, [&] {
            ModifyControls(IndividualsFrame, false, true);
            ModifyControls(AddressDetailsFrame, false, true);
        });
        std::optional<HouseholdInput> shown;
        step(50, [&] { shown = readHousehold(CurrentRoofNumber); });
        if (!shown)
            return;
        step(60, [&] {
            showTypeOf(CurrentRoofNumber, false);
            fillHousehold(*shown);
        });
        // Sets the locks once more without clearing: the household stays open while the
        // individuals are locked again.
        step(70, [&] {
            ModifyControls(AddressDetailsFrame, false, false);
            ModifyControls(IndividualsFrame, true, false);
        });
        step(80, [&] { control(u"txtName"_s)->setFocus(); });
    });
}

// Collects the boxes as typed, untrimmed; PostRecord trims copies for its checks and hands the
// texts on unchanged. The counterpart is fillHousehold.
HouseholdInput AddressBook::householdInput() const
{
    HouseholdInput in;
    in.name = textOf(u"txtName"_s);
    in.address1 = textOf(u"txtAddress1"_s);
    in.address2 = textOf(u"txtAddress2"_s);
    in.city = textOf(u"txtCity"_s);
    in.state = textOf(u"txtState"_s);
    in.zip = textOf(u"txtZip"_s);
    in.country = textOf(u"txtCountry"_s);
    in.phone = textOf(u"txtPhone"_s);
    in.cell = textOf(u"TxtCell"_s);
    in.fax = textOf(u"txtFax"_s);
    in.email = textOf(u"txtNameEmail"_s);
    in.anniversary = textOf(u"txtAnniversary"_s);
    in.notes = textOf(u"txtNotes"_s);
    in.sortName = textOf(u"txtSortName"_s);
    return in;
}

// The household's number and the individual's own are not part of this; PostPerson adds them when
// it stores.
PersonInput AddressBook::personInput() const
{
    PersonInput in;
    in.firstName = textOf(u"txtFirstName"_s);
    in.lastName = textOf(u"txtLastName"_s);
    in.work = textOf(u"txtWork"_s);
    in.workPhone = textOf(u"txtWorkPhone"_s);
    in.birthDate = textOf(u"txtBirthDate"_s);
    in.email = textOf(u"txtEmail"_s);
    in.notes = textOf(u"txtIndNotes"_s);
    return in;
}

// Checks the input and stores the household, new or changed. The checks run in order and the first
// refusal ends the procedure with the window still open for editing. It returns true only if
// storeHousehold gave back a key.
bool AddressBook::PostRecord()
{
    bool stored = false;
    runProcedure(u"PostRecord", kModule, [&](Steps& step) {
        const HouseholdInput input = householdInput();
        bool refused = false;
        step(10, [&] {
            if (input.name.trimmed().isEmpty()) {
                MsgBox(u"Must enter a name!"_s, StyleWarning, u"Name Not Entered"_s);
                control(u"txtName"_s)->setFocus();
                refused = true;
            }
        });
        if (refused)
            return;
        step(20, [&] {
            if (isInvalidDate(MakeDate(input.anniversary))) {
                MsgBox(invalidDateMessage(u"Important Date"_s), StyleWarning,
                       u"Important Date Invalid"_s);
                control(u"txtAnniversary"_s)->setFocus();
                refused = true;
            }
        });
        if (refused)
            return;
        step(30, [&] {
            // The question comes up only if List By is blank, option 51 is not 1 and a dialog has
            // been set. Answered with false, it refuses the input; in the other cases a blank List
            // By is accepted.
            if (input.sortName.trimmed().isEmpty() && GetNOption(51, -1) != 1
                && listByWarning() && !listByWarning()())
                refused = true;
        });
        if (refused)
            return;
        const bool adding = EditAction == u"A"_s;
        step(40, [&] {
            // A warning and no refusal: two households may share a name. A changed household is
            // not checked, as it would usually find its own stored name.
            if (adding && householdNameExists(input.name))
                MsgBox(u"Warning! Name already on database!"_s, StyleWarning, u"Warning"_s);
        });
        step(50, [&] {
            // The ticks made during the edit must outlast this load() call, as they are read
            // straight after it.
            HomeTypePicker& picker = homeTypePicker();
            picker.load();
            // 0 stands for a new household. The key that comes back is made current, so the
            // refresh after OK selects the household just added; a key of 0 means that nothing was
            // stored.
            const int32_t key =
                storeHousehold(adding ? 0 : CurrentRoofNumber, input, picker.tickedTypes());
            if (key != 0) {
                CurrentRoofNumber = key;
                stored = true;
            }
        });
    });
    return stored;
}

void AddressBook::cmdOK_Click()
{
    const WindowLoad busy(this);
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        bool saved = false;
        step(10, [&] { saved = PostRecord(); });
        // The window stays in Detail mode with the input as typed, so that the user can correct it
        // and press OK again.
        if (!saved)
            return;
        step(20, [&] { ModifyControls(AddressDetailsFrame, true, false); });
        step(30, [&] { Configure(u"Normal"_s); });
        // Just the stored household's line is read again, which spares the refill of the whole
        // listing.
        step(40, [&] { refreshPage(QList<int32_t>{CurrentRoofNumber}); });
        // The picker may go only now: PostRecord has read its ticks, and the next edit loads it
        // afresh.
        step(50, [&] { homeTypePicker().unload(); });
        step(60, [&] {
            lstAddressBook->setFocus();
            setWindowTitle(u"Address Listings"_s);
        });
    });
}

// Gives up the edit by showing the stored household again: the refresh leaves the lines alone, but
// reads household and individuals anew over what was typed.
void AddressBook::cmdCancel_Click()
{
    const WindowLoad busy(this);
    runProcedure(u"cmdCancel_Click", kModule, [&](Steps& step) {
        step(10, [&] { Configure(u"Normal"_s); });
        // Nothing was stored: the listing stands as it is.
        step(20, [&] { refreshPage(QList<int32_t>()); });
        step(30, [&] { EditTarget = u"X"_s; });
        step(40, [&] { homeTypePicker().unload(); });
        step(50, [&] {
            lstAddressBook->setFocus();
            setWindowTitle(u"Address Listings"_s);
        });
    });
}

void AddressBook::cmdDelete_Click()
{
    if (textOf(u"cmdDelete"_s) != u"&Delete"_s)
        return;
    const WindowLoad busy(this);
    runProcedure(u"cmdDelete_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            const qsizetype selected = selectedListings().size();
            if (selected == 1)
                DeleteRecord();
            else if (selected > 1)
                DeleteMultipleRecords();
        });
    });
}

// Deletes the current household after asking. The refresh drops its line and makes the household
// above it current.
void AddressBook::DeleteRecord()
{
    runProcedure(u"DeleteRecord", kModule, [&](Steps& step) {
        int32_t after = 0;
        std::optional<HouseholdInput> household;
        step(10, [&] {
            EditAction = u"D"_s;
            EditTarget = u"R"_s;
            const int row = listIndex();
            // Must be noted before the deletion shifts the rows: deleting row 3 makes the
            // household of row 2 current afterwards. For the first row it is 0, which refreshPage
            // turns into the new first line.
            after = row > 0 ? listing->entry(row - 1).roofNumber : 0;
        });
        step(20, [&] { household = readHousehold(CurrentRoofNumber); });
        if (!household)
            return;
        bool confirmed = false;
        step(30, [&] {
            confirmed = MsgBox(u"Are you sure? All associated individuals will also be deleted!"_s,
                               StyleOkCancel, u"Delete "_s + household->name)
                        == vbOK;
        });
        if (!confirmed)
            return;
        // A copy is needed because CurrentRoofNumber moves on to the neighbour before the refresh
        // is told which household went.
        const int32_t deleted = CurrentRoofNumber;
        step(40, [&] { deleteHousehold(deleted); });
        step(50, [&] {
            CurrentRoofNumber = after;
            refreshPage(QList<int32_t>{deleted});
            DisplayListingsCount();
        });
    });
}

void AddressBook::DeleteMultipleRecords()
{
    runProcedure(u"DeleteMultipleRecords", kModule, [&](Steps& step) {
        step(10, [&] {
            EditAction = u"D"_s;
            EditTarget = u"R"_s;
        });
        bool confirmed = false;
        step(20, [&] {
            confirmed = MsgBox(u"This will delete all selected records as well as all associated "
                               "individuals. \r\nAre you sure you wish to proceed?"_s,
                               StyleOkCancel, u"Delete"_s)
                        == vbOK;
        });
        if (!confirmed)
            return;
        QList<int32_t> keys;
        step(30, [&] {
            setCursor(Qt::WaitCursor);
            // The keys are collected before the first deletion and before events run, since either
            // may change the rows or the selection.
            for (int row : selectedListings())
                keys.append(listing->entry(row).roofNumber);
            DoEvents();
        });
        // A household deleted meanwhile is passed over.
        for (int32_t key : keys) {
            // One step per household, each with a look at pending events, so that the window keeps
            // responding during a long deletion. The key comes from the list, so whatever those
            // events select has no influence on what is deleted.
            step(40, [&] {
                DoEvents();
                CurrentRoofNumber = key;
                deleteHousehold(key);
            });
        }
        step(50, [&] {
            unsetCursor();
            // CurrentRoofNumber now names the household deleted last. refreshPage finds no row for
            // it and shows the first line instead.
            refreshPage(keys);
            DisplayListingsCount();
        });
    });
    // Restores the pointer also when the work ended before step 50. Without a confirmation the
    // wait cursor was not set and this has no effect.
    unsetCursor();
}

// ---- Individual commands -------------------------------------------------

void AddressBook::cmdIndAdd_Click()
{
    runProcedure(u"cmdIndAdd_Click", kModule, [&](Steps& step) {
        // The mode comes first, so that the individuals frame stands alone on the screen when
        // AddPerson moves the focus into it.
        step(10, [&] { Configure(u"Individual"_s); });
        step(20, [&] { AddPerson(); });
        step(30, [&] { setWindowTitle(u"Add Individual"_s); });
    });
}

void AddressBook::AddPerson()
{
    runProcedure(u"AddPerson", kModule, [&](Steps& step) {
        step(10, [&] {
            EditAction = u"A"_s;
            EditTarget = u"I"_s;
        });
        step(20, [&] {
            // The new individual is stored under CurrentRoofNumber, so the number must match the
            // line the user sees as current before typing begins.
            if (const int32_t roof = currentListingRoof(); roof != 0)
                CurrentRoofNumber = roof;
        });
        step(30, [&] { ModifyControls(IndividualsFrame, false, true); });
        step(40, [&] { control(u"txtFirstName"_s)->setFocus(); });
    });
}

void AddressBook::cmdIndChange_Click()
{
    // Open boxes mean that an individual is already being added or changed, and a second start is
    // ignored.
    if (!isLocked(control(u"txtFirstName"_s)))
        return;
    runProcedure(u"cmdIndChange_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            EditAction = u"C"_s;
            EditTarget = u"I"_s;
        });
        // Unlocks without clearing: the details on the screen are the starting point of the
        // change, whereas AddPerson empties them.
        step(20, [&] { ModifyControls(IndividualsFrame, false, false); });
        step(30, [&] { Configure(u"Individual"_s); });
        step(40, [&] {
            setWindowTitle(u"Change Individual"_s);
            control(u"txtFirstName"_s)->setFocus();
        });
    });
}

// Checks the input and stores the individual under the current household. As in PostRecord, a
// refusal puts the focus on the box concerned and leaves the window open for editing, and true
// means that a key came back.
bool AddressBook::PostPerson()
{
    bool stored = false;
    runProcedure(u"PostPerson", kModule, [&](Steps& step) {
        const PersonInput input = personInput();
        bool refused = false;
        step(10, [&] {
            if (input.firstName.trimmed().isEmpty()) {
                MsgBox(u"Must enter a first name!"_s, StyleWarning, u"First Name Not Entered"_s);
                control(u"txtFirstName"_s)->setFocus();
                refused = true;
            }
        });
        if (refused)
            return;
        step(20, [&] {
            // A birthday is refused only if both readings fail, so text that MakeDate cannot turn
            // into a date may still pass through recogniseDate. The household's important date
            // gets no such second chance.
            if (isInvalidDate(MakeDate(input.birthDate))
                && !recogniseDate(input.birthDate.trimmed())) {
                MsgBox(invalidDateMessage(u"Important Date"_s), StyleWarning,
                       u"Important Date Invalid"_s);
                control(u"txtBirthDate"_s)->setFocus();
                refused = true;
            }
        });
        if (refused)
            return;
        // A new individual's key is taken as its row is added.
        step(30, [&] {
            const int32_t person = EditAction == u"A"_s ? 0 : CurrentPersonNumber;
            const int32_t key = storePerson(CurrentRoofNumber, person, input);
            if (key != 0) {
                // Makes the stored individual current, so that DisplayPerson selects it when the
                // page is refreshed after OK.
                CurrentPersonNumber = key;
                stored = true;
            }
        });
    });
    return stored;
}

void AddressBook::cmdIndOK_Click()
{
    runProcedure(u"cmdIndOK_Click", kModule, [&](Steps& step) {
        bool saved = false;
        step(10, [&] { saved = PostPerson(); });
        if (!saved)
            return;
        step(20, [&] { ModifyControls(IndividualsFrame, true, false); });
        step(30, [&] {
            Configure(u"Normal"_s);
            // As long as EditTarget is "I", refreshPage leaves the listing alone. Leaving it set
            // after the edit would keep later refreshes from filling the listing.
            EditTarget = u"X"_s;
        });
        // An individual is no line of the listing: it stands as it is.
        step(40, [&] { refreshPage(QList<int32_t>()); });
        step(50, [&] {
            lstAddressBook->setFocus();
            setWindowTitle(u"Address Listings"_s);
        });
    });
}

void AddressBook::cmdIndCancel_Click()
{
    runProcedure(u"cmdIndCancel_Click", kModule, [&](Steps& step) {
        step(10, [&] { ModifyControls(IndividualsFrame, true, false); });
        step(20, [&] { Configure(u"Normal"_s); });
        step(30, [&] { control(u"cmdIndChange"_s)->setEnabled(lstPersons->count() > 0); });
        step(40, [&] { EditTarget = u"X"_s; });
        // Puts the stored details of the current line back over what was typed. Neither the
        // listing nor the list of individuals has changed, so no refresh is needed.
        step(50, [&] { DisplayPersonInfo(); });
        step(60, [&] {
            lstAddressBook->setFocus();
            setWindowTitle(u"Address Listings"_s);
        });
    });
}

void AddressBook::cmdIndDelete_Click()
{
    runProcedure(u"cmdIndDelete_Click", kModule, [&](Steps& step) {
        bool confirmed = false;
        step(10, [&] {
            // The title names the individual only if exactly one is selected; otherwise it speaks
            // of several.
            const QList<QListWidgetItem*> selected = lstPersons->selectedItems();
            const QString title = selected.size() == 1 && lstPersons->currentItem()
                                      ? u"Delete "_s + lstPersons->currentItem()->text()
                                      : u"Delete Multiple Listings"_s;
            confirmed = MsgBox(u"This will delete all selected individuals. \r\n"
                               "Are you sure you wish to proceed?"_s,
                               vbYesNo, title)
                        == vbYes;
        });
        if (!confirmed)
            return;
        int remembered = -1;
        // The row above the current one, taken before the deletion and the refill change the list.
        step(20, [&] { remembered = lstPersons->currentRow() - 1; });
        step(30, [&] { DeleteIndividuals(); });
        // LoadListings empties the listing, so InitializePage has to follow at once to read it
        // back and show the remaining individuals.
        step(40, [&] {
            LoadListings();
            InitializePage();
        });
        step(50, [&] {
            // Chooses the line next to the deleted one. With row 3 current before, remembered is
            // 2; if two individuals are left, row 1 is taken as the last one there. A remembered
            // row of 0 or less means the first line, and an empty list gets -1.
            const int count = lstPersons->count();
            if (remembered > 0)
                setPersonRow(std::min(remembered, count - 1));
            else if (count > 0)
                setPersonRow(0);
            else
                setPersonRow(-1);
        });
    });
}

// Deletes the selected individuals, which need not include the current line. The keys are gathered
// first and handed over in one call, so the list does not change while it is being read; with
// nothing selected there is no call.
void AddressBook::DeleteIndividuals()
{
    runProcedure(u"DeleteIndividuals", kModule, [&](Steps& step) {
        step(10, [&] {
            QList<int32_t> keys;
            for (int i = 0; i < lstPersons->count(); ++i) {
                if (lstPersons->item(i)->isSelected())
                    keys.append(lstPersons->item(i)->data(Qt::UserRole).toInt());
            }
            if (!keys.isEmpty())
                deletePersons(keys);
        });
    });
}

// ---- Creation ------------------------------------------------------------

AddressBook* createHomeAddressBook()
{
    return new AddressBook();
}

namespace {

// Returns the loaded window if there is one, so that a hit or a type change reaches the window the
// user is working in. The name must be the one the constructor passes to Form, or a second window
// would be created each time.
AddressBook* homeAddressBook()
{
    if (auto* loaded = qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s)))
        return loaded;
    return Forms::create<AddressBook>();
}

} // namespace

// Registers functions and not a window, so the address book is looked up or created at the moment
// it is needed. AddressBook serves both roles, which is why the same function can return it as a
// FindTarget and as a TypesHost.
void registerHomeAddressBook()
{
    setFindTarget(FindEdition::Home, []() -> FindTarget* { return homeAddressBook(); });
    setTypesHost(false, []() -> TypesHost* { return homeAddressBook(); });
    installTypeWindows();
}

} // namespace pendrel
