#pragma once

#include <QMainWindow>
#include <QString>

namespace pendrel {

// How a window is being closed, as its query-unload handler is told.
enum class UnloadMode {
    ControlMenu = 0,  // the user closed it from its title bar
    Code = 1,         // the program unloads it
    AppWindows = 2,   // the desktop session ends
    TaskManager = 3,
    MdiParent = 4,    // its main window closes
    OwnerForm = 5,
};

// A window of the program. It has a name (its object name, as the program
// knows it), a Tag text, and load/unload handlers that may refuse an unload.
// Loaded windows are kept in the forms registry, hidden ones included. The
// timers in a window's object tree belong to it: they stop when it unloads,
// and none of their handlers runs on it after that.
class Form : public QMainWindow
{
    Q_OBJECT

public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString name() const { return objectName(); }

    QString Tag;

    // True between load and unload.
    bool isFormLoaded() const { return mLoaded; }

    // Shows the window modally: every other loaded window is disabled until
    // this one is hidden or unloaded. It stays above the window it was shown
    // from, as a dialog does (keepAboveOwner).
    void showModal();

    // True while a modal show of this window waits.
    bool isShownModally() const { return mModalDepth > 0; }

signals:
    void hidden();

protected:
    // Handlers a window overrides. Setting cancel refuses the unload.
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(bool& cancel, UnloadMode mode) { (void)cancel; (void)mode; }
    virtual void Form_Unload(bool& cancel) { (void)cancel; }

    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Fits the placed controls to the fonts they are drawn in before the
    // window shows.
    void showEvent(QShowEvent* event) override;

private:
    friend class Forms;
    // Stops every timer of the window and keeps any that its code starts
    // again from firing while the window is unloaded.
    void stopTimers();

    bool mLoaded = false;
    int mModalDepth = 0;
    QObject* mTimerGuard = nullptr;
};

} // namespace pendrel
