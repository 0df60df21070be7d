/*
 * Runs the print preview window: it fills a label control with the pieces of the current label
 * run, lets the user page, zoom and change layout or stock, and prints the result. Loading the
 * form sets up stock, offsets and fonts; LoadEnvix then clears, refills and shows the control, and
 * may be called again on a window that is already open. Layouts are read and written under the
 * control's current piece name. Other windows reach the preview through the link that
 * installLabelPreview sets. Long changes switch the control's drawing off, and small guard objects
 * switch it back on however the procedure ends.
 */
#include "labels/preview/frmenvix.h"

#include "foundation/common/isloaded.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/fonts/fonts.h"
#include "foundation/fonts/fonttools.h"
#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "foundation/windows/centerchild.h"
#include "foundation/windows/mainwindowservices.h"
#include "labelctl/include/vulabel.h"
#include "labels/labelcontrol/labellibrary.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preview/frmprint.h"
#include "labels/preview/frmselectprinter.h"
#include "labels/preview/piecelayout.h"
#include "labels/preview/previewlogic.h"
#include "labels/stock/stockcategory.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/dao/transactionguard.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "platform/printer/goneprinter.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QComboBox>

#include <algorithm>
#include <optional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmEnvix";

// Holds the replaceable maker of the label control. While it is empty, the constructor uses
// createLabelControl instead.
frmEnvix::ControlFactory& controlFactory()
{
    static frmEnvix::ControlFactory factory;
    return factory;
}

// The control, or error 91 when the label library could not make it.
vulbl::vuLabelControl& control(vulbl::vuLabelControl* label)
{
    if (!label)
        raiseError(91);
    return *label;
}

// Runs a step whose failure is passed over without a report.
template <class Statement>
void quietly(Statement&& statement)
{
    try {
        statement();
    } catch (const ProgramEnd&) {
        // The end of the program travels as an exception too and must get through; swallowing it
        // here would keep the program running.
        throw;
    } catch (...) {
    }
}

// The window that the preview goes back to (activity "L" the label selection,
// else the date report) gets the main window's menus, toolbar buttons and
// font boxes as they were when that window opened, not as the preview left
// them: the label selection the address book's, with the font boxes empty and
// off, the report its own, with its own font. The windows stay as they are:
// the label selection opened without the address book behind it. The
// preview's unload left UpdatingControls set, which would keep the font boxes
// from acting from now on.
void giveTheMainWindowBack(const QString& activity)
{
    const bool labels = activity == u"L";
    // Only the report loads a font of its own here. This runs before the menus are set and while
    // UpdatingControls is still set from the unload.
    if (!labels)
        LoadFont(fontSlotForActivity(activity), PictureFont);
    mainwindow::setMenuState(labels ? u"Select"_s : u"Report"_s);
    UpdatingControls = false;
}

// The preview as the label selection window and the preference dialogs reach
// it.
class PreviewLink : public LabelPreviewLink
{
public:
    // Loading, zooming and filling go through instance() and so create the window when there is
    // none. The other calls use loadedInstance(), so that asking about the preview or refreshing
    // it never opens one.
    void loadPreview() override { frmEnvix::instance(); }
    void setZoom(int16_t percent) override
    {
        // The window can exist without its control, when the library could not make one; the zoom
        // is then dropped without an error.
        if (frmEnvix* preview = frmEnvix::instance(); preview->vuLabel1)
            preview->vuLabel1->setZoom(percent);
    }
    void LoadEnvix() override { frmEnvix::instance()->LoadEnvix(); }
    bool previewVisible() const override
    {
        const frmEnvix* preview = frmEnvix::loadedInstance();
        return preview && preview->isVisible();
    }
    void RefreshVULabel() override
    {
        if (frmEnvix* preview = frmEnvix::loadedInstance())
            preview->RefreshVULabel();
    }
    void dropDeletedLabelImage() override
    {
        if (frmEnvix* preview = frmEnvix::loadedInstance())
            preview->dropDeletedLabelImage();
    }
    bool leavePreview() override
    {
        // False tells the caller that no preview was loaded and nothing was done. Otherwise the
        // preview closes just as its Close button would close it.
        frmEnvix* preview = frmEnvix::loadedInstance();
        if (!preview)
            return false;
        preview->CommandSelect_Click();
        return true;
    }
};

} // namespace

void installLabelPreview()
{
    // Static, because the link is handed over by address and must outlive this call.
    static PreviewLink link;
    setLabelPreviewLink(&link);
}

// Only the constructor reads the factory, so it has to be set before the preview is first created;
// a window that already exists keeps its control.
void frmEnvix::setControlFactory(ControlFactory factory)
{
    controlFactory() = std::move(factory);
}

frmEnvix* frmEnvix::instance()
{
    return Forms::findOrCreate<frmEnvix>(u"frmEnvix"_s);
}

// Gives null when the preview is not loaded, so callers must test the result.
frmEnvix* frmEnvix::loadedInstance()
{
    return qobject_cast<frmEnvix*>(Forms::find(u"frmEnvix"_s));
}

// Builds the toolbar, the hidden controls and the label control at fixed places in twips, and
// connects the clicks last, so that nothing done while building runs a handler. fitToolbar then
// corrects the places for the real font widths.
frmEnvix::frmEnvix() : Form(u"frmEnvix"_s)
{
    setWindowTitle(u"  "_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(u"Times New Roman"_s, 12));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    QFont buttonFont(u"Verdana"_s);
    buttonFont.setPointSizeF(8.25);
    auto button = [&](const QString& name, const QString& caption, const QString& tip, int left,
                      int top, int width, int height = 495) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setFont(buttonFont);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, height);
        return b;
    };
    CommandFirstPage = button(u"CommandFirstPage"_s, u"|<"_s, u"1st Page"_s, 0, 30, 495);
    CommandPreviousPage = button(u"CommandPreviousPage"_s, u"<"_s, u"Previous Page"_s, 510, 30, 495);
    // The sample text matters: the fitToolbar call at the end of the constructor measures it, and
    // since the page display never narrows, room for two-digit page numbers is there from the
    // start.
    LabelPagenofn = new QLabel(u"Page 21 of 21"_s, central);
    LabelPagenofn->setObjectName(u"LabelPagenofn"_s);
    LabelPagenofn->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    LabelPagenofn->setWordWrap(true);
    LabelPagenofn->setFont(buttonFont);
    setGeometryTwips(LabelPagenofn, 1050, 60, 795, 375);
    LabelPictureNote = new QLabel(central);
    LabelPictureNote->setObjectName(u"LabelPictureNote"_s);
    LabelPictureNote->setWordWrap(true);
    LabelPictureNote->setFont(buttonFont);
    LabelPictureNote->hide();
    CommandNextPage = button(u"CommandNextPage"_s, u">"_s, u"Next Page"_s, 1920, 30, 495);
    CommandLastPage = button(u"CommandLastPage"_s, u">|"_s, u"Last Page"_s, 2430, 30, 495);
    CommandZoomIn = button(u"CommandZoomIn"_s, u"Zoom In +"_s, u"Zoom In"_s, 3090, 30, 735);
    CommandZoomOut = button(u"CommandZoomOut"_s, u"Zoom Out -"_s, u"Zoom Out"_s, 3840, 30, 735);
    CommandRetAddr = button(u"CommandRetAddr"_s, u"Return Address"_s, {}, 4680, 30, 855);
    CommandLayout = button(u"CommandLayout"_s, u"Layout"_s, {}, 6600, 30, 825);
    CommandPiece = button(u"CommandPiece"_s, u"Piece Selection"_s, {}, 7560, 30, 975);
    CommandPrefs = button(u"CommandPrefs"_s, u"&Preferences"_s, {}, 8640, 30, 1335);
    CommandSelect = button(u"CommandSelect"_s, u"Close"_s, {}, 10080, 30, 735);
    for (QPushButton* wide : {CommandRetAddr, CommandPiece, CommandPrefs})
        wide->setStyleSheet(u"padding: 0px"_s);
    CommandClose = button(u"CommandClose"_s, u"&Close"_s, {}, 9720, 2880, 735);
    // Never shown by this code, but its right edge, 9720 + 735 twips, still sets a lower bound for
    // the window width in fitToolbar.
    CommandClose->hide();

    QFont smallFont(u"Lucida Sans Unicode"_s);
    smallFont.setPointSizeF(8.25);
    cmbPageTop = new QComboBox(central);
    cmbPageTop->setObjectName(u"cmbPageTop"_s);
    cmbPageTop->setFont(QFont(u"Times New Roman"_s, 8));
    setGeometryTwips(cmbPageTop, 5730, 4865, 1710, 330);
    cmbPageTop->hide();
    cmdSelect = button(u"cmdSelect"_s, u"Piece"_s, u"Select Mail Piece"_s, 7560, 4825, 735, 390);
    cmdSelect->setFont(smallFont);
    cmdSelect->hide();
    cmdClose = button(u"cmdClose"_s, u"Close"_s, {}, 8400, 4825, 735, 390);
    cmdClose->setFont(smallFont);
    cmdClose->hide();

    // Either way the result may be null. The window is built all the same, and control() raises
    // error 91 at the first step that needs the label.
    if (controlFactory())
        vuLabel1 = controlFactory()(central);
    else
        vuLabel1 = createLabelControl(central);
    if (vuLabel1) {
        vuLabel1->setObjectName(u"vuLabel1"_s);
        // The state the window holds for its control before the load sets
        // the stock and the items up.
        vuLabel1->InitProperties();
        for (int n = 1; n <= 3; ++n) {
            const vulbl::ItemRef item = vuLabel1->ItemProperties(n);
            item->Font()->setName(u"Arial"_s);
            item->Font()->setSize(14.25);
            item->setTextControl(u"<<Item%1>>"_s.arg(n));
        }
        setGeometryTwips(vuLabel1, 120, 840, 9255, 3855);
    }

    connect(CommandFirstPage, &QPushButton::clicked, this, [this] { CommandFirstPage_Click(); });
    connect(CommandPreviousPage, &QPushButton::clicked, this,
            [this] { CommandPreviousPage_Click(); });
    connect(CommandNextPage, &QPushButton::clicked, this, [this] { CommandNextPage_Click(); });
    connect(CommandLastPage, &QPushButton::clicked, this, [this] { CommandLastPage_Click(); });
    connect(CommandZoomIn, &QPushButton::clicked, this, [this] { CommandZoomIn_Click(); });
    connect(CommandZoomOut, &QPushButton::clicked, this, [this] { CommandZoomOut_Click(); });
    connect(CommandRetAddr, &QPushButton::clicked, this, [this] { CommandRetAddr_Click(); });
    connect(CommandLayout, &QPushButton::clicked, this, [this] { CommandLayout_Click(); });
    connect(CommandPiece, &QPushButton::clicked, this, [this] { CommandPiece_Click(); });
    connect(CommandPrefs, &QPushButton::clicked, this, [this] { CommandPrefs_Click(); });
    connect(CommandSelect, &QPushButton::clicked, this, [this] { CommandSelect_Click(); });
    // Connected to the index change and not to a click, so setting the index from code also runs
    // the handler. Form_Load relies on this.
    connect(cmbPageTop, &QComboBox::currentIndexChanged, this, [this] { cmbPageTop_Click(); });

    resize(twipsToPixels(12540), twipsToPixels(11010));
    fitToolbar();
}

// The captions along the top are drawn in a face wider than the one the
// buttons were drawn for: each button and the page display take the width
// their caption needs on one line, and what stands right of them moves
// along as far as it must, a gap of at most 105 twips kept before it. The
// page display never narrows again, so that paging does not make the
// buttons jump.
void frmEnvix::fitToolbar()
{
    // The row lists the designed places, left to right, and the loop depends on that order.
    // Positions are worked out afresh from these numbers on each call, so repeated calls do not
    // push the buttons further and further along.
    struct Spot
    {
        QWidget* control;
        int left;
        int width;
    };
    const Spot row[] = {
        {CommandFirstPage, 0, 495},   {CommandPreviousPage, 510, 495},
        {LabelPagenofn, 1050, 795},   {CommandNextPage, 1920, 495},
        {CommandLastPage, 2430, 495}, {CommandZoomIn, 3090, 735},
        {CommandZoomOut, 3840, 735},  {CommandRetAddr, 4680, 855},
        {CommandLayout, 6600, 825},   {CommandPiece, 7560, 975},
        {CommandPrefs, 8640, 1335},   {CommandSelect, 10080, 735},
    };
    int right = 0;  // of the control before, pixels
    int designedRight = 0;
    for (const Spot& spot : row) {
        QWidget* control = spot.control;
        const int designed = twipsToPixels(spot.width);
        // The designed gap is kept when it is small and cut to 105 twips when it is large. Between
        // the first two buttons it is 510 - 495 = 15; between Return Address and Layout it would
        // be 6600 - 5535 = 1065 and becomes 105.
        const int gap = std::min(twipsToPixels(spot.left) - designedRight, twipsToPixels(105));
        // A control never moves left of its designed place. It moves right only when the one
        // before it has grown into the gap.
        const int left = std::max(twipsToPixels(spot.left), right + gap);
        designedRight = twipsToPixels(spot.left + spot.width);
        int need = designed;
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect inside =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const int caption =
                button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
            // The button's width less the width of its contents is what the style takes for
            // borders and padding. Adding that to the caption's width gives the button width at
            // which the caption fits.
            need = std::max(need, caption + button->width() - inside.width());
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            // Counting the present width is what keeps the label from shrinking: going from page
            // 10 to page 9 leaves it, and all that stands to its right, in place.
            need = std::max({need, label->width(),
                             label->fontMetrics().horizontalAdvance(label->text())
                                 + 2 * label->margin() + 2 * label->frameWidth()});
        }
        control->setGeometry(left, control->y(), need, control->height());
        right = left + need;
    }
    // Never narrower than the right edge of the hidden Close button, nor
    // than the row of buttons.
    setMinimumSize(std::max(twipsToPixels(9720 + 735), CommandSelect->geometry().right() + 1),
                   twipsToPixels(3000));
}

frmEnvix::~frmEnvix() = default;

// Sets the pointer in two places, the main window and this one, so the two calls must be paired.
// Procedures that turn it on also turn it off from a guard's destructor.
void frmEnvix::setBusy(bool busy)
{
    mainwindow::setBusyPointer(busy);
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Prepares the window but does not show it and adds no pieces; LoadEnvix does both. The label mode
// of the current run decides the title and the stock, so the run must be set before the window is
// created.
void frmEnvix::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { message(u"In Envix Load"_s); });
        step(20, [&] {
            CurrentActivity = u"M"_s;
            mainwindow::SetMenuOptions(u"Report"_s);
        });
        step(30, [&] { hide(); });
        const QString mode = labelRun().LabelMode;
        step(40, [&] { setWindowTitle(mode + u" Print Preview"_s); });
        step(50, [&] {
            message(u"First call to vulabel1 - Piecename"_s);
            // The first use of the label control: if it could not be made, error 91 arises here.
            control(vuLabel1).setZoom(100);
        });
        step(60, [&] {
            CommandPiece->setText(chooseStockAtLoad(control(vuLabel1), mode));
            // The stock chosen at load changes the caption of the piece button, so the row has to
            // be measured again.
            fitToolbar();
        });
        step(70, [&] { CommandRetAddr->setVisible(ShowReturn(control(vuLabel1).PieceName())); });
        step(80, [&] {
            // Filling an empty combo box selects its first entry by itself. With the signals
            // blocked, that does not send a printer offset to the control.
            const QSignalBlocker quiet(cmbPageTop);
            cmbPageTop->clear();
            for (const PrintOffset& entry : printOffsetEntries())
                cmbPageTop->addItem(entry.text, entry.steps);
        });
        step(85, [&] {
            // Going through -1 makes sure that choosing entry 10 counts as a change and so runs
            // cmbPageTop_Click, which passes the offset to the control. The handler ignores the -1
            // on the way.
            cmbPageTop->setCurrentIndex(-1);
            cmbPageTop->setCurrentIndex(10);
        });
        step(90, [&] {
            // The flag stands while the font boxes are filled from code, so that the filling is
            // not taken for a choice by the user. It is cleared right after the step.
            UpdatingControls = true;
            LoadFont(2, PictureFont);
            SetCmbFonts();
        });
        UpdatingControls = false;
        step(100, [&] { mainwindow::setMenuItemVisible(u"mnuResetLayout"_s, true); });
    });
}

void frmEnvix::cmbPageTop_Click()
{
    runProcedure(u"cmbPageTop_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            if (cmbPageTop->currentIndex() < 0)
                return;
            // Each entry carries its offset as a whole number of steps of 0.05: an entry of 4
            // steps sets the top to 0.2. Index -1, which means no entry is chosen, has no data and
            // is left out above.
            control(vuLabel1).setPrinterTop(float(cmbPageTop->currentData().toInt()) * 0.05f);
        });
    });
}

void frmEnvix::RefreshVULabel()
{
    runProcedure(u"RefreshVULabel", kModule, [&](Steps& step) {
        // A set-up left early still leaves the control drawing.
        struct Redraw
        {
            vulbl::vuLabelControl* label;
            ~Redraw()
            {
                // After a complete run the last step has already switched drawing on, and the
                // guard then does nothing.
                if (label && !label->refreshOn())
                    label->setRefreshOn(true);
            }
        } redraw{vuLabel1};
        // Drawing stays off while the items are set up and coloured, so that half-finished states
        // are not painted.
        step(10, [&] { control(vuLabel1).setRefreshOn(false); });
        bool showReturn = false;
        step(20, [&] { showReturn = setUpItems(control(vuLabel1), labelRun().LabelMode); });
        step(30, [&] { CommandRetAddr->setVisible(showReturn); });
        // Waiting events are handled here, in the middle of the set-up, so other handlers can run
        // while the control's drawing is still off.
        step(40, [&] { DoEvents(); });
        step(50, [&] { applyItemColours(control(vuLabel1)); });
        step(60, [&] { control(vuLabel1).setRefreshOn(true); });
    });
}

// Refills the preview from the label run and shows it. The order is: old data out, items set up,
// control hidden and frozen, layout and pieces in, image placed, drawing on again, window shown.
// It also serves to refresh a preview that is already open.
void frmEnvix::LoadEnvix()
{
    const WindowLoad loading(this);
    runProcedure(u"LoadEnvix", kModule, [&](Steps& step) {
        const LabelRun& run = labelRun();
        step(20, [&] {
            mainwindow::setToolbarEnabled(false);
            message(u"In LoadEnvix"_s);
        });
        // A fill left early gives the toolbar, the pointers and the control
        // back as they are after a whole one.
        struct Restore
        {
            frmEnvix* window;
            ~Restore()
            {
                if (vulbl::vuLabelControl* label = window->vuLabel1) {
                    // Undoes the settings made further down, whether or not they were reached. It
                    // also covers the toolbar and the busy pointer, so no early way out leaves the
                    // main window disabled.
                    label->setFreezeDisplay(false);
                    if (!label->refreshOn())
                        label->setRefreshOn(true);
                    label->show();
                }
                mainwindow::setToolbarEnabled(true);
                window->setBusy(false);
            }
        } restore{this};
        // Comes before the pieces are added; otherwise a second fill would put the new run behind
        // the old one.
        step(30, [&] { control(vuLabel1).DeleteAllData(); });
        step(40, [&] {
            message(u"Calling RefreshVU"_s);
            RefreshVULabel();
        });
        step(50, [&] {
            setBusy(true);
            // Lets the wait pointer appear before the long fill begins.
            DoEvents();
        });
        step(60, [&] {
            vulbl::vuLabelControl& label = control(vuLabel1);
            // Done only after RefreshVULabel, because that procedure ends by switching drawing on
            // again and would undo the setting.
            label.setFreezeDisplay(true);
            label.hide();
            label.setRefreshOn(false);
        });
        step(70, [&] { LoadPieceLayout(control(vuLabel1).PieceName()); });
        step(80, [&] { control(vuLabel1).setAppearance(vulbl::vuShowSheet); });
        // RefreshVULabel has already coloured the items once. It is done again now that the layout
        // and the appearance have been set.
        step(90, [&] { applyItemColours(control(vuLabel1)); });
        step(100, [&] { addPieces(control(vuLabel1), run.LabelTextArray); });
        step(110, [&] {
            message(u"About to call MoveFirstPiece"_s);
            // Puts the control on the first piece, where UpdatePageDisplay then finds it.
            control(vuLabel1).MoveFirstPiece();
        });
        // The label image goes in before the control draws again, so that
        // the preview shows the run as it prints: with the image chosen now,
        // or without one when it has been taken away.
        int32_t image = 0;
        step(112, [&] { image = chosenLabelImage(); });
        // Zero or less means that no image is chosen. Clearing is needed then too, since the
        // control may still hold the picture of an earlier fill.
        if (image > 0) {
            step(114, [&] { loadLabelImage(control(vuLabel1), image); });
            step(116, [&] { placeImageBesideAddress(control(vuLabel1)); });
        } else {
            step(118, [&] { clearLabelImage(control(vuLabel1)); });
        }
        step(119, [&] { showPictureNote(); });
        step(120, [&] {
            control(vuLabel1).setRefreshOn(true);
            control(vuLabel1).show();
        });
        step(160, [&] {
            control(vuLabel1).setFreezeDisplay(false);
            message(u"About to Show Form Envix"_s);
        });
        bool wide = false;
        step(165, [&] {
            // On a main window wider than 1920 pixels a maximised preview
            // spreads the sheet too thin: it keeps that width, centred.
            const Form* main = Forms::find(u"frmMDI"_s);
            // On a main window 2560 wide the preview is set to 1920 and centred; at exactly 1920
            // it returns here, and the next step may maximise it.
            if (!main || main->width() <= 1920)
                return;
            wide = true;
            control(vuLabel1).setZoom(100);
            setWindowState(Qt::WindowNoState);
            const QWidget* client = main->centralWidget() ? main->centralWidget() : main;
            resize(1920, client->height());
            CenterChild(this, const_cast<Form*>(main));
        });
        step(170, [&] {
            // Maximises only a preview that is not yet on screen and is in its normal state. A
            // refill of an open preview therefore keeps the size the user has given it.
            if (!wide && !isVisible() && windowState() == Qt::WindowNoState)
                setWindowState(Qt::WindowMaximized);
            showPreview();
            UpdatePageDisplay();
        });
        step(180, [&] {
            mainwindow::setToolbarEnabled(true);
            setBusy(false);
        });
    });
}

void frmEnvix::showPreview()
{
    // With a main window in service the preview is shown as its child; without one it stands as an
    // ordinary window.
    if (mainWindowServices()) {
        mainwindow::setChildVisible(this, true);
    } else {
        show();
    }
}

void frmEnvix::resizeEvent(QResizeEvent* event)
{
    // Each change of size lays the control out again. showPictureNote calls Form_Resize directly,
    // because a note that comes or goes changes the layout without changing the window.
    Form::resizeEvent(event);
    Form_Resize();
}

void frmEnvix::Form_Resize()
{
    // Every failure here is passed over.
    quietly([&] {
        // Without a control there is nothing to place, and a minimised window has no useful size
        // to lay it out in.
        if (isMinimized() || !vuLabel1)
            return;
        const QWidget* client = centralWidget();
        const int buttonTop = CommandFirstPage->y();
        const int buttonHeight = CommandFirstPage->height();
        // Drawing is switched back on at the end only if it was on here. A resize during a fill
        // must not make the control draw before the fill is done.
        const bool redraw = vuLabel1->refreshOn();
        if (redraw)
            vuLabel1->setRefreshOn(false);
        // The note on the picture, when there is one, stands between the
        // buttons and the control, on as many lines as the width needs.
        const int designedTop = 2 * buttonTop + buttonHeight;
        // Without a note the control starts at twice the buttons' top plus their height: by the
        // designed values, 2 * 30 + 495 = 555 twips, which leaves the same gap above and below the
        // buttons.
        int top = designedTop;
        // isHidden and not isVisible: while the window itself is not yet shown, a note that is due
        // to appear counts as not visible but also as not hidden, and needs its space.
        if (!LabelPictureNote->isHidden()) {
            const int margin = vuLabel1->x();
            // Kept at 1 or more, so that a client area narrower than the two margins does not give
            // a negative width.
            const int width = std::max(1, client->width() - 2 * margin);
            const int height = LabelPictureNote->heightForWidth(width);
            LabelPictureNote->setGeometry(margin, top, width, height);
            top += height + buttonTop;
        }
        // The control reaches below the client area: its own bottom edge is
        // not meant to show.
        vuLabel1->setGeometry(vuLabel1->x(), top, client->width(),
                              client->height() - buttonHeight + twipsToPixels(340)
                                  - (top - designedTop));
        if (redraw)
            vuLabel1->setRefreshOn(true);
    });
}

void frmEnvix::Form_Unload(bool& cancel)
{
    (void)cancel;
    runProcedure(u"Form_Unload", kModule, [&](Steps& step) {
        // Left set when the window goes. CommandSelect_Click clears it afterwards through
        // giveTheMainWindowBack, which is why that call has to follow the unload.
        step(10, [&] { UpdatingControls = true; });
        if (!vuLabel1)
            return;
        // Read once, so that all the items are stored under the same piece name.
        const QString stock = vuLabel1->PieceName();
        step(20, [&] { SavePieceLayout(stock, u"1"_s); });
        step(30, [&] { SavePieceLayout(stock, u"2"_s); });
        step(40, [&] { SavePieceLayout(stock, u"3"_s); });
        step(50, [&] {
            // Item 5 is stored only while it is visible; closing the preview with it hidden leaves
            // its stored layout alone.
            if (vuLabel1->ItemProperties(5)->Visible())
                SavePieceLayout(stock, u"5"_s);
        });
        step(60, [&] {
            // While the program is ending, the main window's menu is left alone.
            if (!ShuttingDown)
                mainwindow::setMenuItemVisible(u"mnuResetLayout"_s, false);
        });
    });
}

// ---------------------------------------------------------------------------
// The piece layout store

void frmEnvix::LoadPieceLayout(const QString& PieceName)
{
    if (vuLabel1)
        pendrel::LoadPieceLayout(*vuLabel1, PieceName);
}

void frmEnvix::SavePieceLayout(const QString& PieceName, const QString& ItemNumber)
{
    // The label mode is read at the moment of saving, so a save made after the run has changed
    // goes by the new mode.
    if (vuLabel1)
        pendrel::SavePieceLayout(*vuLabel1, PieceName, ItemNumber, labelRun().LabelMode);
}

void frmEnvix::AdjustForImage(const QString& PieceName)
{
    (void)PieceName;
    // The piece name is not used. What the free function is told is whether an image is chosen at
    // this moment.
    if (vuLabel1)
        pendrel::AdjustForImage(*vuLabel1, chosenLabelImage() > 0);
}

// Takes the picture out of the preview when the image it came from is no longer to be had. It does
// nothing when no picture is shown or the image is still there, so it may be called before every
// print.
void frmEnvix::dropDeletedLabelImage()
{
    runProcedure(u"dropDeletedLabelImage", kModule, [&](Steps& step) {
        bool shown = false;
        step(10, [&] {
            const vulbl::PictureRef picture = control(vuLabel1).ItemProperties(3)->Picture();
            shown = picture && !picture->image().isNull();
        });
        if (!shown)
            return;
        // Starts as true, so that a lookup which does not finish leaves the picture in place.
        bool held = true;
        step(20, [&] { held = chosenLabelImage() > 0; });
        if (held)
            return;
        // As a fill without an image lays the items out, the pieces kept.
        struct Redraw
        {
            vulbl::vuLabelControl* label;
            ~Redraw() { label->setRefreshOn(true); }
        } redraw{vuLabel1};
        // The control is certain to exist from here on, since shown can only be true after
        // control() has returned it. That is why the later steps use the pointer directly.
        step(30, [&] { vuLabel1->setRefreshOn(false); });
        // The layout is loaded again before the picture is cleared, and the note is worked out
        // last, from the items as they then stand.
        step(40, [&] { LoadPieceLayout(vuLabel1->PieceName()); });
        step(50, [&] { clearLabelImage(*vuLabel1); });
        step(60, [&] { showPictureNote(); });
    });
}

void frmEnvix::ResetLayout()
{
    // Reported under the name of the main window's menu command, not that of this method.
    runProcedure(u"mnuResetLayout_Click", u"frmMDI", [&](Steps& step) {
        QString stock;
        // Starts as No, so that if the question cannot be asked nothing is reset.
        int answer = vbNo;
        step(10, [&] {
            stock = control(vuLabel1).PieceName();
            answer = MsgBox(u"Layout for "_s + stock
                                + u" will be reset to default values.  Are you sure you want to "
                                  "continue?"_s,
                            vbYesNo, u"Reset To Defaults"_s);
        });
        if (answer != vbYes)
            return;
        step(20, [&] { control(vuLabel1).setPieceName(stock); });
        // The old rows go and the default ones come in one piece: a failure
        // between them leaves the user's layout as it was.
        std::optional<dao::TransactionGuard> writing;
        // Held in an optional because the transaction begins inside one step but has to last until
        // the commit in a later one. Leaving the procedure in between destroys it uncommitted.
        step(25, [&] { writing.emplace(MainDatabase); });
        step(30, [&] { deletePieceLayout(stock); });
        // Runs once the rows are deleted, so it no longer finds the user's layout. The steps after
        // it refresh the preview, and only then are the items stored.
        step(40, [&] { LoadPieceLayout(stock); });
        step(45, [&] { showPictureNote(); });
        step(50, [&] { RefreshVULabel(); });
        step(60, [&] {
            // Items 1, 2, 3 and 5 are stored whether visible or not, unlike at unload, where a
            // hidden item 5 is left out.
            for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
                SavePieceLayout(stock, item);
        });
        step(70, [&] {
            // Committed before the closing message, so that the transaction is not held open while
            // the message waits for the user.
            if (writing)
                writing->commit();
        });
        step(80, [] { MsgBox(u"Layout reset to default completed"_s, vbOKOnly, u"Reset Complete"_s); });
    });
}

// ---------------------------------------------------------------------------
// Commands

void frmEnvix::UpdatePageDisplay()
{
    runProcedure(u"UpdatePageDisplay", kModule, [&](Steps& step) {
        step(10, [&] {
            const PageDisplay display = pageDisplay(control(vuLabel1));
            LabelPagenofn->setText(display.caption);
            // Needed after the new text, because a longer caption may need more room and push the
            // buttons to its right along.
            fitToolbar();
            // First and Previous share one flag, Next and Last the other, so the buttons of a pair
            // are always enabled or disabled together.
            CommandFirstPage->setEnabled(display.backEnabled);
            CommandPreviousPage->setEnabled(display.backEnabled);
            CommandLastPage->setEnabled(display.forwardEnabled);
            CommandNextPage->setEnabled(display.forwardEnabled);
        });
    });
}

void frmEnvix::CommandFirstPage_Click()
{
    runProcedure(u"CommandFirstPage_Click", kModule, [&](Steps& step) {
        // First and Last move by piece, Previous and Next by sheet. After each move the page
        // display has to be updated, since the control does not do it here.
        step(10, [&] { control(vuLabel1).MoveFirstPiece(); });
        step(20, [&] { UpdatePageDisplay(); });
    });
}

void frmEnvix::CommandPreviousPage_Click()
{
    runProcedure(u"CommandPreviousPage_Click", kModule, [&](Steps& step) {
        step(10, [&] { control(vuLabel1).MovePreviousSheet(); });
        step(20, [&] { UpdatePageDisplay(); });
    });
}

void frmEnvix::CommandNextPage_Click()
{
    runProcedure(u"CommandNextPage_Click", kModule, [&](Steps& step) {
        step(10, [&] { control(vuLabel1).MoveNextSheet(); });
        step(20, [&] { UpdatePageDisplay(); });
    });
}

void frmEnvix::CommandLastPage_Click()
{
    runProcedure(u"CommandLastPage_Click", kModule, [&](Steps& step) {
        step(10, [&] { control(vuLabel1).MoveLastPiece(); });
        step(20, [&] { UpdatePageDisplay(); });
    });
}

void frmEnvix::CommandZoomIn_Click()
{
    runProcedure(u"CommandZoomIn_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            vulbl::vuLabelControl& label = control(vuLabel1);
            // Steps of 25 percent: 100 becomes 125, then 150. The sum is an int and is cast back
            // to the 16-bit type used for the zoom.
            label.setZoom(int16_t(label.zoom() + 25));
        });
    });
}

void frmEnvix::CommandZoomOut_Click()
{
    runProcedure(u"CommandZoomOut_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            vulbl::vuLabelControl& label = control(vuLabel1);
            label.setZoom(int16_t(label.zoom() - 25));
        });
    });
}

void frmEnvix::CommandRetAddr_Click()
{
    runProcedure(u"CommandRetAddr_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // The command is installed from outside by registerLabelPreferenceWindows. While none
            // is installed, the click does nothing.
            if (const auto& command = returnAddressCommand())
                command();
        });
    });
}

// Lets the user edit the layout and then carries the result into the options and the layout store.
// Only an accepted dialog gets that far, and the items are adjusted before they are stored, so
// that what is stored is what the preview shows.
void frmEnvix::CommandLayout_Click()
{
    runProcedure(u"CommandLayout_Click", kModule, [&](Steps& step) {
        vulbl::ItemRef addressBefore, imageBefore;
        step(5, [&] {
            // Copies are needed because the dialog edits the control's own items: afterwards the
            // earlier places of the address and the image could no longer be read from them.
            addressBefore = control(vuLabel1).ItemProperties(1)->Copy();
            imageBefore = vuLabel1->ItemProperties(3)->Copy();
        });
        bool accepted = false;
        step(10, [&] { control(vuLabel1).PieceLayoutDialogShow(accepted); });
        // Cancel leaves the items as they were, and so every setting taken
        // from them: the return address and stamp options, the image and
        // the stored layout.
        if (!accepted)
            return;
        // The return address and stamp options belong to the stocks that
        // carry them (envelopes, post and note cards): a label layout, whose
        // items 2 and 5 these options do not drive, leaves them as they were.
        bool carriesReturn = false;
        step(15, [&] { carriesReturn = ShowReturn(vuLabel1->PieceName()); });
        if (carriesReturn) {
            // Option 7 follows item 5 and option 6 follows item 2, each stored as 1 for visible
            // and 0 for hidden.
            step(20, [&] { SetNOption(7, vuLabel1->ItemProperties(5)->Visible() ? 1 : 0); });
            step(30, [&] { SetNOption(6, vuLabel1->ItemProperties(2)->Visible() ? 1 : 0); });
        }
        step(40, [&] {
            // Only hiding the image changes the option. A visible item 3 leaves option 800 at the
            // value it has.
            if (!vuLabel1->ItemProperties(3)->Visible())
                SetNOption(800, 0);
        });
        step(45, [&] {
            // Both earlier places are needed to compare with the new ones; without either copy the
            // image box stays where the dialog left it.
            if (addressBefore && imageBefore)
                keepImageBoxWithAddress(*vuLabel1, *addressBefore, *imageBefore);
        });
        step(47, [&] { keepGapFromPicture(*vuLabel1); });
        step(50, [&] {
            const QString stock = vuLabel1->PieceName();
            for (const QString& item : {u"1"_s, u"2"_s, u"3"_s, u"5"_s})
                SavePieceLayout(stock, item);
        });
        step(60, [&] { showPictureNote(); });
    });
}

// Brings the note into line with the items, so it belongs after every change to the layout, the
// stock or the image. An empty text hides the label, and the resize then gives its space back to
// the control.
void frmEnvix::showPictureNote()
{
    const QString note =
        vuLabel1 ? pictureNote(*vuLabel1, labelRun().LabelMode) : QString();
    LabelPictureNote->setText(note);
    LabelPictureNote->setVisible(!note.isEmpty());
    Form_Resize();
}

void frmEnvix::CommandPiece_Click()
{
    runProcedure(u"CommandPiece_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            bool changed = false;
            control(vuLabel1).PieceSelectDialogShow(changed);
        });
        // The steps from here on run whether or not another stock was picked. They load the layout
        // stored for whatever piece is now set, then bring the note, the page display and the
        // items into line with it.
        step(20, [&] { LoadPieceLayout(vuLabel1->PieceName()); });
        step(25, [&] { showPictureNote(); });
        step(30, [&] { UpdatePageDisplay(); });
        step(40, [&] { RefreshVULabel(); });
    });
}

void frmEnvix::CommandPrefs_Click()
{
    // A failure anywhere here is passed over without a report.
    quietly([&] {
        // Guarded apart from the refill below, so that a failure in the preferences dialog does
        // not keep the preview from being filled again.
        if (const auto& command = labelPreferencesCommand())
            command();
    });
    quietly([&] {
        // A return activity means that the preview was opened from the date report, whose own
        // command has to build the run again. Otherwise the run at hand is simply refilled.
        if (!ReturnActivity.isEmpty()) {
            if (const auto& command = dateReportEnvixCommand())
                command();
        } else {
            LoadEnvix();
        }
    });
}

// Closes the preview and goes back to where it was opened from: to the activity held in
// ReturnActivity, or to the label selection when that is empty. In both cases the activity is set
// first, then the window is unloaded, and the main window is restored last.
void frmEnvix::CommandSelect_Click()
{
    runProcedure(u"CommandSelect_Click", kModule, [&](Steps& step) {
        step(10, [&] { hide(); });
        if (!ReturnActivity.isEmpty()) {
            step(20, [&] {
                ReturnToAddressBook = false;
                // Taken over before the next line empties ReturnActivity; giveTheMainWindowBack
                // later reads it from CurrentActivity.
                CurrentActivity = ReturnActivity;
                ReturnActivity.clear();
            });
            step(30, [&] { Forms::unload(this); });
            step(40, [&] { mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, true); });
            // Must follow the unload, which sets UpdatingControls; done earlier, the flag would be
            // left standing.
            step(45, [&] { giveTheMainWindowBack(CurrentActivity); });
            return;
        }
        step(50, [&] {
            CurrentActivity = u"L"_s;
            ReturnToAddressBook = false;
        });
        step(60, [&] { Forms::unload(this); });
        step(65, [&] { giveTheMainWindowBack(CurrentActivity); });
        step(70, [&] {
            // Creates the label selection window if it is not there, then shows it in the same way
            // as showPreview shows this one.
            frmLabels* labels = frmLabels::instance();
            if (mainWindowServices())
                mainwindow::setChildVisible(labels, true);
            else
                labels->show();
        });
    });
}

// ---------------------------------------------------------------------------
// Printing

void frmEnvix::PrintItNow()
{
    // Asks for range and copies, then prints. The printer is checked both before the dialog and
    // after it, and cancelling at any of these points ends the procedure before anything is sent.
    runProcedure(u"PrintItNow", kModule, [&](Steps& step) {
        // A printer gone since the last print is said once, and one of the
        // printers that are takes its place before the dialog names it;
        // cancelling that choice cancels the print.
        PrinterInPlace inPlace = PrinterInPlace::There;
        step(5, [&] { inPlace = choosePrinterInPlaceOfGone(); });
        if (inPlace == PrinterInPlace::Cancelled)
            return;
        frmPrint* dialog = nullptr;
        step(10, [&] { dialog = Forms::findOrCreate<frmPrint>(u"frmPrint"_s); });
        if (!dialog)
            return;
        int32_t sheets = 0;
        step(20, [&] {
            sheets = control(vuLabel1).NumberOfSheets();
            // The number of sheets is kept beside the box as well, so that it remains known when
            // the user changes the text.
            dialog->txtToTag = QString::number(sheets);
            dialog->txtTo->setText(QString::number(sheets));
        });
        // Goes round again only when a replacement printer was chosen after the dialog closed.
        // With the printer still there, one pass is enough.
        for (bool gone = true; gone;) {
            // A dialog kept from an earlier print names the printer now used.
            step(25, [&] {
                if (const auto device = printer().device())
                    dialog->lblPrinter->setText(device->deviceName());
            });
            step(30, [&] { dialog->showModal(); });
            // A dialog that is no longer loaded means the print was given up. The test has to come
            // before the boxes are read below, since the pointer is of no use after an unload.
            if (!IsLoaded(u"frmprint"_s))
                return;
            // Gone while the dialog was open: back to it, on the printer
            // chosen in its place, with the range as the user left it.
            inPlace = PrinterInPlace::There;
            step(40, [&] { inPlace = choosePrinterInPlaceOfGone(); });
            if (inPlace == PrinterInPlace::Cancelled)
                return;
            gone = inPlace == PrinterInPlace::Chosen;
        }
        struct Normal
        {
            frmEnvix* window;
            // Resets the pointer when a step between here and the end is left early. After a
            // complete print the last step has already done so.
            ~Normal() { window->setBusy(false); }
        } normal{this};
        step(50, [&] {
            setBusy(true);
            DoEvents();
        });
        int32_t first = 0;
        int32_t last = 0;
        int32_t copies = 0;
        step(60, [&] {
            // "All" is every sheet, whatever a disabled range box still holds.
            if (dialog->optAll->isChecked()) {
                first = 1;
                last = sheets;
            } else {
                // Taken from the boxes as they stand, with no comparison against the number of
                // sheets here.
                first = boxNumber(dialog->txtFrom->text());
                last = boxNumber(dialog->txtTo->text());
            }
            copies = boxNumber(dialog->txtCopies->text());
        });
        // An image another user deleted from a shared library since the
        // preview was filled prints no more.
        step(65, [&] { dropDeletedLabelImage(); });
        // Comes right before printing and after the image check, so that it applies to the items
        // as they will be printed.
        step(70, [&] { applyEnvelopeSettings(control(vuLabel1)); });
        step(80, [&] { printSheets(control(vuLabel1), first, last, copies); });
        step(90, [&] { setBusy(false); });
    });
}

void frmEnvix::PrintSetup()
{
    // Reported as PageSetup, which is the name to look for in a report about this method.
    runProcedure(u"PageSetup", kModule, [&](Steps& step) {
        // A printer gone since is said once; the set-up starts on the
        // printer in its place and offers those that are.
        step(5, [] { printerToOffer(); });
        PrinterSetupChoice choice;
        step(10, [&] {
            Printer& current = printer();
            // The dialog starts from the printer's present settings, so whatever the user does not
            // touch comes back unchanged and is applied again as it was.
            choice.printerName = current.DeviceName();
            choice.paperSize = current.PaperSize();
            choice.orientation = current.Orientation();
            choice.paperSource = current.PaperBin();
            choice.duplex = current.Duplex();
            choice.copies = current.Copies();
            choice.colorMode = current.ColorMode();
            choice.printQuality = current.PrintQuality();
        });
        // Stops the printer object from following the system's default printer, so that the choice
        // made here lasts. It is done before the dialog opens and so also holds after a cancel.
        step(20, [&] { printer().setTrackDefault(false); });
        bool accepted = false;
        step(30, [&] { accepted = prompts().printerSetup(choice); });
        if (!accepted)
            return;
        step(40, [&] {
            // Names are compared in upper case, so a difference in case alone does not count as
            // another printer. When the chosen one is already in use, the device is not set again.
            const QString chosen = choice.printerName.toUpper();
            if (printer().device() && chosen == printer().device()->deviceName().toUpper())
                return;
            // If no installed printer has the chosen name, the present one stays in use.
            for (const std::shared_ptr<PrinterDevice>& device : Printers())
                if (device->deviceName().toUpper() == chosen)
                    printer().setDevice(device);
        });
        // Gone while the dialog was open: said once, and the settings are
        // not put on the printer in its place.
        bool gone = false;
        step(45, [&] {
            const auto chosen = printer().device();
            // Asks for the printer to use, starting from the chosen one. Getting a different one
            // back means that the chosen printer is gone.
            gone = printerToOffer(chosen) != chosen;
        });
        if (gone)
            return;
        step(50, [&] {
            // The settings are applied only now, because they belong to the device set in the step
            // above and not to the one in use before the dialog.
            Printer& current = printer();
            current.setCopies(choice.copies);
            current.setOrientation(choice.orientation);
            current.setColorMode(choice.colorMode);
            current.setDuplex(choice.duplex);
            current.setPaperBin(choice.paperSource);
            // A paper size of zero or less is not passed on, so the printer keeps its own.
            if (choice.paperSize > 0)
                current.setPaperSize(choice.paperSize);
            // Tested against zero and not for being positive, because print qualities may be
            // negative: -4 is passed on, 0 is not.
            if (choice.printQuality != 0)
                current.setPrintQuality(choice.printQuality);
        });
    });
}

} // namespace pendrel
