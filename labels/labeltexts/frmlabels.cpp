/*
 * Runs the window where address types are ticked, the addresses of those types are listed and
 * ticked in turn, and labels are built from them for printing. A change in lstTypes reads the
 * addresses again (lstTypes_Click, RefreshDisplay), a change in lstSelections builds the labels
 * again (RefreshAddresses, rebuildLabels), and LoadListFromArray shows them. The labels live in
 * the shared labelRun(), whose text and id arrays are parallel and count from 1; lvwLabels only
 * displays them. IgnoreTypeClicks, IgnoreAddressClicks and RefillingAddresses hold back the work
 * that the code's own changes to the lists would set off.
 */
#include "labels/labeltexts/frmlabels.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "foundation/windows/centerchild.h"
#include "foundation/windows/mainwindowservices.h"
#include "labels/labeltexts/frmeditlabel.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/errors/programend.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr char16_t kModule[] = u"frmLabels";

// Cuts any fraction off towards zero: 1.9 gives 1 and -1.9 gives -1. `fallback` is handed to
// GetNOption together with the option number.
int32_t wholeOption(int option, int32_t fallback)
{
    return int32_t(std::trunc(GetNOption(option, fallback)));
}

// These texts are data as well as captions: RefreshDisplay sends the chosen one as the request's
// sortChoice, and cmbSort_Click stores its position as option 29. Rewording or reordering them
// affects both.
QStringList sortChoices(bool office)
{
    if (office)
        return {u"Address"_s, u"City"_s,  u"Company"_s, u"Country"_s,
                u"Job Title"_s, u"Name"_s, u"State"_s,   u"Zip"_s};
    return {u"Address"_s, u"City"_s, u"Country"_s, u"Name"_s, u"State"_s, u"Zip"_s};
}

} // namespace

// Creates the controls, placed in twips, and connects their signals. The lists stay empty until
// Form_Load fills them, and as the signals are already connected by then, Form_Load has to hold
// them back itself.
frmLabels::frmLabels() : Form(u"frmLabels"_s)
{
    setWindowTitle(u"Address Selection for Labels and Envelopes"_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // The captions and buttons are laid out for the 8 point dialog font.
    QFont dialogFont = formFont(8);
    central->setFont(dialogFont);
    QFont listFont = formFont(9.75);

    auto label = [&](const QString& name, const QString& caption, int left, int top, int width,
                     int height, bool centred) {
        auto* l = new QLabel(caption, central);
        l->setObjectName(name);
        if (centred)
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setGeometryTwips(l, left, top, width, height);
        return l;
    };
    auto button = [&](const QString& name, const QString& caption, const QString& tip, int left,
                      int top, int width) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, top, width, 375);
        return b;
    };
    // Takes and returns the list by its own type, so that one helper serves both CheckList and
    // AddressCheckList.
    auto checkList = [&](auto* list, const QString& name, int left, int top, int width,
                         int height) {
        list->setObjectName(name);
        list->setFont(listFont);
        // Without mouse tracking the `entered` signal would come only while a button is held down,
        // and the tool tips set from it below would not follow the mouse.
        list->setMouseTracking(true);
        setGeometryTwips(list, left, top, width, height);
        return list;
    };

    lblSelectList1 = label(u"lblSelectList1"_s, u"Select Types"_s, 240, 120, 2835, 255, true);
    lstTypes = checkList(new CheckList(central), u"lstTypes"_s, 240, 360, 2775, 5460);
    cmdTypesSelect = button(u"cmdTypesSelect"_s, u"Select All"_s, u"Select All Types"_s, 240,
                            6360, 1080);
    cmdTypesClear = button(u"cmdTypesClear"_s, u"Clear"_s, u"Clear Types"_s, 1440, 6360, 1080);
    lblSelectList2 = label(u"lblSelectList2"_s, u"Select for Addresses"_s, 3360, 120, 4695, 255,
                           true);
    lstSelections = checkList(new AddressCheckList(central), u"lstSelections"_s, 3360, 360, 4695,
                              6000);
    cmdLabelsSelect = button(u"cmdLabelsSelect"_s, u"Select All"_s, u"Select All For Labels"_s,
                             3360, 6960, 1080);
    cmdLabelsClear = button(u"cmdLabelsClear"_s, u"Clear"_s, u"Clear All Labels"_s, 4560, 6960,
                            1080);
    Label1 = label(u"Label1"_s, u"Sort by"_s, 5760, 7020, 615, 255, false);
    cmbSort = new QComboBox(central);
    cmbSort->setObjectName(u"cmbSort"_s);
    setGeometryTwips(cmbSort, 6390, 6960, 1695, 315);
    lblHelp1 = label(u"lblHelp1"_s, u"1. Select Types"_s, 240, 7020, 1695, 255, false);
    // The step hints are wider than drawn: the font here runs wider than the
    // one the window was drawn for, and the space beside them is free.
    lblHelp2 = label(u"lblHelp2"_s, u"2. Select/Deselect Addresses"_s, 240, 7320, 3375, 255,
                     false);
    lblHelp3 = label(u"lblHelp3"_s, u"3. Insert/Change/Delete/Duplicate Addresses"_s, 240, 7620,
                     4080, 255, false);
    lblHelp4 = label(u"lblHelp4"_s, u"4. Click Print Labels or Print Envelopes"_s, 240, 7920,
                     3375, 255, false);
    btnPreferences = button(u"btnPreferences"_s, u"Preferences"_s, {}, 4440, 7695, 1320);
    cmdPrintLabels = button(u"cmdPrintLabels"_s, u"Print &Labels"_s, u"Print Preview Screen"_s,
                            5880, 7695, 1320);
    cmdPrintEnvelopes = button(u"cmdPrintEnvelopes"_s, u"Print &Envelopes"_s,
                               u"Print Preview Screen"_s, 7395, 7695, 1320);
    btnHelp = button(u"btnHelp"_s, u"Help"_s, {}, 9360, 7695, 1080);
    cmdClose = button(u"cmdClose"_s, u"&Close"_s, {}, 10575, 7695, 1080);

    lblSelectList3 = label(u"lblSelectList3"_s, u"Addresses Selected"_s, 8340, 120, 3255, 255,
                           true);
    lvwLabels = new QTreeView(central);
    lvwLabels->setObjectName(u"lvwLabels"_s);
    lvwLabels->setFont(listFont);
    lvwLabels->setRootIsDecorated(false);
    lvwLabels->setUniformRowHeights(true);
    lvwLabels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // selectedRow takes the first selected row as the only one, so the list must not allow more
    // than one.
    lvwLabels->setSelectionMode(QAbstractItemView::SingleSelection);
    labelRows = new LabelListModel(lvwLabels);
    lvwLabels->setModel(labelRows);
    setGeometryTwips(lvwLabels, 8340, 360, 3255, 6300);
    cmdInsert = button(u"cmdInsert"_s, u"Insert"_s, u"Insert blank label"_s, 8340, 6960, 720);
    cmdChange = button(u"cmdChange"_s, u"Change"_s, u"Change Label"_s, 9185, 6960, 720);
    cmdDelete = button(u"cmdDelete"_s, u"Delete"_s, u"Delete Label"_s, 10030, 6960, 720);
    cmdDuplicate = button(u"cmdDuplicate"_s, u"Dup"_s, u"Duplicate Label"_s, 10875, 6960, 720);

    connect(lstTypes, &CheckList::Click, this, [this] { lstTypes_Click(); });
    connect(lstSelections, &AddressCheckList::Click, this, [this] { lstSelections_Click(); });
    // The tool tip repeats the text of the entry under the mouse, so that an entry wider than the
    // list can still be read in full.
    connect(lstTypes, &QListWidget::entered, this, [this](const QModelIndex& index) {
        lstTypes->setToolTip(index.data().toString());
    });
    connect(lstSelections, &QListView::entered, this, [this](const QModelIndex& index) {
        lstSelections->setToolTip(index.data().toString());
    });
    // This signal also comes when code changes the index. Form_Load relies on that in step 100,
    // where choosing the sort is what first reads the addresses, and blocks it in step 90 while
    // the box is filled.
    connect(cmbSort, &QComboBox::currentIndexChanged, this, [this] { cmbSort_Click(); });
    connect(cmdTypesSelect, &QPushButton::clicked, this, [this] { cmdTypesSelect_Click(); });
    connect(cmdTypesClear, &QPushButton::clicked, this, [this] { cmdTypesClear_Click(); });
    connect(cmdLabelsSelect, &QPushButton::clicked, this, [this] { cmdLabelsSelect_Click(); });
    connect(cmdLabelsClear, &QPushButton::clicked, this, [this] { cmdLabelsClear_Click(); });
    connect(cmdPrintLabels, &QPushButton::clicked, this, [this] { cmdPrintLabels_Click(); });
    connect(cmdPrintEnvelopes, &QPushButton::clicked, this, [this] { cmdPrintEnvelopes_Click(); });
    connect(btnPreferences, &QPushButton::clicked, this, [this] { btnPreferences_Click(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelp_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdInsert, &QPushButton::clicked, this, [this] { cmdInsert_Click(); });
    connect(cmdChange, &QPushButton::clicked, this, [this] { cmdChange_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdDuplicate, &QPushButton::clicked, this, [this] { cmdDuplicate_Click(); });
    connect(lvwLabels, &QTreeView::clicked, this,
            [this](const QModelIndex& index) { lvwLabels_ItemClick(index.row()); });
    connect(lvwLabels, &QTreeView::doubleClicked, this, [this] { lvwLabels_DblClick(); });

    setFixedSize(twipsToPixels(11805), twipsToPixels(8355));
}

frmLabels* frmLabels::instance()
{
    return Forms::findOrCreate<frmLabels>(u"frmLabels"_s);
}

// This window's cursor keeps no count of nested calls: the first setBusy(false) ends the wait
// cursor, even when an outer procedure is still at work.
void frmLabels::setBusy(bool busy)
{
    mainwindow::setBusyPointer(busy);
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmLabels::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    Form::keyPressEvent(event);
}

// The order of the steps matters: the types must be ticked and IgnoreTypeClicks cleared before
// step 100 chooses the sort, because that choice runs cmbSort_Click, which reads the addresses for
// the ticked types.
void frmLabels::Form_Load()
{
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        step(10, [&] {
            setBusy(true);
            CenterChild(this);
            DoEvents();
        });
        step(20, [&] { lblSelectList3->setText(labelCountCaption(0)); });
        step(30, [&] {
            // Stays set until after step 70. Otherwise setTicked and setCurrent below would raise
            // a Click for each change, and each Click would read the addresses again.
            IgnoreTypeClicks = true;
            lstTypes->removeAll();
            // Option 516 says which types start ticked: 0 ticks all of them, 1 leaves the choice
            // to option 517 in step 40, and any other value ticks none.
            const bool tickAll = wholeOption(516, 0) == 0;
            LoadRoofTypes(lstTypes, true, false);
            for (int row = 0; row < lstTypes->count(); ++row) {
                QListWidgetItem* entry = lstTypes->item(row);
                // Replaces the whole set of flags: an entry can be selected and ticked, but not
                // edited or dragged.
                entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                | Qt::ItemIsUserCheckable);
                entry->setCheckState(tickAll ? Qt::Checked : Qt::Unchecked);
                entry->setSelected(false);
            }
        });
        step(40, [&] {
            // This leaves only step 40, not Form_Load; the steps after it still run.
            if (wholeOption(516, 0) != 1)
                return;
            const int32_t type = wholeOption(517, -1);
            for (int row = 0; row < lstTypes->count(); ++row) {
                // A type of -1 ticks every entry, any other value only the entries whose data
                // equals it. The current entry moves along with the ticks and so ends on the last
                // match; for -1 it is then put back on the first entry.
                if (type == -1 || type == lstTypes->dataAt(row)) {
                    lstTypes->setTicked(row, true);
                    lstTypes->setCurrent(row);
                }
            }
            if (type == -1)
                lstTypes->setCurrent(0);
        });
        step(50, [&] {
            DoEvents();
            setBusy(false);
        });
        step(60, [&] {
            cmdChange->setEnabled(false);
            cmdDelete->setEnabled(false);
            cmdDuplicate->setEnabled(false);
            // Keeps RefreshAddresses from building labels before any addresses are read. Choosing
            // the sort in step 100 leads to lstTypes_Click, which clears it again.
            IgnoreAddressClicks = true;
        });
        step(70, [&] {
            labelRows->setHeaderData(0, Qt::Horizontal, u"Addresses"_s);
            lvwLabels->header()->setStretchLastSection(true);
            lvAutosizeControl(lvwLabels);
        });
        IgnoreTypeClicks = false;
        step(90, [&] {
            // Adding items to an empty box makes index 0 current. Unblocked, that would run
            // cmbSort_Click, which would overwrite option 29 before step 100 has read it.
            const QSignalBlocker quiet(cmbSort);
            cmbSort->clear();
            cmbSort->addItems(sortChoices(IsThisOfficeEdition()));
            // Starting from -1 makes the choice in step 100 a real change, so that its signal is
            // raised whichever index is chosen.
            cmbSort->setCurrentIndex(-1);
        });
        step(100, [&] {
            // "Zip", the last choice, is never restored: the test is strictly
            // below the count less one, as the choice was always read.
            const int32_t stored = wholeOption(29, 5);
            // With the fallback 5, the office list of 8 choices passes 5 < 7 and takes 5, "Name".
            // The other list of 6 choices fails 5 < 5 and takes 3, which is "Name" there.
            cmbSort->setCurrentIndex(stored >= 0 && stored < cmbSort->count() - 1 ? stored : 3);
        });
        step(110, [&] {
            if (lstSelections->count() > 0)
                lstSelections->setCurrent(0);
        });
        step(120, [&] { RefreshAddresses(); });
        step(130, [&] {
            // With a ReturnActivity set, the window is filled but not shown by this step.
            if (ReturnActivity.isEmpty()) {
                if (mainWindowServices())
                    mainwindow::setChildVisible(this, true);
                else
                    show();
            }
            setBusy(false);
        });
    });
}

// Reads the address list afresh for the ticked types. It serves as the handler of the list's Click
// and is also called directly by cmdTypesSelect_Click and cmbSort_Click; in each case it does
// nothing while IgnoreTypeClicks is set.
void frmLabels::lstTypes_Click()
{
    if (IgnoreTypeClicks)
        return;
    // What the user ticks and clicks as it fills is taken once it is over.
    const WindowLoad loading(this);
    runProcedure(u"lstTypes_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            RefillingAddresses = true;
            IgnoreAddressClicks = true;
            lstSelections->removeAll();
            lstSelections->hide();
            setBusy(true);
            labelRows->clear();
        });
        // Both flags are cleared here because RefreshDisplay returns before it touches them when
        // no type is ticked. Left set, they would keep later ticks from building labels.
        RefillingAddresses = false;
        IgnoreAddressClicks = false;
        step(30, [&] { RefreshDisplay(); });
        step(40, [&] {
            if (lstSelections->count() > 0)
                lstSelections->setCurrent(0);
        });
        step(50, [&] {
            lstSelections->show();
            setBusy(false);
            DoEvents();
        });
    });
}

// Fills lstSelections with the addresses of the ticked types in the chosen sort, then has the
// labels built from the ticked ones. With no type ticked, the address list is left empty and no
// labels are built.
void frmLabels::RefreshDisplay()
{
    runProcedure(u"RefreshDisplay", kModule, [&](Steps& step) {
        bool tick = false;
        // Option 526 at 0 has the new entries ticked; any other value, the fallback 1 included,
        // leaves them unticked.
        step(10, [&] { tick = wholeOption(526, 1) == 0; });
        step(20, [&] { lstSelections->removeAll(); });
        // Unlike a return inside a step, this one ends the whole procedure. It comes before the
        // lists are hidden, so nothing has to be put back.
        if (lstTypes->tickedCount() == 0)
            return;
        RefillingAddresses = true;
        lstSelections->hide();
        lvwLabels->hide();
        // A refill left early must not keep later clicks from rebuilding.
        struct Restore
        {
            frmLabels* window;
            ~Restore()
            {
                // Runs on every way out of the body from here on, a return or an exception
                // included. It also runs after the last step, so RefillingAddresses is still set
                // while step 80 builds the labels.
                window->lstSelections->show();
                window->lvwLabels->show();
                window->RefillingAddresses = false;
            }
        } restore{this};

        AddressListRequest request;
        request.types = lstTypes->tickedData();
        request.sortChoice = cmbSort->currentText();
        request.office = IsThisOfficeEdition();
        QList<ListingEntry> entries;
        bool sorted = false;
        step(60, [&] {
            IgnoreAddressClicks = true;
            request.individuals = wholeOption(93, -1) == 1;
            mAddressEntries.read(MainDatabase, request, entries);
            // Reached only when the read returns normally, so it tells step 75 whether the entries
            // still have to be put in order.
            sorted = true;
        });
        step(75, [&] {
            // A read left early gives the entries before the failure.
            if (!sorted)
                sortListing(entries);
            // The entries are moved into the list; `entries` must not be used after this.
            lstSelections->setEntries(std::move(entries), tick);
        });
        step(80, [&] {
            lstSelections->show();
            // Must be cleared before the next call, as RefreshAddresses does nothing while it is
            // set.
            IgnoreAddressClicks = false;
            RefreshAddresses();
            unsetCursor();
        });
    });
}

// Builds the labels for the ticked addresses without ever nesting two builds: a call that finds a
// build running only sets mRebuildWanted and returns.
void frmLabels::RefreshAddresses()
{
    if (lstSelections->count() == 0 || IgnoreAddressClicks)
        return;
    // A click let in while the labels are built: the running build took the
    // ticks before it, so the labels are built once more when it ends.
    if (labelBuildRunning()) {
        mRebuildWanted = true;
        return;
    }
    do {
        // Cleared before the build, so that a request made during it is still seen by the loop
        // test. Three clicks during one build set the flag three times but cost only one more
        // build.
        mRebuildWanted = false;
        rebuildLabels();
    } while (mRebuildWanted && lstSelections->count() > 0 && !IgnoreAddressClicks);
}

// Hands the ticked ids to the label run, has BuildLabelArray make the labels from them, and shows
// the result with label 1 selected. Call it through RefreshAddresses, which keeps builds from
// overlapping.
void frmLabels::rebuildLabels()
{
    // What the user ticks and clicks as it fills is taken once it is over.
    const WindowLoad loading(this);
    runProcedure(u"RefreshAddresses", kModule, [&](Steps& step) {
        step(10, [&] {
            setBusy(true);
            message(u"In RefreshAddresses"_s);
        });
        step(20, [&] { labelRows->clear(); });
        LabelRun& run = labelRun();
        // The leading 0 is a filler that makes the ids count from 1, as the label arrays do:
        // ticked ids 7 and 9 give {0, 7, 9}.
        step(30, [&] { run.LabelSourceIds = QList<int32_t>{0} + lstSelections->tickedData(); });
        step(40, [&] { BuildLabelArray(run); });
        step(50, [&] { LoadListFromArray(1); });
        step(60, [&] {
            setBusy(false);
            DisplayLabelCount();
        });
    });
}

// Answers a change of a tick or of the current address: the labels are built again first, and only
// then is the current address looked up, because the search needs the new LabelIdArray. During a
// refill the build is skipped, as RefreshDisplay does it at its end.
void frmLabels::lstSelections_Click()
{
    if (IgnoreAddressClicks)
        return;
    runProcedure(u"lstSelections_Click", kModule, [&](Steps& step) {
        if (!RefillingAddresses)
            step(10, [&] { RefreshAddresses(); });
        int32_t label = -1;
        step(20, [&] {
            const int current = lstSelections->currentRow();
            if (current < 0)
                return;
            const int32_t id = lstSelections->dataAt(current);
            const QList<int32_t>& ids = labelRun().LabelIdArray;
            // Starts at 1 to pass over the filler in element 0 and takes the first match: with ids
            // {0, 7, 9} and a current id of 9, the label is 2.
            for (qsizetype i = 1; i < ids.size(); ++i) {
                if (ids[i] == id) {
                    label = int32_t(i);
                    break;
                }
            }
        });
        step(30, [&] {
            // A row's tag is the number of its label, which need not follow the row number, as the
            // list has separator rows too. The rows are therefore searched, and the first one with
            // the tag is selected.
            for (int row = 0; row < labelRows->count(); ++row) {
                if (labelRows->row(row).tag == label) {
                    selectLabelRow(row);
                    // ListView_SetTopIndex counts rows from 1, while the model and selectLabelRow
                    // count from 0.
                    ListView_SetTopIndex(lvwLabels, row + 1);
                    lvwLabels->setFocus();
                    lvwLabels_ItemClick(row);
                    break;
                }
            }
        });
    });
}

void frmLabels::cmbSort_Click()
{
    runProcedure(u"cmbSort_Click", kModule, [&](Steps& step) {
        // The option only remembers the choice for the next Form_Load; RefreshDisplay takes the
        // sort from the text in the box.
        step(10, [&] { SetNOption(29, cmbSort->currentIndex()); });
        step(20, [&] { lstTypes_Click(); });
        step(30, [&] { RefreshDisplay(); });
        step(40, [&] { setBusy(false); });
    });
}

void frmLabels::cmdTypesSelect_Click()
{
    // What the user ticks and clicks as it fills is taken once it is over.
    const WindowLoad loading(this);
    runProcedure(u"cmdTypesSelect_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // Each entry that changes would raise its own Click and read the addresses again. With
            // the flag set, ticking 20 types costs a single read, the one in step 30.
            IgnoreTypeClicks = true;
            for (int row = 0; row < lstTypes->count(); ++row)
                lstTypes->setTicked(row, true);
            DoEvents();
            if (lstTypes->count() > 0)
                lstTypes->setCurrent(0);
        });
        // Must be cleared before step 30, because lstTypes_Click returns at once while it is set.
        IgnoreTypeClicks = false;
        IgnoreAddressClicks = false;
        step(30, [&] { lstTypes_Click(); });
        step(40, [&] {
            if (lstSelections->count() > 0)
                lstSelections->setCurrent(0);
        });
    });
}

// With no type ticked there is nothing to read, so the address list and the labels are emptied
// directly instead of through lstTypes_Click.
void frmLabels::cmdTypesClear_Click()
{
    runProcedure(u"cmdTypesClear_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            IgnoreTypeClicks = true;
            for (int row = 0; row < lstTypes->count(); ++row)
                lstTypes->setTicked(row, false);
        });
        IgnoreTypeClicks = false;
        step(20, [&] {
            lstSelections->removeAll();
            labelRows->clear();
        });
        // Both arrays, so that they stay parallel.
        step(30, [&] {
            // Element 0 is the filler that both arrays keep in front, so one element in each means
            // no labels, and the next label added becomes number 1.
            labelRun().LabelTextArray = QStringList{QString()};
            labelRun().LabelIdArray = QList<int32_t>{0};
        });
        // Comes after the arrays are reset, as the caption and the buttons follow the run's label
        // count.
        step(40, [&] { DisplayLabelCount(); });
    });
}

void frmLabels::cmdLabelsSelect_Click()
{
    runProcedure(u"cmdLabelsSelect_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            // Ticking all the entries must not start a build for each Click; the labels are built
            // once, in step 20, after the flag is cleared.
            IgnoreAddressClicks = true;
            lstSelections->hide();
            lstSelections->setAllTicked(true);
            lstSelections->show();
            if (lstSelections->count() > 0)
                lstSelections->setCurrent(0);
        });
        IgnoreAddressClicks = false;
        step(20, [&] { RefreshAddresses(); });
        step(30, [&] {
            if (lstSelections->count() > 0)
                lstSelections->setCurrent(0);
        });
    });
}

// Unticks the addresses but leaves them listed, so that they can be ticked again without being
// read anew.
void frmLabels::cmdLabelsClear_Click()
{
    runProcedure(u"cmdLabelsClear_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            IgnoreAddressClicks = true;
            lstSelections->setAllTicked(false);
        });
        IgnoreAddressClicks = false;
        step(20, [&] {
            labelRows->clear();
            // The list and the run are emptied together: a row left behind would carry the number
            // of a label that the run no longer has.
            labelRun().clearLabels();
        });
        step(30, [&] { DisplayLabelCount(); });
    });
}

void frmLabels::cmdPrintLabels_Click()
{
    printRun(false);
}

void frmLabels::cmdPrintEnvelopes_Click()
{
    printRun(true);
}

// Does the work of both print buttons, which differ in the run's LabelMode, in the hint shown
// afterwards and in the option that turns this hint off.
void frmLabels::printRun(bool envelopes)
{
    runProcedure(envelopes ? u"cmdPrintEnvelopes_Click" : u"cmdPrintLabels_Click", kModule,
                 [&](Steps& step) {
        if (labelRows->count() == 0) {
            step(10, [&] {
                bool noBox = false;
                MsgBox2(u"You must check names in the middle column before printing labels or "
                        "envelopes."_s,
                        u"OK"_s, u"Nothing to Print"_s, 0, noBox);
            });
            // Stands after the step, not inside it: there it would leave only the step, and the
            // preview would still be opened.
            return;
        }
        // The mode is put into the run before ShowEnvix loads the preview.
        step(20, [&] { labelRun().LabelMode = envelopes ? u"Envelopes"_s : u"Labels"_s; });
        step(30, [&] { ShowEnvix(); });
        // A preview that found no room went back to the selection, told.
        if (fullDiskToldInThisCommand())
            return;
        const int option = envelopes ? 907 : 906;
        // The hint is shown only while the option is -1, which is also the fallback. When
        // showAgain ends as true, -1 is stored and the hint returns at the next print; when it
        // ends as false, 0 is stored and the hint stays away.
        if (wholeOption(option, -1) != -1)
            return;
        step(50, [&] {
            bool showAgain = true;
            if (envelopes)
                MsgBox2(u"Click the Envelope Type button to select a different envelope size."_s,
                        u"OK,Read FAQ"_s, u"Envelope Hint"_s, 2440, showAgain);
            else
                MsgBox2(u"Click the Label Type button to select a different label template."_s,
                        u"OK,Read FAQ"_s, u"Label Hint"_s, 2430, showAgain);
            SetNOption(option, showAgain ? -1 : 0);
        });
    });
}

// Hides this window and opens the preview in its place. If a full disk was reported during the
// command, the second half goes back to the selection.
void frmLabels::ShowEnvix()
{
    runProcedure(u"ShowEnvix", kModule, [&](Steps& step) {
        step(10, [&] {
            unsetCursor();
            hide();
        });
        step(20, [&] { mainwindow::SetMenuOptions(u"Report"_s); });
        LabelPreviewLink* preview = labelPreviewLink();
        if (!preview)
            return;
        step(30, [&] {
            message(u"Calling Envix Load Form"_s);
            preview->loadPreview();
        });
        step(40, [&] { preview->setZoom(100); });
        step(50, [&] {
            message(u"Calling LoadEnvix"_s);
            preview->LoadEnvix();
        });
        step(60, [&] { preview->setZoom(100); });
    });
    // A preview that found no room to fill goes away again: the selection
    // is back as it was before the print, never an empty main window.
    if (!fullDiskToldInThisCommand())
        return;
    LabelPreviewLink* preview = labelPreviewLink();
    // When leavePreview returns true there is nothing left to do here. Otherwise, or with no
    // preview linked, the "Select" menu options and this window are brought back below, undoing
    // the first two steps.
    if (preview && preview->leavePreview())
        return;
    runProcedure(u"ShowEnvix", kModule, [&](Steps& step) {
        step(70, [&] { mainwindow::SetMenuOptions(u"Select"_s); });
        step(80, [&] {
            if (mainWindowServices())
                mainwindow::setChildVisible(this, true);
            else
                show();
        });
    });
}

void frmLabels::btnPreferences_Click()
{
    // A failure in the preferences dialog is passed over without a report.
    try {
        // The button does nothing when no preferences command has been set.
        if (const auto& command = labelPreferencesCommand())
            command();
    } catch (const ProgramEnd&) {
        // Must stand before the catch-all, which would otherwise swallow ProgramEnd and keep it
        // from the callers.
        throw;
    } catch (...) {
    }
}

void frmLabels::btnHelp_Click()
{
    runProcedure(u"btnHelp_Click", kModule, [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2410"_s); });
    });
}

void frmLabels::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            mainwindow::HideForms();
            hide();
        });
        // In the activities "B" and "R" the activity and the menu are left as they are. From any
        // other, closing goes back to "S" with the "Select" menu options.
        if (CurrentActivity == u"B" || CurrentActivity == u"R")
            return;
        step(30, [&] {
            CurrentActivity = u"S"_s;
            mainwindow::SetMenuOptions(u"Select"_s);
        });
    });
}

// ---------------------------------------------------------------------------
// The label list

int frmLabels::selectedRow() const
{
    const QModelIndexList selected = lvwLabels->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

// Gives the number of the selected label, or -1 with no row selected. The number is an index into
// the run's arrays only if it lies between 1 and labelCount(), so callers check it first.
int32_t frmLabels::selectedTag() const
{
    const int row = selectedRow();
    return row < 0 ? -1 : labelRows->row(row).tag;
}

void frmLabels::selectLabelRow(int row)
{
    const QModelIndex index = labelRows->index(row);
    // ClearAndSelect drops the earlier selection and makes the row current too, so that the
    // current row and the selected row stay the same.
    lvwLabels->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Shows the run's texts in the list and selects the given label. It has to follow each insertion
// or deletion in the arrays, because the rows carry label numbers, and old rows would point at the
// wrong labels.
void frmLabels::LoadListFromArray(int32_t selectedLabel)
{
    // What the user ticks and clicks as it fills is taken once it is over.
    const WindowLoad loading(this);
    runProcedure(u"LoadListFromArray", kModule, [&](Steps& step) {
        int32_t firstRow = 0;
        step(10, [&] {
            lvwLabels->hide();
            // The load is handed DoEvents to call, so events can be handled while the list is
            // being filled; the list is hidden until step 30.
            firstRow = labelRows->load(labelRun().LabelTextArray, selectedLabel,
                                       [] { DoEvents(); });
        });
        step(20, [&] {
            DisplayLabelCount();
            DoEvents();
        });
        step(30, [&] {
            lvwLabels->show();
            // firstRow counts from 1, and 0 means that there is no row to select. A value of 5
            // scrolls to the fifth row and selects model row 4.
            if (firstRow > 0) {
                ListView_SetTopIndex(lvwLabels, firstRow);
                selectLabelRow(firstRow - 1);
            }
        });
    });
}

// Follows the labels in the run, not the rows in the list. Insert is not switched off, since it
// also works when there are no labels.
void frmLabels::DisplayLabelCount()
{
    runProcedure(u"DisplayLabelCount", kModule, [&](Steps& step) {
        step(10, [&] {
            const int32_t count = labelRun().labelCount();
            lblSelectList3->setText(labelCountCaption(count));
            cmdChange->setEnabled(count > 0);
            cmdDelete->setEnabled(count > 0);
            cmdDuplicate->setEnabled(count > 0);
        });
    });
}

void frmLabels::lvwLabels_ItemClick(int row)
{
    (void)row;
}

void frmLabels::lvwLabels_DblClick()
{
    ChangeListViewItem();
}

void frmLabels::cmdInsert_Click()
{
    ListViewInsert();
    DisplayLabelCount();
}

void frmLabels::cmdChange_Click()
{
    ChangeListViewItem();
}

void frmLabels::ListViewInsert()
{
    runProcedure(u"ListViewInsert", kModule, [&](Steps& step) {
        step(10, [&] {
            LabelRun& run = labelRun();
            if (labelRows->count() > 0) {
                // No selected row inserts in front of the first label.
                const int32_t tag = std::max<int32_t>(selectedTag(), 0);
                // The new label goes in behind label `tag`, with a lone line break as its text.
                // With no row selected, selectedTag gives -1, which is raised to 0 and so puts it
                // in front of label 1.
                InsertIntoArray(run, tag, u"\r\n"_s);
                LoadListFromArray(tag);
            } else {
                InsertIntoArray(run, 0, u"\r\n"_s);
                LoadListFromArray(0);
            }
        });
    });
}

void frmLabels::cmdDuplicate_Click()
{
    runProcedure(u"cmdDuplicate_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            const int32_t label = selectedTag();
            LabelRun& run = labelRun();
            // Keeps the index below within the array: -1 means no selected row, and 0 is the
            // filler, not a label.
            if (label <= 0 || label > run.labelCount())
                return;
            InsertIntoArray(run, label, run.LabelTextArray[label]);
            LoadListFromArray(label);
        });
    });
}

void frmLabels::cmdDelete_Click()
{
    runProcedure(u"cmdDelete_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            const int32_t label = selectedTag();
            LabelRun& run = labelRun();
            if (label <= 0 || label > run.labelCount())
                return;
            DeleteFromArray(run, label);
            // The labels behind the deleted one move up by one, so its number now belongs to its
            // follower: after label 3 of 5 is deleted, the former label 4 is selected as 3.
            LoadListFromArray(label);
        });
    });
}

// Lets the user edit the selected label in a modal dialog, from the Change button or a double
// click. The new text goes into the run's array, and the list is then loaded again from it.
void frmLabels::ChangeListViewItem()
{
    runProcedure(u"ChangeListViewItem", kModule, [&](Steps& step) {
        const int32_t label = selectedTag();
        // No selected row, or a separator row: nothing to change.
        if (label <= 0 || label > labelRun().labelCount())
            return;
        // The dialog can be deleted while this procedure still refers to it; a QPointer then turns
        // null instead of dangling.
        QPointer<frmEditLabel> dialog;
        step(20, [&] {
            dialog = Forms::findOrCreate<frmEditLabel>(u"frmEditLabel"_s);
            dialog->setLabelText(labelTextForEditing(labelRun().LabelTextArray[label]));
            // Cleared before the dialog is shown, as a value left over from an earlier cancel
            // would throw away this OK.
            DialogCancelled = false;
            dialog->showModal();
        });
        // A dialog that is gone without its OK counts as cancelled.
        if (DialogCancelled || !dialog || !dialog->isFormLoaded())
            return;
        step(50, [&] {
            LabelRun& run = labelRun();
            // Checked again because events were handled while the dialog was open, and the labels
            // may have become fewer since.
            if (label <= run.labelCount())
                run.LabelTextArray[label] = labelTextFromEditing(dialog->labelText());
            LoadListFromArray(label);
        });
        step(70, [&] {
            // OK only hid the dialog, so it is unloaded here. The pointer is tested once more
            // because loading the list handles events too.
            if (dialog)
                Forms::unload(dialog);
        });
    });
}

} // namespace pendrel
