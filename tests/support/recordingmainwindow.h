/*
 * Stands in for the main window's services and writes each call down as a line of text, in the
 * order made. Constructing it installs it as the current services, so code under test reaches it
 * through the usual lookup. Tests then compare the lines, or read the last toolbar and busy state
 * from the two flags. Apart from showing or hiding a child, the calls have no effect beyond the
 * record.
 */
#pragma once

// A main window's services that record every call, for windows tested
// without the shell: installed on construction, removed on destruction.

#include "foundation/windows/mainwindowservices.h"
#include "platform/forms/form.h"

#include <QStringList>

namespace pendrel::test {

class RecordingMainWindow : public MainWindowServices
{
public:
    RecordingMainWindow() { setMainWindowServices(this); }
    ~RecordingMainWindow() override
    {
        // Only uninstalls itself: if other services were installed meanwhile, they stay in place.
        if (mainWindowServices() == this)
            setMainWindowServices(nullptr);
    }

    // Each call as text: "SetMenuOptions Report", "setMenuState Select",
    // "UnloadForms frmLabels", "HideForms", "setChildVisible frmLabels 1",
    // "setMenuItemVisible mnuReportHelp 0", "setToolbarEnabled 0",
    // "setBusyPointer 1", "showAddressBook", "closeAddressBook",
    // "addressBookLoadListings", "addressBookInitializePage".
    QStringList calls;
    // Starts as enabled, and the busy flag as off, until the first call says otherwise.
    bool toolbarEnabled = true;
    bool busy = false;

    void SetMenuOptions(const QString& mode) override
    {
        calls.append(QStringLiteral("SetMenuOptions ") + mode);
    }
    void setMenuState(const QString& mode) override
    {
        calls.append(QStringLiteral("setMenuState ") + mode);
    }
    void UnloadForms(Form* keep) override
    {
        // Without a form to keep, the entry is "UnloadForms " with its trailing space, which an
        // exact comparison must include.
        calls.append(QStringLiteral("UnloadForms ") + (keep ? keep->objectName() : QString()));
    }
    void HideForms() override { calls.append(QStringLiteral("HideForms")); }
    void setChildVisible(Form* child, bool visible) override
    {
        calls.append(QStringLiteral("setChildVisible %1 %2")
                         .arg(child ? child->objectName() : QString())
                         .arg(visible ? 1 : 0));
        // The visibility is really changed, since the window under test may go on to depend on it.
        // A null child is only recorded.
        if (child)
            child->setVisible(visible);
    }
    void setMenuItemVisible(const QString& name, bool visible) override
    {
        calls.append(QStringLiteral("setMenuItemVisible %1 %2").arg(name).arg(visible ? 1 : 0));
    }
    void setToolbarEnabled(bool enabled) override
    {
        toolbarEnabled = enabled;
        calls.append(QStringLiteral("setToolbarEnabled %1").arg(enabled ? 1 : 0));
    }
    void setBusyPointer(bool value) override
    {
        busy = value;
        calls.append(QStringLiteral("setBusyPointer %1").arg(value ? 1 : 0));
    }

    void showAddressBook() override { calls.append(QStringLiteral("showAddressBook")); }
    void closeAddressBook() override { calls.append(QStringLiteral("closeAddressBook")); }
    void addressBookLoadListings() override
    {
        calls.append(QStringLiteral("addressBookLoadListings"));
    }
    void addressBookInitializePage() override
    {
        calls.append(QStringLiteral("addressBookInitializePage"));
    }
    // The calls whose text starts with `prefix`.
    QStringList callsStartingWith(const QString& prefix) const
    {
        // Matches keep their order and repeats, and upper and lower case differ: "setMenu" finds
        // setMenuState and setMenuItemVisible entries but not SetMenuOptions.
        QStringList found;
        for (const QString& call : calls)
            if (call.startsWith(prefix))
                found.append(call);
        return found;
    }
};

} // namespace pendrel::test
