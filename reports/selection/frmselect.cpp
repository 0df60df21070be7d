/*
 * Lets the user pick the names a report covers, by ticking address types and then single names.
 * Form_Load ticks every type and fills the names through RefreshDisplay, which runs again when
 * types are ticked later. OK hands the numbers of the ticked names to storeSelections. Three flags
 * keep changes made by the code from setting off the click handlers: mIgnoreTypeClicks,
 * mTickingNames and the shared UpdatingControls. showReportSelect opens the dialog and reads the
 * outcome from DialogCancelled once it is hidden.
 */
#include "reports/selection/frmselect.h"

#include "foundation/errors/steps.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "foundation/windows/centerchild.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "platform/runtime/twips.h"
#include "reports/reportoptions.h"
#include "reports/selection/reportselection.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmSelect";

// The title box: entered with Tab or Shift+Tab it selects the title without
// its trailing blanks; a click leaves the selection the click made.
class TitleBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        // The base class has already selected the whole text on Tab, so this must follow it to
        // narrow the selection. "Phone Report" with two blanks after it gets 12 characters
        // selected; a title of blanks alone gets none.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            qsizetype length = text().size();
            while (length > 0 && text().at(length - 1) == u' ')
                --length;
            setSelection(0, int(length));
        }
    }
};

// Raises UpdatingControls for a scope, lowered on every way out.
struct UpdatingScope
{
    // The flag is a plain bool, not a count: an inner scope would lower it while the outer one
    // still runs, so scopes must not be nested.
    UpdatingScope() { UpdatingControls = true; }
    ~UpdatingScope() { UpdatingControls = false; }
};

} // namespace

// An empty code is replaced by CurrentActivity here, once; later changes of CurrentActivity do not
// reach mCode. The constructor builds and wires the controls, and the lists stay empty until
// Form_Load.
frmSelect::frmSelect(const QString& code)
    : Form(u"frmSelect"_s), mCode(code.isEmpty() ? CurrentActivity : code)
{
    setWindowTitle(u"Report Selection"_s);
    // The title bar is asked for without a close button, so the user leaves through OK or Cancel,
    // which settle DialogCancelled for the caller.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    QFont windowFont = formFont(8.25);
    windowFont.setBold(true);
    setFont(windowFont);
    QFont controlFont = formFont(8.25);
    controlFont.setBold(false);   // set, not left to the bold window font
    central->setFont(controlFont);

    auto label = [&](const QString& name, const QString& caption, int left, int top, int width,
                     bool centred) {
        auto* l = new QLabel(caption, central);
        l->setObjectName(name);
        l->setFont(controlFont);
        if (centred)
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setGeometryTwips(l, left, top, width, 255);
        return l;
    };
    auto button = [&](const QString& name, const QString& caption, const QString& tip, int left,
                      int top) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setFont(controlFont);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, 1080, 375);
        return b;
    };
    // A template, because the two lists are of different classes and each caller needs its own
    // pointer type back.
    auto list = [&]<class List>(List* l, const QString& name, int left) {
        l->setObjectName(name);
        l->setFont(controlFont);
        setGeometryTwips(l, left, 1080, 2775, 3435);
        return l;
    };

    // The caption runs wider in this font than the one the dialog was drawn
    // for: the title box gives it the room, keeping its right edge.
    lblReportTitle = label(u"lblReportTitle"_s, u"Report Title:"_s, 240, 290, 1230, false);
    txtReportTitle = new TitleBox(u"Report Title"_s, central);
    txtReportTitle->setObjectName(u"txtReportTitle"_s);
    txtReportTitle->setFont(controlFont);
    txtReportTitle->setMaxLength(100);
    setGeometryTwips(txtReportTitle, 1500, 240, 4870, 285);
    lblSelectList1 = label(u"lblSelectList1"_s, u"Select Types"_s, 240, 840, 2775, true);
    lstTypes = list(new CheckList(central), u"lstTypes"_s, 240);
    lblCount = label(u"lblCount"_s, u"Select Names"_s, 3600, 840, 2775, true);
    // Every household can be listed here: a list over a model of the lines,
    // as the address book's listing, rather than a widget item per line.
    lstSelections = list(new AddressCheckList(central), u"lstSelections"_s, 3600);
    cmdTypesSelect = button(u"cmdTypesSelect"_s, u"Select All"_s, u"Select All Types"_s, 240, 4920);
    cmdTypesClear = button(u"cmdTypesClear"_s, u"Clear"_s, u"Clear Types"_s, 1920, 4920);
    cmdSelectNames = button(u"cmdSelectNames"_s, u"Select All"_s, u"Select All For Labels"_s,
                            3600, 4920);
    cmdClearNames = button(u"cmdClearNames"_s, u"Clear"_s, u"Clear All Labels"_s, 5280, 4920);
    cmdOK = button(u"cmdOK"_s, u"&OK"_s, {}, 3960, 5640);
    cmdCancel = button(u"cmdCancel"_s, u"&Cancel"_s, {}, 5280, 5640);
    cmdOK->setDefault(true);

    // Each pair starts with the widget that ended the pair before; a new control has to be linked
    // in at its place or the chain breaks.
    setTabOrder(txtReportTitle, lstTypes);
    setTabOrder(lstTypes, lstSelections);
    setTabOrder(lstSelections, cmdTypesSelect);
    setTabOrder(cmdTypesSelect, cmdTypesClear);
    setTabOrder(cmdTypesClear, cmdSelectNames);
    setTabOrder(cmdSelectNames, cmdClearNames);
    setTabOrder(cmdClearNames, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(lstTypes, &CheckList::Click, this, [this] { lstTypes_Click(); });
    connect(lstSelections, &AddressCheckList::Click, this, [this] { lstSelections_Click(); });
    connect(cmdTypesSelect, &QPushButton::clicked, this, [this] { cmdTypesSelect_Click(); });
    connect(cmdTypesClear, &QPushButton::clicked, this, [this] { cmdTypesClear_Click(); });
    connect(cmdSelectNames, &QPushButton::clicked, this, [this] { cmdSelectNames_Click(); });
    connect(cmdClearNames, &QPushButton::clicked, this, [this] { cmdClearNames_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setFixedSize(twipsToPixels(6660), twipsToPixels(6090));
}

void frmSelect::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Keys arrive here when the focused control leaves them unhandled, so Escape and Enter work from
// controls that do not use them.
void frmSelect::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmSelect::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] { ClearToolTips(this); });
        // Raised while the types are filled and ticked, so that the changes do not each rebuild
        // the names; step 30 then does it once, and needs the ticks in place.
        mIgnoreTypeClicks = true;
        step(20, [&] {
            lstTypes->removeAll();
            LoadRoofTypes(lstTypes, true, false);
            for (int row = 0; row < lstTypes->count(); ++row) {
                QListWidgetItem* entry = lstTypes->item(row);
                entry->setSelected(false);
                entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                | Qt::ItemIsUserCheckable);
                entry->setCheckState(Qt::Checked);
            }
        });
        step(30, [&] { RefreshDisplay(); });
        mIgnoreTypeClicks = false;
        // GetReportTitle goes by CurrentActivity, not by mCode, so the two must agree when the
        // dialog loads.
        step(40, [&] { txtReportTitle->setText(GetReportTitle()); });
        step(50, [&] { DisplayCount(); });
    });
    // Lowered again in case the procedure was left before it got there; a flag left up would make
    // the type list ignore the user.
    mIgnoreTypeClicks = false;
}

// Rebuilds the names from the ticked types. Ticks the user had set among the names are not carried
// over, since the old entries are removed first.
void frmSelect::RefreshDisplay()
{
    runProcedure(u"RefreshDisplay", kModule, [&](Steps& step) {
        UpdatingScope updating;
        step(10, [&] { lstSelections->removeAll(); });
        // Without a ticked type the list stays empty and the count reads "0 Names Selected"; the
        // database is not asked.
        if (step.test(20, [&] { return lstTypes->tickedCount() == 0; })) {
            DisplayCount();
            return;
        }
        lstSelections->hide();
        // Shows the list again on every way out from here, a failing step included. It is declared
        // after the early return above, where nothing has been hidden.
        struct ShowAgain
        {
            QWidget* list;
            ~ShowAgain() { list->show(); }
        } showAgain{lstSelections};
        QList<ListingEntry> entries;
        // For codes B and R the entries also hold individuals, numbered below zero to tell them
        // from households: person 12 is -12, household 12 is 12.
        step(50, [&] { entries = selectionEntries(lstTypes->tickedData(), selectsIndividuals(mCode)); });
        step(60, [&] { lstSelections->setEntries(std::move(entries), true); });
        step(70, [&] { DisplayCount(); });
        step(80, [&] {
            // An empty result has no row 0 to make current.
            if (lstSelections->count() > 0) {
                lstSelections->scrollToTop();
                lstSelections->setCurrent(0);
            }
        });
    });
}

void frmSelect::DisplayCount()
{
    runProcedure(u"DisplayCount", kModule, [&](Steps& step) {
        step(10, [&] { lblCount->setText(selectionCountText(lstSelections->tickedCount())); });
    });
}

void frmSelect::lstTypes_Click()
{
    if (mIgnoreTypeClicks)
        return;
    const WindowLoad loading(this);
    runProcedure(u"lstTypes_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // The wait cursor is set first and pending events are run, so that it can appear
            // before the rebuild keeps the event loop waiting.
            setBusy(true);
            DoEvents();
        });
        step(20, [&] { RefreshDisplay(); });
        step(30, [&] { setBusy(false); });
    });
    // Repeated outside the procedure, so that leaving it early does not keep the wait cursor;
    // clearing it twice does no harm.
    setBusy(false);
}

void frmSelect::lstSelections_Click()
{
    // Both flags mean the code is changing the list, and whoever raised them writes the count
    // itself when done.
    if (UpdatingControls || mTickingNames)
        return;
    DisplayCount();
}

void frmSelect::cmdTypesSelect_Click()
{
    runProcedure(u"cmdTypesSelect_Click", kModule, [&](Steps& step) {
        // With eight types this makes one rebuild instead of one for each tick.
        mIgnoreTypeClicks = true;
        step(10, [&] {
            for (int row = 0; row < lstTypes->count(); ++row)
                lstTypes->setTicked(row, true);
        });
        step(20, [&] { RefreshDisplay(); });
        mIgnoreTypeClicks = false;
    });
    mIgnoreTypeClicks = false;
}

void frmSelect::cmdTypesClear_Click()
{
    runProcedure(u"cmdTypesClear_Click", kModule, [&](Steps& step) {
        mIgnoreTypeClicks = true;
        step(10, [&] {
            for (int row = 0; row < lstTypes->count(); ++row)
                lstTypes->setTicked(row, false);
        });
        mIgnoreTypeClicks = false;
        // No types ticked means no names, so the list is emptied directly instead of going through
        // RefreshDisplay.
        step(20, [&] { lstSelections->removeAll(); });
        step(30, [&] { DisplayCount(); });
    });
    mIgnoreTypeClicks = false;
}

// If setAllTicked throws, the last line is skipped; callers therefore lower mTickingNames again
// after their procedure.
void frmSelect::tickAllNames(bool ticked)
{
    mTickingNames = true;
    lstSelections->setAllTicked(ticked);
    mTickingNames = false;
}

void frmSelect::cmdSelectNames_Click()
{
    runProcedure(u"cmdSelectNames_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // Hidden so the list is not redrawn while its ticks change. The show after the
            // procedure covers a failure between here and the one below.
            lstSelections->hide();
            tickAllNames(true);
            if (lstSelections->count() > 0)
                lstSelections->setCurrent(0);
            lstSelections->show();
        });
        step(20, [&] { DisplayCount(); });
    });
    mTickingNames = false;
    lstSelections->show();
}

void frmSelect::cmdClearNames_Click()
{
    runProcedure(u"cmdClearNames_Click", kModule, [&](Steps& step) {
        step(10, [&] { tickAllNames(false); });
        step(20, [&] { DisplayCount(); });
    });
    mTickingNames = false;
}

void frmSelect::cmdOK_Click()
{
    // Becomes true in the last step, so a failure that ends the procedure earlier keeps the dialog
    // open with the user's choices still in it.
    bool stored = false;
    runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
        step(10, [&] { setBusy(true); });
        // The tables are rewritten as one change: a failure leaves the
        // previous selection whole and the dialog open.
        step(20, [&] { storeSelections(lstSelections->tickedData(), selectsIndividuals(mCode)); });
        step(50, [&] {
            // The same option GetReportTitle reads: code B is fifth in "APDCBR" and gives 5 + 4 =
            // 9. A code that is not one of those letters gives 0, and no title is stored.
            const int option = reportTitleOption(mCode);
            if (option != 0)
                SetSOption(int16_t(option), txtReportTitle->text());
        });
        step(60, [&] { stored = true; });
    });
    setBusy(false);
    if (stored)
        hide();
}

void frmSelect::cmdCancel_Click()
{
    // Nothing is restored in the controls: ticks and title stay as the user left them and are
    // there at the next showing, unless the dialog is unloaded first.
    DialogCancelled = true;
    hide();
}

bool showReportSelect(const QString& code, bool putTitle)
{
    auto* dialog = dynamic_cast<frmSelect*>(Forms::find(u"frmSelect"_s));
    // The code decides whether individuals are listed, so a dialog loaded for another report
    // cannot be reused. Pass the code itself: an empty one does not match a dialog that took its
    // code from CurrentActivity, which would be reloaded.
    if (dialog && dialog->reportCode() != code) {
        Forms::unload(dialog);
        dialog = nullptr;
    }
    if (!dialog)
        dialog = Forms::create<frmSelect>(code);
    if (putTitle)
        dialog->txtReportTitle->setText(GetReportTitle());
    // OK does not touch this flag, so a value left from an earlier Cancel would make a stored
    // selection look cancelled. It has to be cleared before showModal and read after it.
    DialogCancelled = false;
    CenterChild(dialog);
    dialog->showModal();
    return !DialogCancelled;
}

} // namespace pendrel
