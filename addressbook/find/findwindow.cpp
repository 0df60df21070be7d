#include "addressbook/find/findwindow.h"

#include "addressbook/find/findtarget.h"
#include "data/startup/messagestyles.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/windows/centerchild.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The search text box: tabbing into it selects its text up to the last
// character that is not a blank; a click leaves the caret where it fell.
class SearchTextBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
            const QString content = text();
            qsizetype length = content.size();
            while (length > 0 && content[length - 1] == u' ')
                --length;
            setSelection(0, int(length));
        }
    }
};

// A line found by a search. The list sorts its lines by their places in the
// sorted order, which the search gives once it has ended.
class FoundLine : public QListWidgetItem
{
public:
    explicit FoundLine(const FindRow& row) : QListWidgetItem(row.text)
    {
        setData(Qt::UserRole, row.itemData);
    }

    bool operator<(const QListWidgetItem& other) const override
    {
        return place < static_cast<const FoundLine&>(other).place;
    }

    qsizetype place = 0;
};

// How long one turn of the event loop spends adding found lines to the list
// and how many it adds at most, and how soon the next turn looks for more.
constexpr int kFillMs = 20;
constexpr qsizetype kFillLines = 4096;
constexpr int kPollMs = 10;

} // namespace

WaitPointer::WaitPointer()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitPointer::~WaitPointer()
{
    QGuiApplication::restoreOverrideCursor();
}

FindWindow::FindWindow(const QString& name, FindEdition edition)
    : Form(name), mEdition(edition)
{
    setWindowTitle(u"Find"_s);
    // Fixed border, no minimise, maximise or close box: only its own buttons
    // close the window. A dialog, it stays above the main window, where the
    // address book is hidden while it is open.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The captions are laid out for a small sans-serif face.
    QFont small(u"Arial"_s);
    small.setPointSizeF(8);
    setFont(small);

    mSearchPoll = new QTimer(this);
    mSearchPoll->setInterval(kPollMs);
    connect(mSearchPoll, &QTimer::timeout, this, [this] { takeFoundLines(); });
}

FindWindow::~FindWindow()
{
    stopSearch();
}

void FindWindow::placeSearchControls()
{
    setGeometryTwips(mLblShowTypes, 240, 280, 975, 255);
    setGeometryTwips(mTxtSearchText, 1200, 240, 2115, 285);
    setGeometryTwips(mCmdSearch, 2230, 600, 1080, 375);
    setGeometryTwips(mLevelFrame, 240, 1080, 3080, 910);
    setGeometryTwips(mChkHouseholds, 240, 250, 2640, 255);
    setGeometryTwips(mChkIndividuals, 240, 550, 1335, 255);
    // The frame's line runs below its caption here, not through it, and a
    // small caption font leaves it where the first box was drawn: both
    // boxes move down into the frame's inside, keeping their spacing.
    QStyleOptionGroupBox frame;
    frame.initFrom(mLevelFrame);
    frame.text = mLevelFrame->title();
    frame.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    frame.lineWidth = 1;
    const int inside = mLevelFrame->style()
                           ->subControlRect(QStyle::CC_GroupBox, &frame,
                                            QStyle::SC_GroupBoxContents, mLevelFrame)
                           .top();
    if (const int below = inside - mChkHouseholds->y(); below > 0)
        for (QCheckBox* box : {mChkHouseholds, mChkIndividuals})
            box->move(box->x(), box->y() + below);
}

void FindWindow::buildControls(const QString& householdCaption, const QString& fieldFrameName)
{
    auto* client = new QWidget(this);
    client->setObjectName(u"client"_s);
    setCentralWidget(client);

    auto named = [](QWidget* widget, const QString& name) {
        widget->setObjectName(name);
        return widget;
    };
    mLblShowTypes = new QLabel(u"Search Text:"_s, client);
    named(mLblShowTypes, u"lblShowTypes"_s);
    mTxtSearchText = new SearchTextBox(client);
    named(mTxtSearchText, u"txtSearchText"_s);
    mTxtSearchText->setMaxLength(kMaxSearchText);
    mTxtSearchText->setStyleSheet(u"QLineEdit { background: white; color: black; }"_s);
    mCmdSearch = new QPushButton(u"&Find Now"_s, client);
    named(mCmdSearch, u"cmdSearch"_s);
    mCmdSearch->setDefault(true);

    mLevelFrame = new QGroupBox(u"Search Level"_s, client);
    named(mLevelFrame, u"fraLevel"_s);
    mChkHouseholds = new QCheckBox(householdCaption, mLevelFrame);
    named(mChkHouseholds, u"chkHouseholds"_s);
    mChkIndividuals = new QCheckBox(u"Individuals"_s, mLevelFrame);
    named(mChkIndividuals, u"chkIndividuals"_s);

    mFieldFrame = new QGroupBox(u"Search Fields"_s, client);
    named(mFieldFrame, fieldFrameName);
    for (const FindBox& box : findBoxes(mEdition)) {
        auto* check = new QCheckBox(box.caption, mFieldFrame);
        check->setObjectName(box.name);
        mFieldBoxes.append(check);
    }

    mCmdAll = new QPushButton(u"&All"_s, client);
    named(mCmdAll, u"cmdAll"_s);
    mCmdClear = new QPushButton(u"C&lear"_s, mFieldFrame);
    named(mCmdClear, u"cmdClear"_s);
    mLabel1 = new QLabel(u"Search Results:"_s, client);
    named(mLabel1, u"Label1"_s);
    mLstFind = new QListWidget(client);
    named(mLstFind, u"lstFind"_s);
    mLstFind->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every line is one line of text: the list lays out a long one as it
    // fills without measuring each line at every turn.
    mLstFind->setUniformItemSizes(true);
    mCmdSelect = new QPushButton(u"&Select"_s, client);
    named(mCmdSelect, u"cmdSelect"_s);
    mCmdClose = new QPushButton(u"&Close"_s, client);
    named(mCmdClose, u"cmdClose"_s);
    mCmdHelp = new QPushButton(u"&Help"_s, client);
    named(mCmdHelp, u"cmdHelp"_s);

    connect(mCmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(mCmdAll, &QPushButton::clicked, this, [this] { cmdAll_Click(); });
    connect(mCmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(mCmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(mCmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(mCmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(mLstFind, &QListWidget::itemDoubleClicked, this, [this] { lstFind_DblClick(); });

    // Enter presses Find Now (the default button), Esc presses Close.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] { mCmdSearch->click(); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { mCmdClose->click(); });
}

void FindWindow::Form_Load()
{
    runProcedure(u"Form_Load", moduleName(), [&](Steps& step) {
        step(10, [&] {
            FoundRoofNumber = 0;
            FoundPersonName.clear();
        });
        step(20, [&] { CenterChild(this); });
        step(30, [&] { mCmdSelect->setEnabled(false); });
    });
}

// The window has no close box, but the window manager can still close it
// (Alt+F4, its title bar's menu): that closes it as Close does, bringing the
// address book back, instead of leaving the main window without it.
void FindWindow::Form_QueryUnload(bool& cancel, UnloadMode mode)
{
    if (mode != UnloadMode::ControlMenu || ShuttingDown)
        return;
    cancel = true;
    // After this unload has been refused: Close unloads the window itself.
    QMetaObject::invokeMethod(this, [this] { cmdClose_Click(); }, Qt::QueuedConnection);
}

void FindWindow::Form_Unload(bool& cancel)
{
    (void)cancel;
    stopSearch();
}

QCheckBox* FindWindow::fieldBox(const QString& name) const
{
    for (QCheckBox* box : mFieldBoxes)
        if (box->objectName() == name)
            return box;
    return nullptr;
}

QSet<QString> FindWindow::tickedFields() const
{
    QSet<QString> ticked;
    for (const QCheckBox* box : mFieldBoxes)
        if (box->isChecked())
            ticked.insert(box->objectName());
    return ticked;
}

QList<FindRow> FindWindow::resultRows() const
{
    QList<FindRow> rows;
    for (int i = 0; i < mLstFind->count(); ++i) {
        const QListWidgetItem* item = mLstFind->item(i);
        rows.append({item->text(), item->data(Qt::UserRole).toInt()});
    }
    return rows;
}

void FindWindow::cmdSearch_Click()
{
    const QString module = moduleName();
    runProcedure(u"cmdSearch_Click", module, [&](Steps& step) {
        FindRequest request;
        step(10, [&] { request.text = preparedSearchText(mTxtSearchText->text()); });
        if (step.test(20, [&] { return request.text.isEmpty(); })) {
            step(30, [&] {
                MsgBox(u"Must enter search text!"_s, StyleWarning, u"Search Text Not Entered"_s);
            });
            step(40, [&] { mTxtSearchText->setFocus(); });
            step.leave();
        }
        step(50, [&] {
            request.households = mChkHouseholds->isChecked();
            request.individuals = mChkIndividuals->isChecked();
            request.ticked = tickedFields();
        });
        if (step.test(60, [&] { return !request.households && !request.individuals; })) {
            step(70, [&] {
                MsgBox(u"Must select search level!"_s, StyleWarning, u"Search Level Not Selected"_s);
            });
            step(80, [&] { mChkHouseholds->setFocus(); });
            step.leave();
        }
        if (!checkFields())
            step.leave();

        step(90, [&] {
            stopSearch();
            mLstFind->clear();
            mCmdSelect->setEnabled(false);
        });
        step(100, [&] { startSearch(request); });
    });
}

void FindWindow::startSearch(const FindRequest& request)
{
    mRequest = request;
    mSearch = std::make_unique<FindSearch>(MainDatabase.path(), mEdition, request);
    mLstFind->setCursor(Qt::BusyCursor);
    mSearchPoll->start();
}

void FindWindow::takeFoundLines()
{
    if (!mSearch)
        return;
    // A bounded share of each turn, so that paints and input go on between.
    QElapsedTimer spent;
    spent.start();
    for (qsizetype added = 0; added < kFillLines && spent.elapsed() < kFillMs;) {
        const QList<FindRow> lines = mSearch->takeLines(256);
        if (lines.isEmpty())
            break;
        for (const FindRow& line : lines)
            mLstFind->addItem(new FoundLine(line));
        added += lines.size();
    }
    if (mSearch->done())
        finishSearch();
}

void FindWindow::finishSearch()
{
    const std::unique_ptr<FindSearch> search = std::move(mSearch);
    mSearchPoll->stop();
    mLstFind->unsetCursor();
    runProcedure(u"cmdSearch_Click", moduleName(), [&](Steps& step) {
        step(130, [&] {
            const QList<qsizetype>& places = search->positions();
            if (places.size() != mLstFind->count())
                return;
            for (int i = 0; i < mLstFind->count(); ++i)
                static_cast<FoundLine*>(mLstFind->item(i))->place = places[i];
            mLstFind->sortItems();
        });
        // A search that failed is searched again on Retry; Ignore shows what
        // it found.
        bool asked = false;
        bool again = false;
        step(135, [&] {
            if (!search->failure())
                return;
            if (asked) {
                again = true;
                return;
            }
            asked = true;
            std::rethrow_exception(search->failure());
        });
        if (again) {
            step(137, [&] {
                mLstFind->clear();
                startSearch(mRequest);
            });
            step.leave();
        }
        step(140, [&] {
            if (mLstFind->count() == 0) {
                auto* item = new QListWidgetItem(QString::fromUtf16(kNothingFound), mLstFind);
                item->setData(Qt::UserRole, 0);
                mCmdSelect->setEnabled(false);
            } else {
                mCmdSelect->setEnabled(true);
            }
        });
    });
}

void FindWindow::stopSearch()
{
    if (!mSearch)
        return;
    mSearchPoll->stop();
    mSearch.reset();
    mLstFind->unsetCursor();
}

void FindWindow::cmdAll_Click()
{
    runProcedure(u"cmdAll_Click", moduleName(), [&](Steps& step) {
        step(10, [&] {
            for (QCheckBox* box : mFieldBoxes)
                box->setChecked(true);
        });
    });
}

void FindWindow::cmdClear_Click()
{
    runProcedure(u"cmdClear_Click", moduleName(), [&](Steps& step) {
        step(10, [&] {
            for (QCheckBox* box : mFieldBoxes)
                box->setChecked(false);
        });
    });
}

void FindWindow::lstFind_DblClick()
{
    // Works on any line, "Nothing Found" included, while Select is disabled.
    cmdSelect_Click();
}

void FindWindow::cmdHelp_Click()
{
    runProcedure(u"cmdHelp_Click", moduleName(), [&](Steps& step) {
        step(10, [&] { ShowHelp(u"2580"_s); });
    });
}

bool FindWindow::chosenRow(FindRow& row)
{
    const QList<QListWidgetItem*> selected = mLstFind->selectedItems();
    if (selected.isEmpty()) {
        MsgBox(u"You must select a name before pressing this button"_s, vbOKOnly, u"Error"_s);
        return false;
    }
    row = {selected.first()->text(), selected.first()->data(Qt::UserRole).toInt()};
    // The window goes with the hit: a search still filling the list ends.
    stopSearch();
    return true;
}

} // namespace pendrel
