#include "shell/frmmdi.h"

#include "shell/copytoclipboard.h"

#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "data/startup/setup.h"
#include "foundation/common/isloaded.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/folders.h"
#include "foundation/help/help.h"
#include "foundation/help/helphook.h"
#include "foundation/helpers/webpage.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "foundation/windows/centerchild.h"
#include "foundation/windows/clsmonitors.h"
#include "foundation/windows/frameplacement.h"
#include "foundation/windows/mainwindowlimits.h"
#include "foundation/windows/mainwindowservices.h"
#include "foundation/windows/seticon.h"
#include "platform/dao/busywait.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"
#include "platform/windowsystem/windowmanager.h"
#include "shell/addressbookhost.h"
#include "shell/copytoclipboard.h"
#include "shell/formunloading.h"
#include "shell/frmabout.h"
#include "shell/frminit.h"
#include "shell/frmoptions.h"
#include "shell/placement.h"
#include "shell/programversion.h"
#include "shell/shellglobals.h"
#include "shell/shellhooks.h"
#include "shell/startuprepair.h"
#include "shell/supportsites.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <memory>
#include <utility>

namespace pendrel {

namespace {

// How long the main window stays in the normal state, moved or sized, before
// its frame counts as its normal place and size.
constexpr int NormalFrameSettleMs = 300;

QHash<QString, std::function<void()>>& commands()
{
    static QHash<QString, std::function<void()>> all;
    return all;
}

// The buttons of the toolbar, left to right: key, tool tip, picture text;
// an empty key is a separator, "*" the place of the font boxes.
struct ToolbarButton
{
    const char* key;
    const char* toolTip;
    const char* text;
};

const ToolbarButton kToolbar[] = {
    {"Home", "Display Address Listings Screen", "Home"},
    {"", "", ""},
    {"Address", "Address Report", "Address"},
    {"Phone", "Phone Report", "Phone"},
    {"Detail", "Detail Report", "Detail"},
    {"Custom", "Custom Report", "Custom"},
    {"Birthdays", "Birthday Report", "Birthday"},
    {"", "", ""},
    {"Labels", "Labels and Envelopes", "Labels"},
    {"", "", ""},
    {"find", "Search", "Find"},
    {"", "", ""},
    {"Print", "Print", "Print"},
    {"*", "", ""},
    {"Colors", "Font Color", "Color"},
    {"Bold", "Bold", "B"},
    {"Italic", "Italic", "I"},
    {"Left", "Align Left", ""},
    {"Center", "Center", ""},
    {"Right", "Align Right", ""},
    {"Grid", "Grid Lines", ""},
    {"", "", ""},
    {"Help", "Help", "Help"},
};

// The menu item each toolbar button repeats.
QString itemOfButton(const QString& key)
{
    static const QHash<QString, QString> items = {
        {QStringLiteral("Address"), QStringLiteral("mnuAddress")},
        {QStringLiteral("Phone"), QStringLiteral("mnuPhone")},
        {QStringLiteral("Detail"), QStringLiteral("mnuDetails")},
        {QStringLiteral("Custom"), QStringLiteral("mnuCustom")},
        {QStringLiteral("Birthdays"), QStringLiteral("mnuBirthDates")},
        {QStringLiteral("Labels"), QStringLiteral("mnuLabels")},
        {QStringLiteral("find"), QStringLiteral("mnuSearch")},
        {QStringLiteral("Print"), QStringLiteral("mnuPrint")},
        {QStringLiteral("Colors"), QStringLiteral("mnuFontColor")},
    };
    return items.value(key);
}

QSize screenSizeTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() : QSize(1024, 768);
    return QSize(pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height()));
}

} // namespace

frmMDI::frmMDI() : Form(QStringLiteral("frmMDI"))
{
    setWindowTitle(QStringLiteral("Korvex Pendrel"));
    mMdiArea = new QMdiArea(this);
    mMdiArea->setObjectName(QStringLiteral("MDIClient"));
    // A working window larger than the client area, or partly beyond it,
    // is scrolled to.
    mMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mMdiArea);
    buildMenus();
    buildToolbar();
    wireFontBoxes();
    resize(800, 600);
    mNormalFrameTimer = new QTimer(this);
    mNormalFrameTimer->setSingleShot(true);
    mNormalFrameTimer->setInterval(NormalFrameSettleMs);
    connect(mNormalFrameTimer, &QTimer::timeout, this, [this] {
        // Before the window manager has framed the window its frame counts
        // nothing: it is not its place yet.
        if (windowState() == Qt::WindowNoState && isVisible()
            && (!frameMargins(this).isNull() || !windowManagerFrames()))
            mNormalFrame = frameGeometry();
    });
}

namespace {

// The main window's services for the rooms that may not include the shell.
class ShellServices : public MainWindowServices
{
public:
    explicit ShellServices(frmMDI& window) : mWindow(window) {}

    void SetMenuOptions(const QString& mode) override { mWindow.SetMenuOptions(mode); }
    void setMenuState(const QString& mode) override { mWindow.setMenuState(mode); }
    void UnloadForms(Form* keep) override { pendrel::UnloadForms(keep); }
    void HideForms() override { pendrel::HideForms(); }
    void setChildVisible(Form* child, bool visible) override
    {
        mWindow.setChildVisible(child, visible);
    }
    void setMenuItemVisible(const QString& name, bool visible) override
    {
        if (QAction* item = mWindow.menuItem(name))
            item->setVisible(visible);
    }
    void setToolbarEnabled(bool enabled) override
    {
        if (mWindow.PNOToolbar)
            mWindow.PNOToolbar->setEnabled(enabled);
    }
    void setBusyPointer(bool busy) override
    {
        if (busy)
            mWindow.setCursor(Qt::WaitCursor);
        else
            mWindow.unsetCursor();
    }
    void showAddressBook() override { mWindow.showAddressBook(); }
    void closeAddressBook() override
    {
        if (Form* book = loadedAddressBook())
            Forms::unload(book);
    }
    void addressBookLoadListings() override
    {
        if (Form* book = addressBook())
            LoadListings(book);
    }
    void addressBookInitializePage() override
    {
        if (Form* book = addressBook())
            InitializePage(book);
    }

private:
    frmMDI& mWindow;
};

ShellServices* gShellServices = nullptr;

} // namespace

frmMDI::~frmMDI()
{
    if (fontTools() == this)
        setFontTools(nullptr);
    if (gShellServices && mainWindowServices() == gShellServices) {
        setMainWindowServices(nullptr);
        delete gShellServices;
        gShellServices = nullptr;
    }
}

frmMDI* frmMDI::instance()
{
    return qobject_cast<frmMDI*>(Forms::find(QStringLiteral("frmMDI")));
}

QAction* frmMDI::addItem(QMenu* menu, const char* name, const QString& caption,
                         const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(caption);
    const QString itemName = QString::fromLatin1(name);
    item->setObjectName(itemName);
    item->setShortcut(shortcut);
    // A window's own editing keys (select all in a text box) come first.
    item->setShortcutContext(Qt::WindowShortcut);
    mItems.insert(itemName, item);
    connect(item, &QAction::triggered, this, [this, itemName] { runCommand(itemName); });
    return item;
}

void frmMDI::buildMenus()
{
    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        mMenus.insert(m->objectName(), m);
        return m;
    };

    QMenu* file = addMenu("mnuFile", QStringLiteral("&File"));
    addItem(file, "mnuPageSetup", QStringLiteral("Page Set&up..."));
    addItem(file, "mnuPrint", QStringLiteral("&Print"), QKeySequence(QStringLiteral("Ctrl+P")));
    addItem(file, "mnuPrinterSetup", QStringLiteral("Printer &Setup..."));
    file->addSeparator();
    addItem(file, "mnuBackUp", QStringLiteral("&Back Up Database..."));
    addItem(file, "mnuRestore", QStringLiteral("&Restore Database..."));
    file->addSeparator();
    addItem(file, "mnuExitProgram", QStringLiteral("E&xit Program"));

    QMenu* edit = addMenu("mnu_Edit", QStringLiteral("&Edit"));
    addItem(edit, "mnu_Font", QStringLiteral("F&ont..."));
    addItem(edit, "mnuFontColor", QStringLiteral("Font &Color..."));
    edit->addSeparator();
    addItem(edit, "mnuSearch", QStringLiteral("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    edit->addSeparator();
    addItem(edit, "mnAssignType", QStringLiteral("&Assign Address Type..."));
    addItem(edit, "mnRemoveType", QStringLiteral("&Remove Address Type..."));
    addItem(edit, "mnDuplicateEntry", QStringLiteral("&Duplicate Entry"))->setVisible(false);
    addItem(edit, "mnCopyClipboard", QStringLiteral("Copy to C&lipboard"));

    QMenu* reports = addMenu("mnuReport", QStringLiteral("&Reports"));
    addItem(reports, "mnuAddress", QStringLiteral("&Address"), QKeySequence(QStringLiteral("Ctrl+A")));
    addItem(reports, "mnuPhone", QStringLiteral("&Phone"));
    addItem(reports, "mnuDetails", QStringLiteral("&Details"));
    addItem(reports, "mnuCustom", QStringLiteral("&Custom"));
    addItem(reports, "mnuBirthDates", QStringLiteral("&Birthday"), QKeySequence(QStringLiteral("Ctrl+B")));
    reports->addSeparator();
    addItem(reports, "mnuLabels", QStringLiteral("&Labels and Envelopes"),
            QKeySequence(QStringLiteral("Ctrl+L")));
    reports->addSeparator();
    addItem(reports, "mnu_Reminders", QStringLiteral("&Reminders"));

    QMenu* tools = addMenu("mnuTools", QStringLiteral("&Tools"));
    addItem(tools, "mnuNameYourOwn", QStringLiteral("&Address Types..."));
    addItem(tools, "mnuEditCustom", QStringLiteral("&Custom Fields..."));
    tools->addSeparator();
    addItem(tools, "mnu_Options", QStringLiteral("&Options..."));
    addItem(tools, "mnuEnvelopePosition", QStringLiteral("&Envelope position..."));
    tools->addSeparator();
    addItem(tools, "mnuImport", QStringLiteral("&Import Names and Addresses..."));
    addItem(tools, "mnuExport", QStringLiteral("&Export Names and Addresses..."));
    tools->addSeparator();
    addItem(tools, "mnu_ImageLibrary", QStringLiteral("Image &Library Maintenance"));
    tools->addSeparator();
    addItem(tools, "mnuAutoDial", QStringLiteral("Auto&Dial..."), QKeySequence(QStringLiteral("Ctrl+D")));
    addItem(tools, "mnuResetLayout", QStringLiteral("Reset Layout to Default"))->setVisible(false);

    QMenu* help = addMenu("mnuHelp", QStringLiteral("&Help"));
    addItem(help, "mnuGettingStarted", QStringLiteral("&Help Topics"), QKeySequence(QStringLiteral("Ctrl+H")));
    addItem(help, "mnuFAQ", QStringLiteral("&Frequently Asked Questions"));
    addItem(help, "mnuQuickStartGuide", QStringLiteral("&Quick Start Guide"));
    addItem(help, "mnuReportHelp", QStringLiteral("&Report Help"), QKeySequence(Qt::Key_F1));
    help->addSeparator();
    addItem(help, "mn_techsupport", QStringLiteral("Quillon Technical Support Website"));
    addItem(help, "mn_SendUsYourData", QStringLiteral("Send Us Your Data..."));
    help->addSeparator();
    addItem(help, "mnuAbout", QStringLiteral("&About"));
}

void frmMDI::buildToolbar()
{
    PNOToolbar = addToolBar(QStringLiteral("PNOToolbar"));
    PNOToolbar->setObjectName(QStringLiteral("PNOToolbar"));
    PNOToolbar->setMovable(false);
    PNOToolbar->setFloatable(false);
    PNOToolbar->setFixedHeight(twipsToPixels(660));
    PNOToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    for (const ToolbarButton& entry : kToolbar) {
        const QString key = QString::fromLatin1(entry.key);
        if (key.isEmpty()) {
            PNOToolbar->addSeparator();
            continue;
        }
        if (key == u'*') {
            // The place of the font boxes, just right of the Print button.
            auto* holder = new QWidget(PNOToolbar);
            holder->setObjectName(QStringLiteral("FontBoxes"));
            holder->setFixedWidth(twipsToPixels(2800));
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(twipsToPixels(70), 0, 0, 0);
            row->setSpacing(twipsToPixels(70));
            cmbFonts = new QComboBox(holder);
            cmbFonts->setObjectName(QStringLiteral("cmbFonts"));
            cmbFontSize = new QComboBox(holder);
            cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
            row->addWidget(cmbFonts, 3);
            row->addWidget(cmbFontSize, 1);
            PNOToolbar->addWidget(holder);
            continue;
        }
        // The alignment and grid buttons are never shown: their actions stay
        // off the toolbar, where a hidden tool button would come back at the
        // toolbar's next layout and a hidden action would read as disabled.
        // They keep the enabled and pressed state the menu state gives them.
        const bool neverShown =
            key == u"Left" || key == u"Center" || key == u"Right" || key == u"Grid";
        QAction* button = neverShown ? new QAction(QString::fromLatin1(entry.text), this)
                                     : PNOToolbar->addAction(QString::fromLatin1(entry.text));
        button->setObjectName(key);
        button->setToolTip(QString::fromLatin1(entry.toolTip));
        button->setCheckable(true);
        mButtons.insert(key, button);
        connect(button, &QAction::triggered, this, [this, key, button] {
            // A click shows no pressed state of its own: the command decides.
            if (key != u"Bold" && key != u"Italic")
                button->setChecked(false);
            PNOToolbar_ButtonClick(key);
        });
    }
}

QAction* frmMDI::menuItem(const QString& name) const
{
    return mItems.value(name);
}

QMenu* frmMDI::menu(const QString& name) const
{
    return mMenus.value(name);
}

QAction* frmMDI::button(const QString& key) const
{
    return mButtons.value(key);
}

void frmMDI::setCommand(const QString& itemName, std::function<void()> command)
{
    if (command)
        commands().insert(itemName, std::move(command));
    else
        commands().remove(itemName);
}

void frmMDI::setChildVisible(Form* child, bool visible)
{
    if (child == nullptr)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget());
    // The area shows one window maximised at a time: a window that comes up
    // maximised restores the maximised one below it (the envelope preview
    // over a report), which is maximised again once the one above goes.
    QPointer<QMdiSubWindow> maximizedBelow = mMdiArea->activeSubWindow();
    if (!visible || maximizedBelow == sub || (maximizedBelow && !maximizedBelow->isMaximized()))
        maximizedBelow = nullptr;
    const bool opened = sub == nullptr && visible;
    if (opened) {
        // The place and size the window gave itself become its frame's: the
        // place where its own frame would stand (pos(), not the inside of a
        // frame that a window manager draws), so that a window put back
        // where it was stays there.
        const QRect placed(child->pos(), child->size());
        const bool maximized = child->isMaximized();
        child->setWindowState(Qt::WindowNoState);
        // That place is the client area's, unscrolled: the area is scrolled
        // back first, or the window would move by as much once what made the
        // area scroll is gone.
        mMdiArea->horizontalScrollBar()->setValue(0);
        mMdiArea->verticalScrollBar()->setValue(0);
        sub = mMdiArea->addSubWindow(child);
        sub->setGeometry(placed);
        if (maximized)
            sub->setWindowState(Qt::WindowMaximized);
        sub->setObjectName(child->objectName() + QStringLiteral("Frame"));
        // The frame goes with the window it holds.
        connect(child, &QObject::destroyed, sub, &QObject::deleteLater);
        connect(child, &Form::hidden, sub, &QWidget::hide);
        child->installEventFilter(this);
    }
    if (visible) {
        child->show();
        if (sub != nullptr) {
            sub->show();
            // A window of one fixed size gave the size of its inside: its
            // frame takes the title bar and borders besides, so that all of
            // the window shows, and keeps that size. The frame knows its
            // borders once it is shown.
            if (child->minimumSize() == child->maximumSize())
                sub->setFixedSize(child->size().grownBy(sub->contentsMargins()));
            if (opened)
                fitIntoArea(sub);
            mMdiArea->setActiveSubWindow(sub);
            if (maximizedBelow && sub->isMaximized() && !maximizedBelow->isMaximized())
                maximizeAgainWhenGone(child, maximizedBelow);
        }
    } else {
        child->hide();
        if (sub != nullptr)
            sub->hide();
    }
}

void frmMDI::fitIntoArea(QMdiSubWindow* sub)
{
    if (sub->isMaximized() || sub->isMinimized())
        return;
    // The client area without the scroll bars that a window beyond it brings.
    const QSize area = mMdiArea->contentsRect().size();
    QRect box = sub->geometry();
    if (sub->minimumSize() != sub->maximumSize()) {
        const QSize smallest = sub->minimumSize().expandedTo(sub->minimumSizeHint());
        box.setSize(box.size().boundedTo(area).expandedTo(smallest));
    }
    if (box.right() >= area.width())
        box.moveRight(area.width() - 1);
    if (box.bottom() >= area.height())
        box.moveBottom(area.height() - 1);
    if (box.left() < 0)
        box.moveLeft(0);
    if (box.top() < 0)
        box.moveTop(0);
    if (box != sub->geometry())
        sub->setGeometry(box);
}

void frmMDI::maximizeAgainWhenGone(Form* above, QMdiSubWindow* below)
{
    auto once = std::make_shared<QList<QMetaObject::Connection>>();
    auto gone = [once, below = QPointer<QMdiSubWindow>(below)] {
        for (const QMetaObject::Connection& connection : *once)
            QObject::disconnect(connection);
        if (below && below->isVisible() && !below->isMaximized())
            below->showMaximized();
    };
    once->append(connect(above, &Form::hidden, this, gone));
    once->append(connect(above, &QObject::destroyed, this, gone));
}

bool frmMDI::eventFilter(QObject* watched, QEvent* event)
{
    // A working window that shows itself brings its frame back with it.
    if (event->type() == QEvent::Show) {
        if (auto* child = qobject_cast<Form*>(watched)) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget()); sub && sub->isHidden())
                sub->show();
        }
    }
    return Form::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Start-up

void frmMDI::Form_Load()
{
    if (ShuttingDown)
        return;
    setShutDownHook(shellShutDown);
    setEditCustomMenuHook([this](bool visible) {
        if (QAction* item = menuItem(QStringLiteral("mnuEditCustom")))
            item->setVisible(visible);
    });
    setSplashCaptionHook([](const QString& caption) {
        if (auto* splash = qobject_cast<frmInit*>(Forms::find(QStringLiteral("frmInit"))))
            splash->lblInit->setText(caption);
    });
    setFontTools(this);
    installReportDispatch();
    delete gShellServices;
    gShellServices = new ShellServices(*this);
    setMainWindowServices(gShellServices);

    const auto waitsUnlimited = qScopeGuard([] { dao::limitBusyWaits(0); });
    runProcedure(u"MDIForm_Load", u"frmMDI", [&](Steps& step) {
        // The window was unloaded under the start-up (the program is ending).
        auto stopWhenUnloaded = [&] {
            if (!isFormLoaded())
                step.leave();
        };
        step(10, [&] { AllUserAppData = GetAllUserAppData(); });

        if (!CommandLineText.isEmpty()) {
            QString path = CommandLineText;
            path.remove(u'"');
            bool shown = false;
            step(20, [&] { shown = runDataViewer(path); });
            if (shown) {
                Forms::unload(this);
                step.leave();
            }
            message(QStringLiteral("No data viewer is available for: ") + path);
        }

        frmInit* splash = nullptr;
        step(30, [&] {
            splash = Forms::create<frmInit>();
            splash->lblInit->setText(QStringLiteral("Initializing Program"));
            splash->show();
            splash->raise();
            QApplication::setOverrideCursor(Qt::WaitCursor);
        });
        DoEvents();
        step(40, [&] {
            CurrentActivity = QStringLiteral(" ");
            StartupInProgress = true;
            FullDiskToldAtStartUp = false;
            ReturnToAddressBook = true;
            // However long another user keeps saving, no wait for the lock
            // outlasts one held-file wait: the start's tries (heldfiles.h)
            // then bound how long the start waits in all.
            dao::limitBusyWaits(kHeldFileWaitMs);
        });
        step(50, [&] {
            AppSubFolder = ProductName;
            if (IsThisOfficeEdition())
                AppSubFolder += OfficeFolderSuffix;
        });
        step(60, [&] { EditionCode = IsThisOfficeEdition() ? QStringLiteral("pno") : QStringLiteral("pnd"); });
        step(70, [&] { SetHelpPath(); });
        step(80, [&] { Setup(); });
        stopWhenUnloaded();
        step(90, [&] {
            const bool office = IsThisOfficeEdition();
            setWindowTitle((office ? QStringLiteral("Korvex Pendrel Office Edition")
                                   : QStringLiteral("Korvex Pendrel"))
                           + u' ' + versionText());
            SetIcon(this, office ? QStringLiteral("PNO") : QStringLiteral("PND"), true);
        });
        step(100, [&] {
            Forms::load(new frmAbout(false));
            Forms::load(new frmAbout(true));
        });
        step(110, [&] { FixRoofTypes(); });
        DoEvents();
        stopWhenUnloaded();
        // The selections are written once the window shows (step 150):
        // another user's write on the options database is waited for here,
        // with the splash up, so that the window never shows and then stops
        // answering while it waits.
        step(115, [&] { const dao::TransactionGuard writable(OptionsDatabase); });
        step(120, [&] { placeAtStartUp(); });
        DoEvents();
        step(130, [&] { SetMenuOptions(QStringLiteral("Beg")); });
        step(140, [&] { menuItem(QStringLiteral("mnuReportHelp"))->setVisible(false); });
        step(150, [&] { LoadSelections(); });
        DoEvents();
        stopWhenUnloaded();
        step(160, [&] { showAddressBook(); });
        step(165, [&] { openPendingReminderReport(); });
        step(170, [&] {
            QApplication::restoreOverrideCursor();
            if (Form* init = Forms::find(QStringLiteral("frmInit")))
                Forms::unload(init);
        });
        step(180, [&] {
            if (!mStartedMinimized)
                runReminderAlert();
        });
        step(190, [&] { StartupInProgress = false; });
    });
}

void frmMDI::showAddressBook()
{
    Form* book = addressBook();
    if (book == nullptr)
        return;
    setChildVisible(book, true);
    if (QWidget* list = lstAddressBook(book))
        list->setFocus();
    DoEvents();
}

void frmMDI::placeAtStartUp()
{
    clsMonitors monitors;
    const QRect desktop(monitors.DesktopLeft(), monitors.DesktopTop(), monitors.DesktopWidth(),
                        monitors.DesktopHeight());

    // Shown once out of sight, to learn whether the program starts minimised,
    // then moved into place without being hidden in between: a window hidden
    // and shown again before the window manager has taken it in can be left
    // unmapped by it, with nothing on the screen while the program runs.
    move(0, twipsToPixels(screenSizeTwips().height() + 1000));
    show();
    mStartedMinimized = isMinimized();
    setWindowState(Qt::WindowNoState);
    HookMainWindow(this);

    const StartPlacement place = startPlacement(
        [](int option, int defaultValue) { return GetNOption(option, defaultValue); },
        screenSizeTwips(), desktop, mStartedMinimized,
        [this] { return ReminderAlertBeforeAddressBook(); });

    // The stored place and size are the frame's, title bar and borders
    // included; it comes back wholly on a screen that is there, so that its
    // title bar can be taken hold of.
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QRect outer(twipsToPixels(place.left), twipsToPixels(place.top),
                      twipsToPixels(place.width), twipsToPixels(place.height));
    // Maximised or minimised once the frame stands where it belongs, so that
    // the window comes back there from full screen.
    show();
    const QRect placed = keepOnScreen(outer, screens);
    placeFrame(this, placed, [this, placed, state = place.state] {
        mNormalFrameTimer->stop();
        mNormalFrame = placed;
        if (state == StateMaximized)
            showMaximized();
        else if (state == StateMinimized)
            showMinimized();
        else
            showNormal();
    });
    mPlaced = true;
}

void frmMDI::FixRoofTypes()
{
    pendrel::FixRoofTypes();
}

void frmMDI::LoadSelections()
{
    pendrel::LoadSelections();
}

// ---------------------------------------------------------------------------
// Resize

void frmMDI::resizeEvent(QResizeEvent* event)
{
    Form::resizeEvent(event);
    awaitNormalFrame();
    MDIForm_Resize();
}

void frmMDI::moveEvent(QMoveEvent* event)
{
    Form::moveEvent(event);
    awaitNormalFrame();
}

void frmMDI::focusWorkingWindow()
{
    if (Form* book = loadedAddressBook(); book != nullptr && book->isVisible()) {
        if (QWidget* list = lstAddressBook(book))
            list->setFocus();
        return;
    }
    const QList<QMdiSubWindow*> stacked = mMdiArea->subWindowList(QMdiArea::StackingOrder);
    for (auto sub = stacked.rbegin(); sub != stacked.rend(); ++sub) {
        if (!(*sub)->isVisible() || (*sub)->widget() == nullptr)
            continue;
        mMdiArea->setActiveSubWindow(*sub);
        // The area activates a window it took for active already without
        // moving the focus: the window's first control takes it then, as a
        // window taking input gives it.
        QWidget* window = (*sub)->widget();
        if (window->isAncestorOf(QApplication::focusWidget()) || focusWidget() != nullptr)
            return;
        for (QWidget* next = window->nextInFocusChain(); next != window && window->isAncestorOf(next);
             next = next->nextInFocusChain()) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::ActiveWindowFocusReason);
                return;
            }
        }
        window->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
}

void frmMDI::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    // A modal window disables the main window, and a working window that
    // came up meanwhile (the address book back, a report loaded afresh by
    // the dialog's OK) could not take the focus: it takes it as the main
    // window takes input again, or the keys typed next go nowhere.
    if (event->type() == QEvent::EnabledChange && isEnabled() && focusWidget() == nullptr)
        focusWorkingWindow();
    if (event->type() == QEvent::WindowStateChange) {
        awaitNormalFrame();
        fillScreenWithoutWindowManager(static_cast<QWindowStateChangeEvent*>(event)->oldState());
    }
}

void frmMDI::fillScreenWithoutWindowManager(Qt::WindowStates before)
{
    if (windowSystemMaximizes() || windowHandle() == nullptr)
        return;
    const auto filling = [](Qt::WindowStates state) {
        return (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
               && !(state & Qt::WindowMinimized);
    };
    // The window system's window is sized, not the widget: a widget sized
    // while maximised would count as normal from then on.
    if (filling(windowState()) && !filling(before)) {
        mBeforeFilling = normalGeometry();
        if (const QScreen* where = screen())
            windowHandle()->setGeometry(where->availableGeometry());
    } else if (windowState() == Qt::WindowNoState && filling(before) && mBeforeFilling.isValid()) {
        windowHandle()->setGeometry(std::exchange(mBeforeFilling, QRect()));
    }
}

void frmMDI::awaitNormalFrame()
{
    if (windowState() == Qt::WindowNoState)
        mNormalFrameTimer->start();
    else
        mNormalFrameTimer->stop();
}

void frmMDI::MDIForm_Resize()
{
    if (mResizeInProgress || StartupInProgress || !isFormLoaded())
        return;
    mResizeInProgress = true;
    DoEvents();
    if (isMinimized()) {
        mResizeInProgress = false;
        return;
    }
    DoEvents();
    if (Form* book = loadedAddressBook()) {
        QWidget* frame = book->parentWidget() ? book->parentWidget() : book;
        // The client area without the scroll bars that a window beyond it brings.
        const QSize inner = mMdiArea->contentsRect().size();
        if (frame->width() > inner.width())
            frame->resize(inner.width(), frame->height());
        if (frame->height() > inner.height())
            frame->resize(frame->width(), inner.height());
    }
    if (QMdiSubWindow* active = mMdiArea->activeSubWindow()) {
        if (active->x() < 0)
            active->move(0, active->y());
        if (active->y() < 0)
            active->move(active->x(), 0);
    }
    DoEvents();
    mResizeInProgress = false;
}

// ---------------------------------------------------------------------------
// Ending

void frmMDI::sessionEnding()
{
    Forms::unload(this, UnloadMode::AppWindows);
}

void frmMDI::Form_QueryUnload(bool& /*cancel*/, UnloadMode /*mode*/)
{
    ShuttingDown = true;
}

void frmMDI::saveGeometryOptions(bool maximized, bool minimized)
{
    // The frame's place and size in the normal state, title bar and borders
    // included, as the start-up puts them back: a maximised or minimised
    // window keeps those it had before, which it comes back to from full
    // screen after the next start too (one never kept in the normal state
    // takes the inside Qt knows of, with the frame it has now).
    QRect outer = frameGeometry();
    if (maximized || minimized) {
        const QRect normal = normalGeometry();
        if (mNormalFrame.isValid())
            outer = mNormalFrame;
        else if (normal.isValid())
            outer = normal.marginsAdded(frameMargins(this));
    }
    SetNOption(705, pixelsToTwips(outer.top()));
    SetNOption(706, pixelsToTwips(outer.left()));
    SetNOption(707, pixelsToTwips(outer.width()));
    SetNOption(708, pixelsToTwips(outer.height()));
    SetNOption(709, maximized ? int(StateMaximized) : minimized ? int(StateMinimized) : int(StateNormal));
}

void frmMDI::Form_Unload(bool& /*cancel*/)
{
    const bool maximized = isMaximized();
    const bool minimized = isMinimized();
    UnloadForms(this);
    UnhookMainWindow(this);
    hide();
    ShuttingDown = true;
    DoEvents();

    // The current stock.
    if (mPlaced && (OptionsDatabase.isOpen() || MainDatabase.isOpen()))
        SetSOption(1, CurrentStock);

    for (Form* form : Forms::loaded())
        if (form != this)
            Forms::unload(form);

    QStringList stayed;
    for (Form* form : Forms::loaded())
        if (form != this)
            stayed << form->name();
    if (!stayed.isEmpty()) {
        QString names;
        for (const QString& name : stayed)
            names += name + u' ';
        MsgBox(QStringLiteral("Something made ") + names + QStringLiteral(" not close correctly"),
               vbOKOnly);
    }
    DoEvents();

    // Hidden now, the window keeps the place, size and state it had last.
    if (mPlaced && (OptionsDatabase.isOpen() || MainDatabase.isOpen()))
        saveGeometryOptions(maximized, minimized);

    // From the close of the databases on, nothing that is still queued runs
    // before the program ends: it would meet closed databases and windows
    // half gone.
    const EventsHeld held;
    closeBothDatabases();
    runAutoBackup();
    if (Form* debug = Forms::find(QStringLiteral("frmDebug")))
        Forms::unload(debug);

    setShutDownHook({});
    setEditCustomMenuHook({});
    setSplashCaptionHook({});
    setFontTools(nullptr);
    removeReportDispatch();
    setMainWindowServices(nullptr);
    // The window's end (its terminate event).
    ReturnToAddressBook = false;
    quitEventLoops();
}

// ---------------------------------------------------------------------------
// Commands

void frmMDI::runCommand(const QString& itemName)
{
    static const QHash<QString, void (frmMDI::*)()> own = {
        {QStringLiteral("mnuExitProgram"), &frmMDI::mnuExitProgram_Click},
        {QStringLiteral("mnu_Reminders"), &frmMDI::mnu_Reminders_Click},
        {QStringLiteral("mnu_Options"), &frmMDI::mnu_Options_Click},
        {QStringLiteral("mnuGettingStarted"), &frmMDI::mnuGettingStarted_Click},
        {QStringLiteral("mnuFAQ"), &frmMDI::mnuFAQ_Click},
        {QStringLiteral("mnuQuickStartGuide"), &frmMDI::mnuQuickStartGuide_Click},
        {QStringLiteral("mn_techsupport"), &frmMDI::mn_techsupport_Click},
        {QStringLiteral("mnuAbout"), &frmMDI::mnuAbout_Click},
        {QStringLiteral("mnuSearch"), &frmMDI::mnuSearch_Click},
        {QStringLiteral("mnuAutoDial"), &frmMDI::mnuAutoDial_Click},
        {QStringLiteral("mnuEditCustom"), &frmMDI::mnuEditCustom_Click},
        {QStringLiteral("mnCopyClipboard"), &frmMDI::mnCopyClipboard_Click},
        {QStringLiteral("mnuAddress"), &frmMDI::mnuAddress_Click},
        {QStringLiteral("mnuPhone"), &frmMDI::mnuPhone_Click},
        {QStringLiteral("mnuDetails"), &frmMDI::mnuDetails_Click},
        {QStringLiteral("mnuCustom"), &frmMDI::mnuCustom_Click},
        {QStringLiteral("mnuBirthDates"), &frmMDI::mnuBirthDates_Click},
        {QStringLiteral("mnuLabels"), &frmMDI::mnuLabels_Click},
        {QStringLiteral("mnuBackUp"), &frmMDI::mnuBackUp_Click},
        {QStringLiteral("mnuRestore"), &frmMDI::mnuRestore_Click},
        {QStringLiteral("mnuPrint"), &frmMDI::mnuPrint_Click},
        {QStringLiteral("mnuPrinterSetup"), &frmMDI::mnuPrinterSetup_Click},
        {QStringLiteral("mnuPageSetup"), &frmMDI::mnuPageSetup_Click},
        {QStringLiteral("mnuReportHelp"), &frmMDI::mnuReportHelp_Click},
        {QStringLiteral("mnu_Font"), &frmMDI::mnu_Font_Click},
        {QStringLiteral("mnuFontColor"), &frmMDI::mnuFontColor_Click},
        {QStringLiteral("mnuImport"), &frmMDI::mnuImport_Click},
        {QStringLiteral("mnuExport"), &frmMDI::mnuExport_Click},
        {QStringLiteral("mn_SendUsYourData"), &frmMDI::mn_SendUsYourData_Click},
    };
    const QString procedure = itemName + QStringLiteral("_Click");
    runProcedure(procedure, u"frmMDI", [&](Steps& step) {
        step(10, [&] {
            if (auto handler = own.value(itemName))
                (this->*handler)();
            else if (auto command = commands().value(itemName))
                command();
        });
    });
}

void frmMDI::PNOToolbar_ButtonClick(const QString& key)
{
    runProcedure(u"PNOToolbar_ButtonClick", u"frmMDI", [&](Steps& step) {
        if (key == u"Home") {
            step(10, [&] { UnloadForms(this); });
            step(20, [&] { CurrentActivity = QStringLiteral("S"); });
            step(30, [&] { SetMenuOptions(QStringLiteral("Select")); });
        } else if (key == u"Help") {
            step(40, [&] { menu(QStringLiteral("mnuHelp"))->popup(QCursor::pos()); });
        } else if (key == u"Bold") {
            step(50, [&] { FormatBoldClick(); });
        } else if (key == u"Italic") {
            step(60, [&] { FormatItalicClick(); });
        } else if (const QString item = itemOfButton(key); !item.isEmpty()) {
            step(70, [&] { runCommand(item); });
        }
    });
}

void frmMDI::mnuExitProgram_Click()
{
    ReturnToAddressBook = false;
    ShutDown();
}

void frmMDI::mnu_Reminders_Click()
{
    const double birthdays = GetNOption(160, 0);
    const double anniversaries = GetNOption(161, 0);
    if (birthdays == 0 && anniversaries == 0) {
        MsgBox(QStringLiteral("You don't have any reminders set to display.  Click on the Tools "
                              "Menu and select Options to turn on reminders"),
               vbOKOnly, QStringLiteral("No Reminders Defined"));
        return;
    }
    runLoadReport(QStringLiteral("R"), 9);
}

void frmMDI::mnu_Options_Click()
{
    auto* options = Forms::create<frmOptions>();
    options->showModal();
}

void frmMDI::mnuGettingStarted_Click()
{
    openHelpTopic(2070, this);
}

void frmMDI::mnuFAQ_Click()
{
    openHelpTopic(2085, this);
}

void frmMDI::mnuQuickStartGuide_Click()
{
    openHelpTopic(2080, this);
}

void frmMDI::mn_techsupport_Click()
{
    Webpage(TechnicalSupportAddress);
}

void frmMDI::mnuAbout_Click()
{
    const QString name = IsThisOfficeEdition() ? QStringLiteral("frmAboutOE") : QStringLiteral("frmAbout");
    auto* about = qobject_cast<frmAbout*>(Forms::find(name));
    if (about == nullptr)
        about = Forms::create<frmAbout>(IsThisOfficeEdition());
    CenterChild(about, this);
    about->show();
    about->raise();
}

void frmMDI::mnuSearch_Click()
{
    // Find already open comes forward as the user left it: its text, ticks
    // and results stay.
    for (const QString& name : {QStringLiteral("frmSearch"), QStringLiteral("frmSearchOE")}) {
        Form* find = Forms::find(name);
        if (find != nullptr && find->isFormLoaded() && find->isVisible()) {
            find->raise();
            find->activateWindow();
            return;
        }
    }
    UnloadForms(this);
    if (auto command = commands().value(QStringLiteral("mnuSearch")))
        command();
}

void frmMDI::mnuAutoDial_Click()
{
    setCursor(Qt::WaitCursor);
    if (auto command = commands().value(QStringLiteral("mnuAutoDial")))
        command();
    unsetCursor();
    activateWindow();
}

void frmMDI::mnuEditCustom_Click()
{
    // The dialog's command refreshes the Office address book itself.
    if (auto command = commands().value(QStringLiteral("mnuEditCustom")))
        command();
}

void frmMDI::mnCopyClipboard_Click()
{
    copyListingsToClipboard();
}

// ---------------------------------------------------------------------------
// Font tools

void frmMDI::setToolbarButtonValue(const QString& key, int value)
{
    if (QAction* b = button(key))
        b->setChecked(value == 1);
}

QStringList frmMDI::fontNameEntries() const
{
    QStringList entries;
    for (int i = 0; i < cmbFonts->count(); ++i)
        entries << cmbFonts->itemText(i);
    return entries;
}

void frmMDI::selectFontNameEntry(int index)
{
    const QSignalBlocker blocker(cmbFonts);
    cmbFonts->setCurrentIndex(index);
}

void frmMDI::setFontSizeText(const QString& text)
{
    const QSignalBlocker blocker(cmbFontSize);
    const int index = cmbFontSize->findText(text);
    if (cmbFontSize->isEditable())
        cmbFontSize->setEditText(text);
    else
        cmbFontSize->setCurrentIndex(index);
}

void frmMDI::RefreshOEReport()
{
    runCommand(QStringLiteral("RefreshOEReport"));
}

void frmMDI::LoadEnvix()
{
    runCommand(QStringLiteral("LoadEnvix"));
}

void frmMDI::RefreshReport()
{
    runCommand(QStringLiteral("RefreshReport"));
}

QStringList frmMDI::fontSizeEntries()
{
    QStringList sizes;
    for (int size = 6; size <= 12; ++size)
        sizes << QString::number(size);
    for (int size = 14; size <= 28; ++size)
        sizes << QString::number(size);
    sizes << QStringLiteral("36") << QStringLiteral("48") << QStringLiteral("72");
    return sizes;
}

} // namespace pendrel
