/*
 * Builds and runs the modal label and envelope preferences dialog for both editions.
 * showLabelPreferences() creates and loads it, and Form_Load() fills the controls from numbered
 * options. Changes are then noted in ContentChanged and IndividualsChanged until btnOK_Click()
 * writes the options back and refreshes frmLabels as far as those flags ask. The label image is
 * the exception: adding or removing it writes option 800 at once, so Cancel does not undo it.
 * Changes made by code run the same handlers as clicks, which shapes the order of the steps in
 * Form_Load().
 */
#include "labels/preferences/frmpreflabelenv.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/images/imagepreview.h"
#include "labels/images/imagestore.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/preferences/frmretaddr.h"
#include "labels/preferences/labelprefstables.h"
#include "platform/dao/recordset.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/forms/captionfit.h"
#include "platform/forms/elidingcaptions.h"
#include "platform/forms/typedcaption.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The runtime's "Invalid property value": a stored value a list or a check
// box does not take.
constexpr int kInvalidPropertyValue = 380;

// The picture that stands for no image: the words on white.
QPixmap noImagePicture()
{
    // 129 by 89 pixels is the 1935 by 1335 twips of picImage at 15 twips to the pixel, so the
    // picture fills that box when showNoImage() puts it there.
    QPixmap picture(129, 89);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(u"Arial"_s);
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 128, 0));
    painter.drawText(picture.rect(), Qt::AlignCenter, u"No Image"_s);
    return picture;
}

// Selects a list entry by a stored value, which must name one.
void selectStored(QComboBox* list, double stored)
{
    // A stored value outside the list raises an error here; setCurrentIndex() alone would quietly
    // leave the list with nothing selected. For the two entries of cmbAddressSelections, 0 and 1
    // pass and 2 is refused.
    const int index = storedIndex(stored);
    if (index < 0 || index >= list->count())
        raiseError(kInvalidPropertyValue);
    list->setCurrentIndex(index);
}

// Sets a check box from a stored check value (0 or 1).
void checkStored(QCheckBox* box, double stored)
{
    // Unlike the boxes that Form_Load() compares with 1, a box set through here refuses a stored
    // value such as 2 instead of showing it as clear.
    const int value = storedIndex(stored);
    if (value != 0 && value != 1)
        raiseError(kInvalidPropertyValue);
    box->setChecked(value == 1);
}

// The form in which btnOK_Click() stores a box: the same two values that checkStored() takes back.
int checkValue(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

// Creates the controls at places that depend on the edition and leaves their stored values to
// Form_Load(). Places are given in twips, relative to the parent, and converted when a widget is
// placed. The widgets belong to their Qt parents, which delete them, so the members are plain
// pointers.
frmPrefLabelEnv::frmPrefLabelEnv(bool office)
    : Form(preferenceFormName(office)), mOffice(office), mModule(preferenceFormName(office))
{
    setWindowTitle(u"Preferences"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // Arial (its metric twin is installed) keeps the captions within the
    // places they were drawn for.
    QFont dialogFont(u"Arial"_s);
    dialogFont.setPointSize(8);
    central->setFont(dialogFont);
    const PreferenceGeometry& geometry = preferenceGeometry(office);

    TabStrip1 = new QTabWidget(central);
    TabStrip1->setObjectName(u"TabStrip1"_s);
    setGeometryTwips(TabStrip1, geometry.tabStrip.left, geometry.tabStrip.top,
                     geometry.tabStrip.width, geometry.tabStrip.height);
    const QString captions[] = {u"Main"_s,     u"Individual"_s, u"Images"_s,
                                u"Postal"_s,   u"Envelope"_s,   u"Selections"_s};
    // The style gives tabs more room around their captions than the strip
    // was drawn for: a smaller caption font lets the six fit its width.
    QFont tabFont = dialogFont;
    tabFont.setPointSizeF(7);
    TabStrip1->tabBar()->setFont(tabFont);
    for (int tab = 1; tab <= 6; ++tab) {
        auto* page = new QWidget;
        page->setObjectName(u"tabPage%1"_s.arg(tab));
        TabStrip1->addTab(page, captions[tab - 1]);
    }
    // Each frame lies 400 twips below the strip's top, centred across it.
    const int tabBarHeight = TabStrip1->tabBar()->sizeHint().height();
    for (int tab = 1; tab <= 6; ++tab) {
        // QTabWidget counts its pages from 0, while fraTab and the object names count from 1.
        QWidget* page = TabStrip1->widget(tab - 1);
        const QSize frame = geometry.tabFrames[tab - 1];
        auto* fra = new QWidget(page);
        fra->setObjectName(u"fraTab(%1)"_s.arg(tab));
        const int left = twipsToPixels((geometry.tabStrip.width - frame.width()) / 2.0) - 1;
        // The page starts below the tab bar, so the bar's height comes off the 400 twips. If those
        // come to 27 pixels and the bar is 20 high, top is 6; a bar taller than the distance gives
        // 0.
        const int top = std::max(0, twipsToPixels(400) - tabBarHeight - 1);
        fra->setGeometry(std::max(0, left), top, twipsToPixels(frame.width()),
                         twipsToPixels(frame.height()));
        fraTab[tab] = fra;
    }
    TabStrip1->setTabToolTip(2, u"Add Image"_s);

    auto check = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width) {
        auto* box = new ElidingCheckBox(caption, parent);
        box->setObjectName(name);
        setGeometryTwips(box, left, top, width, 255);
        return box;
    };
    auto label = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width, int height) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(name);
        setGeometryTwips(l, left, top, width, height);
        return l;
    };
    auto button = [&](QWidget* parent, const QString& name, const QString& caption, int left,
                      int top, int width) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        // With autoDefault off, a focused button does not claim Enter as the default button. btnOK
        // is made the default below, and keyPressEvent() handles Enter for the window.
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 375);
        return b;
    };
    auto list = [&](QWidget* parent, const QString& name, const QStringList& entries, int left,
                    int top, int width) {
        auto* l = new QComboBox(parent);
        l->setObjectName(name);
        l->addItems(entries);
        setGeometryTwips(l, left, top, width, 315);
        return l;
    };
    auto place = [](QWidget* w, const TwipsRect& r) {
        setGeometryTwips(w, r.left, r.top, r.width, r.height);
    };

    // Tab 1: the household's content.
    fraMain = new QWidget(fraTab[1]);
    fraMain->setObjectName(u"fraMain"_s);
    place(fraMain, geometry.fraMain);
    // A child of the tab's frame, not of fraMain: chkIncludeAll_Click() sets the direct children
    // of fraMain, and this box must not be among them.
    chkIncludeAll = check(fraTab[1], u"chkIncludeAll"_s, u"Select All"_s, office ? 120 : 240,
                          office ? 3000 : 1920, 2415);

    // Tab 2: the individuals.
    Label1 = label(fraTab[2], u"Label1"_s, u"Include Individuals"_s, office ? 120 : 240, 480,
                   1320, 195);
    Label1->adjustSize();
    cmbIncludeInd = list(fraTab[2], u"cmbIncludeInd"_s,
                         {u"Don't List"_s, u"As Separate Labels or Envelopes"_s,
                          u"Inside Main Labels or Envelopes"_s},
                         office ? 1575 : 1680, office ? 405 : 480, office ? 3375 : 3255);
    // The caption takes the width of its text; in a font that needs more
    // room than the design gives it, the list begins that much later and
    // keeps its right edge.
    const int listLeft = Label1->geometry().right() + 1 + twipsToPixels(90);
    // With 15 twips to the pixel, a caption at x 16 that needs 100 pixels puts listLeft at 116 + 6
    // = 122. A list designed at x 112 and 217 wide then starts at 122 and is 207 wide, its right
    // edge unmoved.
    if (listLeft > cmbIncludeInd->x()) {
        const QRect designed = cmbIncludeInd->geometry();
        cmbIncludeInd->setGeometry(listLeft, designed.y(), designed.right() + 1 - listLeft,
                                   designed.height());
    }
    fraIndividual = new QWidget(fraTab[2]);
    fraIndividual->setObjectName(u"fraIndividual"_s);
    place(fraIndividual, geometry.fraIndividual);
    chkIncludeAllIndividual = check(fraTab[2], u"chkIncludeAllIndividual"_s,
                                    u"Select All Individual"_s, office ? 120 : 240,
                                    office ? 3480 : 2040, 2175);

    for (const ContentBox& content : contentBoxes(office)) {
        QWidget* frame = content.frame == ContentFrame::Main ? fraMain : fraIndividual;
        QCheckBox* box = check(frame, u"Checkitem(%1)"_s.arg(content.index), content.caption,
                               content.left, content.top, content.width);
        // Only the indices listed for the edition get an entry; the loops in Form_Load() and
        // btnOK_Click() test for the ones it lacks.
        Checkitem[content.index] = box;
        // Copied so that the lambda keeps its own number after the loop has moved on.
        const int index = content.index;
        connect(box, &QCheckBox::toggled, this, [this, index] { Checkitem_Click(index); });
    }

    // Tab 3: the label picture.
    lblImage = label(fraTab[3], u"lblImage"_s, u"Current Image"_s, 600, 480, 1935, 255);
    lblImage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picImage = label(fraTab[3], u"picImage"_s, {}, office ? 600 : 480, office ? 840 : 720, 1935,
                     1335);
    picImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stays hidden: it only keeps the picture that showNoImage() copies into picImage.
    picNoImage = label(fraTab[3], u"picNoImage"_s, {}, 2880, office ? 2280 : 1680, 1695, 975);
    picNoImage->setPixmap(noImagePicture());
    picNoImage->hide();
    cmdAddImage = button(fraTab[3], u"cmdAddImage"_s, u"&Add Image"_s, 2880, 840, 1335);
    cmdRemoveImage = button(fraTab[3], u"cmdRemoveImage"_s, u"&Remove Image"_s, 2880, 1320, 1335);
    lblImageName = label(fraTab[3], u"lblImageName"_s, u"Image Name"_s, 600,
                         office ? 2280 : 2160, 3975, 255);

    // Tab 4: postal formats.
    chkUSPS = check(fraTab[4], u"chkUSPS"_s,
                    u"USPS Format (All Upper Case with no Punctuation)"_s, 360, 480, 3975);
    chkUKFormat = check(fraTab[4], u"chkUKFormat"_s,
                        u"UK Format (City, State, Postal on separate lines )"_s, 360, 840, 3975);
    chkMexicoFormat = check(fraTab[4], u"chkMexicoFormat"_s,
                            u"Mexico Format (Postal Code before City)"_s, 360, 1200, 3975);

    // Tab 5: envelopes.
    CheckDisplayReturn = check(fraTab[5], u"CheckDisplayReturn"_s, u"Display &Return Address"_s,
                               240, office ? 360 : 720, 2055);
    CheckDisplayStamp = check(fraTab[5], u"CheckDisplayStamp"_s, u"Display &Stamp Placeholder"_s,
                              240, office ? 720 : 1080, 2295);
    CommandRetAddr = button(fraTab[5], u"CommandRetAddr"_s, u"Set Return Address..."_s, 2760,
                            office ? 300 : 660, 1815);

    // Tab 6: what the label selection window ticks when it opens.
    Label3 = label(fraTab[6], u"Label3"_s, u"Default Settings"_s, office ? 2040 : 2160,
                   office ? 480 : 360, 2535, 255);
    lblLabelEnvDisplay = label(fraTab[6], u"lblLabelEnvDisplay"_s, u"Address Types Selected"_s,
                               office ? 120 : 240, office ? 885 : 840, 1755, 315);
    cmbAddressTypesSelections = list(fraTab[6], u"cmbAddressTypesSelections"_s,
                                     {u"All Address Types"_s, u"Address Listings Types"_s,
                                      u"None"_s},
                                     office ? 2040 : 2175, office ? 840 : 795, 2535);
    Label2 = label(fraTab[6], u"Label2"_s, u"Addresses Selected"_s, office ? 120 : 240, 1320,
                   1755, 315);
    cmbAddressSelections = list(fraTab[6], u"cmbAddressSelections"_s,
                                {u"All Addresses"_s, u"None"_s}, office ? 2040 : 2160, 1320, 2535);

    // The check boxes and the captions beside the lists take the width their
    // text needs in the font in use, as far as the room beside them allows;
    // the boxes of a column stay in line.
    QMap<std::pair<QWidget*, int>, QList<QWidget*>> columns;
    // Boxes with the same parent and the same left edge form one column and are widened together.
    // The three postal formats, all at 360 on the fourth tab, make one such group.
    for (QCheckBox* box : central->findChildren<QCheckBox*>())
        columns[{box->parentWidget(), box->x()}].append(box);
    for (const QList<QWidget*>& column : std::as_const(columns))
        widenToCaptions(column);
    for (QLabel* caption : {Label2, Label3, lblLabelEnvDisplay})
        widenToCaption(caption);

    btnOK = button(central, u"btnOK"_s, u"&OK"_s, geometry.buttonLefts[0], geometry.buttonTop, 855);
    btnOK->setDefault(true);
    btnCancel = button(central, u"btnCancel"_s, u"&Cancel"_s, geometry.buttonLefts[1],
                       geometry.buttonTop, 855);
    cmdHelp = button(central, u"cmdHelp"_s, u"&Help"_s, geometry.buttonLefts[2],
                     geometry.buttonTop, 855);

    connect(TabStrip1, &QTabWidget::currentChanged, this, [this] { TabStrip1_Click(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    // toggled, unlike clicked, is also sent when setChecked() changes a box. The Select All boxes
    // and the UK and Mexico pair rely on this to run the handlers of the boxes they change.
    connect(chkIncludeAll, &QCheckBox::toggled, this, [this] { chkIncludeAll_Click(); });
    connect(chkIncludeAllIndividual, &QCheckBox::toggled, this,
            [this] { chkIncludeAllIndividual_Click(); });
    connect(chkUSPS, &QCheckBox::toggled, this, [this] { chkUSPS_Click(); });
    connect(chkUKFormat, &QCheckBox::toggled, this, [this] { chkUKFormat_Click(); });
    connect(chkMexicoFormat, &QCheckBox::toggled, this, [this] { chkMexicoFormat_Click(); });
    // A choice in the list counts as a change even when it picks the entry
    // it had.
    connect(cmbIncludeInd, &QComboBox::currentIndexChanged, this, [this] { cmbIncludeInd_Click(); });
    // Choosing a different entry sends both signals, so the handler runs twice; it must therefore
    // stay harmless to repeat, as it is while it only sets states.
    connect(cmbIncludeInd, &QComboBox::activated, this, [this] { cmbIncludeInd_Click(); });
    connect(cmdAddImage, &QPushButton::clicked, this, [this] { cmdAddImage_Click(); });
    connect(cmdRemoveImage, &QPushButton::clicked, this, [this] { cmdRemoveImage_Click(); });
    connect(CommandRetAddr, &QPushButton::clicked, this, [this] { CommandRetAddr_Click(); });

    setFixedSize(twipsToPixels(geometry.window.width()), twipsToPixels(geometry.window.height()));
}

void frmPrefLabelEnv::keyPressEvent(QKeyEvent* event)
{
    // Both keys end here and are not passed on to Form. The click may unload the dialog, so
    // nothing but the return follows it.
    if (event->key() == Qt::Key_Escape) {
        btnCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

// A control whose option is not stored gets the second argument of GetNOption(). Setting a control
// runs its handler, so the enabled state of the individual boxes and the choice between the UK and
// Mexico formats come out of the handlers, not out of separate code here.
void frmPrefLabelEnv::Form_Load()
{
    runProcedure(u"Form_Load", mModule, [&](Steps& step) {
        // The image database stays open while loading looks up the image.
        dao::Database images;
        step(10, [&] { images = openImagesDatabase(); });
        step(30, [&] {
            for (int tab = 1; tab <= 6; ++tab)
                fraTab[tab]->setVisible(tab == 1);
            TabStrip1->setCurrentIndex(0);
        });
        step(50, [&] {
            // Unset (-1) and any negative value mean "Don't List".
            const int mode = storedIndex(GetNOption(93, -1));
            // addItems() has already selected entry 0, so a stored 0 would send no change signal.
            // Going through -1 makes the next call a change for every mode, and
            // cmbIncludeInd_Click() then enables or disables the individual boxes to match.
            cmbIncludeInd->setCurrentIndex(-1);
            selectStored(cmbIncludeInd, mode < 0 ? 0 : mode);
        });
        // A box's option number is 300 plus its index, here as in btnOK_Click(). contentTicked()
        // turns the stored value, or -1 when unset, into the tick.
        for (int index = kFirstContentIndex; index <= kLastContentIndex; ++index) {
            const auto box = Checkitem.find(index);
            if (box == Checkitem.end())
                continue;
            step(60, [&] { box->second->setChecked(contentTicked(index, GetNOption(300 + index, -1))); });
        }
        step(70, [&] {
            // This option has the box's own index as its number, without the 300. The box is taken
            // without a test, so contentBoxes() must list kAddressTypesIndex for both editions.
            Checkitem[kAddressTypesIndex]->setChecked(GetNOption(kAddressTypesIndex, -1) == 1);
        });
        step(80, [&] {
            // Any value but 1, the unset -1 included, leaves these boxes clear and raises no
            // error.
            CheckDisplayReturn->setChecked(GetNOption(6, -1) == 1);
            CheckDisplayStamp->setChecked(GetNOption(7, -1) == 1);
        });
        // When unset, the types open on "All Address Types" (0) and the addresses on "None" (1).
        step(90, [&] { selectStored(cmbAddressTypesSelections, GetNOption(516, 0)); });
        step(92, [&] { selectStored(cmbAddressSelections, GetNOption(526, 1)); });
        // Mexico comes last: both stored as 1 open with Mexico alone.
        step(100, [&] { checkStored(chkUSPS, GetNOption(518, 0)); });
        step(102, [&] { checkStored(chkUKFormat, GetNOption(522, 0)); });
        step(104, [&] { checkStored(chkMexicoFormat, GetNOption(523, 0)); });
        step(110, [&] {
            // Options 500 to 504 caption boxes 83 to 87, and 510 to 514 caption boxes 88 to 92: k
            // = 3 takes 502 for box 85 and 512 for box 90. An empty text leaves the caption from
            // contentBoxes(), and a box the edition lacks is skipped.
            for (int k = 1; k <= 5; ++k) {
                const QString household = GetSOption(499 + k);
                if (!household.isEmpty() && Checkitem.contains(82 + k))
                    Checkitem[82 + k]->setText(typedCaption(household));
            }
            for (int k = 1; k <= 5; ++k) {
                const QString individual = GetSOption(509 + k);
                if (!individual.isEmpty() && Checkitem.contains(87 + k))
                    Checkitem[87 + k]->setText(typedCaption(individual));
            }
        });
        int32_t image = 0;
        step(120, [&] { image = CLng(GetNOption(800, 0)); });
        step(130, [&] {
            if (image == 0) {
                showNoImage();
            } else if (!showImage(images, image)) {
                // The image is gone from the library or cannot be read: the
                // labels carry none from now on.
                showNoImage();
                // Written at once, whichever button closes the dialog, so the next opening does
                // not look for the missing picture again.
                SetNOption(800, 0);
            }
        });
        step(140, [&] { images.close(); });
        // Must stay last: the setChecked() and setCurrentIndex() calls above have run handlers
        // that set these flags. Left set, they would make OK rebuild the labels although the user
        // changed nothing.
        IndividualsChanged = false;
        ContentChanged = false;
    });
}

// Changes only what the tab shows; callers that drop the image for good write option 800
// themselves. With nothing to remove, Remove is disabled and the other button offers to add
// instead of change.
void frmPrefLabelEnv::showNoImage()
{
    picImage->setPixmap(picNoImage->pixmap());
    lblImageName->setText(QString());
    cmdRemoveImage->setEnabled(false);
    cmdAddImage->setText(u"&Add Image"_s);
}

// Needs images to be open. The checks for the record and for a readable picture both come before
// the first widget is touched, so on false the tab still shows what it showed before.
bool frmPrefLabelEnv::showImage(dao::Database& images, int32_t imageNumber)
{
    QString name;
    {
        dao::Recordset row = images.openRecordset(
            u"select imagename from image where imagenumber = ?"_s, dao::RecordsetType::Dynaset,
            {imageNumber});
        if (row.eof())
            return false;
        // A record without a name is no failure: the picture is shown with an empty name below it.
        const dao::Value value = row.field(u"imagename"_s);
        name = value.isNull() ? QString() : value.toString();
    }
    const QImage picture = fittedPreview(imageNumber, picImage->contentsRect().size());
    if (picture.isNull())
        return false;
    picImage->setPixmap(QPixmap::fromImage(picture));
    lblImageName->setText(name);
    cmdRemoveImage->setEnabled(true);
    cmdAddImage->setText(u"&Change Image"_s);
    return true;
}

void frmPrefLabelEnv::TabStrip1_Click()
{
    runProcedure(u"TabStrip1_Click", mModule, [&](Steps& step) {
        step(10, [&] {
            // With no current page currentIndex() is -1 and selected is 0: the six frames are
            // hidden, and the range test below keeps fraTab[0] from being used.
            const int selected = TabStrip1->currentIndex() + 1;
            for (int tab = 1; tab <= 6; ++tab)
                fraTab[tab]->setVisible(tab == selected);
            if (selected >= 1 && selected <= 6)
                fraTab[selected]->raise();
        });
    });
}

// Writes no option, so the ticks and list choices made since loading are dropped with the dialog.
void frmPrefLabelEnv::btnCancel_Click()
{
    runProcedure(u"btnCancel_Click", mModule, [&](Steps& step) {
        step(10, [&] { PrefsResult = u"Cancel"_s; });
        step(20, [&] { Forms::unload(this); });
    });
}

void frmPrefLabelEnv::btnOK_Click()
{
    // DoEvents() and the refresh below run other code, which may delete the dialog; self is then
    // null and the last step unloads nothing.
    QPointer<frmPrefLabelEnv> self(this);
    runProcedure(u"btnOK_Click", mModule, [&](Steps& step) {
        // The options are all written before any refresh, because the label texts are built under
        // the stored options and would otherwise follow the old ones.
        step(10, [&] { SetNOption(93, cmbIncludeInd->currentIndex()); });
        step(20, [&] { PrefsResult = u"OK"_s; });
        // An index the edition's dialog lacks keeps its stored value.
        for (int index = kFirstContentIndex; index <= kLastContentIndex; ++index) {
            const auto box = Checkitem.find(index);
            if (box != Checkitem.end())
                step(30, [&] { SetNOption(300 + index, checkValue(box->second)); });
        }
        step(40, [&] { SetNOption(kAddressTypesIndex, checkValue(Checkitem[kAddressTypesIndex])); });
        step(41, [&] { SetNOption(6, checkValue(CheckDisplayReturn)); });
        step(42, [&] { SetNOption(7, checkValue(CheckDisplayStamp)); });
        step(43, [&] { SetNOption(516, cmbAddressTypesSelections->currentIndex()); });
        step(44, [&] { SetNOption(526, cmbAddressSelections->currentIndex()); });
        step(45, [&] { SetNOption(518, checkValue(chkUSPS)); });
        step(46, [&] { SetNOption(522, checkValue(chkUKFormat)); });
        step(47, [&] { SetNOption(523, checkValue(chkMexicoFormat)); });
        step(50, [&] { mainwindow::setBusyPointer(true); });
        // What lay under the dialog repaints before the refresh begins.
        step(60, [&] {
            hide();
            DoEvents();
        });
        // A change in how individuals are listed calls for a refilled address list as well as new
        // labels; a change of content only needs the rebuild below. With both flags set the refill
        // goes first, so the rebuild works on the new list.
        if (IndividualsChanged)
            step(70, [&] { frmLabels::instance()->RefreshDisplay(); });
        if (ContentChanged) {
            step(80, [&] {
                // instance() loads the selection window when it is not loaded yet. After the
                // rebuild the first address becomes the current one, which an empty list does not
                // have.
                frmLabels* labels = frmLabels::instance();
                labels->lstSelections_Click();
                if (labels->lstSelections->count() > 0)
                    labels->lstSelections->setCurrent(0);
            });
        }
        step(90, [&] { mainwindow::setBusyPointer(false); });
        step(100, [&] {
            if (self)
                Forms::unload(self);
        });
    });
}

void frmPrefLabelEnv::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", mModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2522"_s); });
    });
}

// The index is not used: a box that changes, by hand or through a Select All box, asks for the
// same rebuild on OK.
void frmPrefLabelEnv::Checkitem_Click(int index)
{
    (void)index;
    ContentChanged = true;
}

void frmPrefLabelEnv::chkIncludeAll_Click()
{
    runProcedure(u"chkIncludeAll_Click", mModule, [&](Steps& step) {
        step(10, [&] {
            // Works one way only: clearing a single box later leaves Select All ticked. Boxes
            // already in the wanted state send no signal, so if none changes, ContentChanged stays
            // as it was.
            const bool tick = chkIncludeAll->isChecked();
            for (QCheckBox* box : fraMain->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
                box->setChecked(tick);
        });
    });
}

void frmPrefLabelEnv::chkIncludeAllIndividual_Click()
{
    runProcedure(u"chkIncludeAllIndividual_Click", mModule, [&](Steps& step) {
        step(10, [&] {
            // chkIncludeAllIndividual stands outside fraIndividual, so the search does not find it
            // and cmbIncludeInd_Click() has to enable and disable it separately.
            const bool tick = chkIncludeAllIndividual->isChecked();
            for (QCheckBox* box :
                 fraIndividual->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
                box->setChecked(tick);
        });
    });
}

void frmPrefLabelEnv::chkUSPS_Click()
{
    // USPS excludes neither of the other two formats, so it can be ticked together with UK or
    // Mexico.
    ContentChanged = true;
}

void frmPrefLabelEnv::chkUKFormat_Click()
{
    runProcedure(u"chkUKFormat_Click", mModule, [&](Steps& step) {
        step(10, [&] { ContentChanged = true; });
        step(20, [&] {
            // Clearing Mexico runs chkMexicoFormat_Click(), which finds its own box clear and
            // leaves this one alone, so the two handlers do not call each other in circles.
            if (chkUKFormat->isChecked())
                chkMexicoFormat->setChecked(false);
        });
    });
}

void frmPrefLabelEnv::chkMexicoFormat_Click()
{
    runProcedure(u"chkMexicoFormat_Click", mModule, [&](Steps& step) {
        step(10, [&] { ContentChanged = true; });
        step(20, [&] {
            // Only a tick clears the other box; clearing this one does not bring UK back, so both
            // may be clear.
            if (chkMexicoFormat->isChecked())
                chkUKFormat->setChecked(false);
        });
    });
}

void frmPrefLabelEnv::cmbIncludeInd_Click()
{
    // -1 is the passing state that Form_Load() sets before the stored entry, not a choice.
    if (cmbIncludeInd->currentIndex() < 0)
        return;
    runProcedure(u"cmbIncludeInd_Click", mModule, [&](Steps& step) {
        step(10, [&] {
            // Disabled boxes keep their ticks, and OK still stores them.
            const bool listed = cmbIncludeInd->currentIndex() != 0;
            EnableContainer(this, u"fraIndividual"_s, listed);
            fraIndividual->setEnabled(listed);
            chkIncludeAllIndividual->setEnabled(listed);
        });
        step(20, [&] { IndividualsChanged = true; });
    });
}

// Lets the user pick a picture in the image library, run modally as a chooser that answers through
// its Tag. A Tag of "12" gives image 12; an empty Tag, or one that reads as 0, leaves the current
// picture and its option alone.
void frmPrefLabelEnv::cmdAddImage_Click()
{
    runProcedure(u"cmdAddImage_Click", mModule, [&](Steps& step) {
        dao::Database images;
        step(10, [&] { images = openImagesDatabase(); });
        // The chooser can be deleted while it is shown, so the pointer is tested again after
        // showModal() and before the unload.
        QPointer<frmImageLibrary> library;
        step(20, [&] {
            library = Forms::create<frmImageLibrary>();
            library->prepareChooser();
            library->lblTitle->setText(u"Choose Image"_s);
        });
        if (!library)
            return;
        step(30, [&] { library->showModal(); });
        // Closed by its close box the chooser is gone and gives no answer.
        const QString answer = library && library->isFormLoaded() ? library->Tag : QString();
        const int32_t image = answer.isEmpty() ? 0 : CLng(Val(answer));
        if (image != 0) {
            bool shown = false;
            step(40, [&] { shown = showImage(images, image); });
            step(50, [&] {
                // A picture the library cannot give leaves the labels without one.
                if (!shown)
                    showNoImage();
                // Stores 0 when the picture could not be shown, so the option and the tab agree.
                // Neither change flag is set, so a new image alone makes OK rebuild no label
                // texts.
                SetNOption(800, shown ? image : 0);
            });
        }
        // A chooser that has answered may still be loaded, and it is unloaded whether or not an
        // image was picked.
        step(60, [&] {
            if (library)
                Forms::unload(library);
        });
    });
}

void frmPrefLabelEnv::cmdRemoveImage_Click()
{
    runProcedure(u"cmdRemoveImage_Click", mModule, [&](Steps& step) {
        // Starts as No, so the image is removed only on an explicit Yes.
        int answer = vbNo;
        step(10, [&] {
            answer = MsgBox(u"Are you sure you want to remove the image from your labels?"_s,
                            vbYesNo, u"Confirm Image Removal"_s);
        });
        if (answer != vbYes)
            return;
        step(20, [&] { showNoImage(); });
        step(30, [&] { SetNOption(800, 0); });
    });
}

void frmPrefLabelEnv::CommandRetAddr_Click()
{
    runProcedure(u"CommandRetAddr_Click", mModule, [&](Steps& step) {
        step(10, [&] { showReturnAddress(); });
    });
}

void showLabelPreferences()
{
    const bool office = IsThisOfficeEdition();
    // Loading runs Form_Load(), after which the dialog may be gone or not loaded, so both are
    // tested before it is shown. Nothing here deletes it: OK and Cancel hand it to
    // Forms::unload().
    QPointer<frmPrefLabelEnv> dialog = new frmPrefLabelEnv(office);
    Forms::load(dialog);
    if (dialog && dialog->isFormLoaded())
        dialog->showModal();
}

} // namespace pendrel
