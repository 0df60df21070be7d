#pragma once

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pendrel {
class CupsPrinter;
class CupsService;
} // namespace pendrel

namespace pendrel::test {

// A CUPS scheduler of the test's own: its configuration, spool, logs and
// socket in a fresh folder, started from the system's cupsd and stopped (and
// its folder removed) when the object goes. While it runs, libcups in this
// process and the admin tools it runs talk to it alone.
//
// Its queues use the sample drivers the system ships and a `file:` device;
// they take jobs but are not started, so that each job stays as the
// scheduler received it, to be read back.
class PrivateScheduler
{
public:
    PrivateScheduler();
    ~PrivateScheduler();
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    // Empty when it runs; else why it could not be started.
    const QString& failure() const { return mFailure; }

    // Adds a queue on a sample driver ("laserjet.ppd", "generic.ppd") that
    // takes jobs; false (with failure() saying why) when it cannot.
    bool addQueue(const QString& name, const QString& driver);
    // Runs an admin tool (lpadmin, cupsreject, ...) against it.
    bool admin(const QString& tool, const QStringList& arguments);

    // The attributes of the last job the queue received, by name, each
    // value as text ("landscape", "Tray2"); empty when it has none.
    QHash<QString, QString> lastJob(const QString& queue) const;
    // How many jobs the queue holds.
    int jobCount(const QString& queue) const;
    // The document of the last job the queue received, as the scheduler
    // keeps it in its spool; empty when the queue has no job.
    QString lastDocument(const QString& queue) const;

    // Adds this user's own options for a queue to their lpoptions file, as
    // "InputSlot=Tray3"; the file goes again when the scheduler stops.
    void setUserOptions(const QString& queue, const QString& options);

private:
    bool fail(const QString& why);
    QList<QHash<QString, QString>> jobs(const QString& queue) const;

    QTemporaryDir mFolder;
    QString mSocket;
    QProcess mDaemon;
    QString mFailure;
    QString mUserOptions;
};

// One queue on the LaserJet sample driver of a scheduler of its own, as the
// program's printer sees it: while it lives, the installed CupsService is
// the one that asks libcups.
class SchedulerQueue
{
public:
    explicit SchedulerQueue(const QString& name = QStringLiteral("LaserJet"));
    ~SchedulerQueue();
    SchedulerQueue(const SchedulerQueue&) = delete;
    SchedulerQueue& operator=(const SchedulerQueue&) = delete;

    // Empty when the queue takes jobs; else why it does not.
    const QString& failure() const { return mScheduler.failure(); }
    const QString& name() const { return mName; }
    PrivateScheduler& scheduler() { return mScheduler; }
    // The queue as a printer of the collection.
    const std::shared_ptr<CupsPrinter>& device() const { return mDevice; }

    // Runs a print job: the document the queue received for it, or empty
    // when it did not receive one job.
    QString receive(const std::function<void()>& job);

private:
    PrivateScheduler mScheduler;
    std::unique_ptr<CupsService> mPrevious;
    QString mName;
    std::shared_ptr<CupsPrinter> mDevice;
};

} // namespace pendrel::test
