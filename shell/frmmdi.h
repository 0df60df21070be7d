#pragma once

#include "foundation/fonts/fonttools.h"
#include "platform/forms/form.h"
#include "shell/outputcommands.h"

#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace pendrel {

// The program's main window: the first window loaded and the last unloaded.
// Its load runs the program's start-up, its unload the end of the run; it
// holds the menus, the toolbar with the font boxes and, in its MDI area, the
// working windows.
class frmMDI : public Form, public FontTools
{
    Q_OBJECT

public:
    frmMDI();
    ~frmMDI() override;

    // The loaded main window, or nullptr.
    static frmMDI* instance();

    QMdiArea* mdiArea() const { return mMdiArea; }
    QToolBar* PNOToolbar = nullptr;
    QComboBox* cmbFonts = nullptr;
    QComboBox* cmbFontSize = nullptr;

    // A menu item by name (mnuPrint), a menu by name (mnuHelp), a toolbar
    // button by key ("find"); nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QAction* button(const QString& key) const;

    // Puts a working window into the MDI area and shows or hides it there.
    void setChildVisible(Form* child, bool visible);

    // The start-up's repair of the address-type assignments.
    void FixRoofTypes();
    // Selects every household and individual for the reports.
    void LoadSelections();

    // The menu and toolbar state of a screen mode: "Report" for report mode,
    // anything else for the address book.
    void SetMenuOptions(const QString& mode);
    // The same menus, toolbar buttons and font boxes, without hiding the
    // working windows or bringing up the address book: for a window that
    // comes back into view over what is shown already.
    void setMenuState(const QString& mode);

    // Commands of the menus and the toolbar.
    void mnuExitProgram_Click();
    void mnu_Reminders_Click();
    void mnu_Options_Click();
    void mnuGettingStarted_Click();
    void mnuFAQ_Click();
    void mnuQuickStartGuide_Click();
    void mn_techsupport_Click();
    void mnuAbout_Click();
    void mnuSearch_Click();
    void mnuAutoDial_Click();
    void mnuEditCustom_Click();
    void mnCopyClipboard_Click();
    void mnuBackUp_Click();
    void mnuRestore_Click();
    void PNOToolbar_ButtonClick(const QString& key);

    // Print, set-up and help for what is on screen, by CurrentActivity.
    void mnuPrint_Click();
    void mnuPrinterSetup_Click();
    void mnuPageSetup_Click();
    void mnuReportHelp_Click();
    // The working font and the label colour of the current view.
    void mnu_Font_Click();
    void mnuFontColor_Click();
    void cmbFonts_Click();
    void cmbFontSize_Click();
    // A key released in the size box; key code 13 (Enter) applies the size.
    void cmbFontSize_KeyUp(int keyCode, int shift);
    // Restores a maximised address book, its top and left kept on screen.
    void PNOToolbar_DblClick();
    // The exchange room's windows.
    void mnuImport_Click();
    void mnuExport_Click();
    void mn_SendUsYourData_Click();

    // Opens a report by code (its first character) and font slot: "B" and
    // "R" the date report window, any other the address report window,
    // loaded afresh each time. False when the report did not come up
    // because what it is built from (the selections, its font) could not
    // be stored: the screen then stays as it was.
    bool LoadReport(const QString& code, int fontSlot);
    // The report and label commands; Address, Details and Custom then show
    // their one-time hint.
    void mnuAddress_Click();
    void mnuPhone_Click();
    void mnuDetails_Click();
    void mnuCustom_Click();
    void mnuBirthDates_Click();
    void mnuLabels_Click();
    // The reminder alert; true when the user opened the reminder report.
    bool ReminderAlert();
    // The alert as a minimised start runs it, before the address book is
    // shown: a Report answer is kept for openPendingReminderReport, so that
    // showing the address book cannot hide the report.
    bool ReminderAlertBeforeAddressBook();
    // Opens the reminder report chosen that way; nothing when none was.
    void openPendingReminderReport();

    // Keeps the address-book window inside the client area and the active
    // working window in view; nothing while the start-up runs.
    void MDIForm_Resize();

    // The desktop session ends: the window is closed as when Windows logs off.
    void sessionEnding();

    // Loads the edition's address-book window when it is not loaded and
    // shows it in the client area with the listing focused.
    void showAddressBook();

    // Commands that other subsystems provide, by menu item name ("mnuSearch",
    // "mnuAutoDial", "mnuEditCustom", "mnuPrint", ...). A command without one
    // does nothing. An empty function removes it.
    static void setCommand(const QString& itemName, std::function<void()> command);

    // FontTools: what the font routines reach of the toolbar.
    void setToolbarButtonValue(const QString& key, int value) override;
    QStringList fontNameEntries() const override;
    void selectFontNameEntry(int index) override;
    void setFontSizeText(const QString& text) override;
    void RefreshOEReport() override;
    void LoadEnvix() override;
    void RefreshReport() override;

    // The 25 sizes the size box offers.
    static QStringList fontSizeEntries();

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Brings a window just opened in the client area inside it where it
    // can: moved in from the right and bottom but never past the left and
    // top, and when it can be sized, no larger than the area nor smaller
    // than it allows. The area's scroll bars reach the rest.
    void fitIntoArea(QMdiSubWindow* sub);
    // Gives the focus to the working window in front: the address book's
    // listing when the book is shown, else the area's top window.
    void focusWorkingWindow();
    // Maximises the window below again once the window above it goes.
    void maximizeAgainWhenGone(Form* above, QMdiSubWindow* below);

private:
    void buildMenus();
    void buildToolbar();
    void wireFontBoxes();
    void rebuildView(OutputOwner view);
    QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                     const QKeySequence& shortcut = {});
    void runCommand(const QString& itemName);
    void placeAtStartUp();
    void saveGeometryOptions(bool maximized, bool minimized);
    // Waits a moment after the window was moved or sized in the normal
    // state, or came back to it, before its frame counts as its normal
    // place and size (mNormalFrame); a change of state calls that off.
    void awaitNormalFrame();
    // Where no window manager acts on the maximised state, takes the
    // screen's available area as it is maximised and its normal place again
    // as it leaves that state.
    void fillScreenWithoutWindowManager(Qt::WindowStates before);
    void installReportDispatch();
    void removeReportDispatch();
    void applyMenuOptions(const QString& mode, bool placeWindows);

    QMdiArea* mMdiArea = nullptr;
    QHash<QString, QAction*> mItems;
    QHash<QString, QMenu*> mMenus;
    QHash<QString, QAction*> mButtons;
    bool mResizeInProgress = false;
    bool mStartedMinimized = false;
    // Whether the start put the window in its place: a start that ended
    // before it stores neither the place nor the stock at the end.
    bool mPlaced = false;
    bool mReminderReportPending = false;
    // The place and size of the frame, title bar and borders included, that
    // the window last kept in the normal state: those it comes back to from
    // full screen. A window manager that maximises the window may size it a
    // moment before it says so, and that size is no normal one.
    QRect mNormalFrame;
    QTimer* mNormalFrameTimer = nullptr;
    // The place the window filled the screen from (fillScreenWithoutWindowManager).
    QRect mBeforeFilling;
};

// SetMenuOptions on the loaded main window; nothing without one.
void SetMenuOptions(const QString& mode);

} // namespace pendrel
