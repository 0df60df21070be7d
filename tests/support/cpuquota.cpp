#include "tests/support/cpuquota.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace pendrel::test {

namespace {

const QString kController = u"/sys/fs/cgroup/cpu"_s;

bool writeTo(const QString& file, const QByteArray& value)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The kernel takes the value at the write, and refuses it there.
    return out.write(value) == value.size() && out.flush();
}

// The group the process began in, as the controller's folder below its
// root, read once before any thread moves.
const QString& startingGroup()
{
    static const QString group = [] {
        QFile mine(u"/proc/self/cgroup"_s);
        if (mine.open(QIODevice::ReadOnly))
            for (const QByteArray& line : mine.readAll().split('\n')) {
                // "1:cpu,cpuacct:/some/group"
                const QList<QByteArray> parts = line.split(':');
                if (parts.size() == 3 && parts.at(1).split(',').contains("cpu"))
                    return kController + QString::fromUtf8(parts.at(2));
            }
        return kController;
    }();
    return group;
}

QByteArray thisThread()
{
    return QByteArray::number(qlonglong(::syscall(SYS_gettid)));
}

} // namespace

CpuQuotaGroup::CpuQuotaGroup(int percent, int periodMs)
{
    if (!QFile::exists(kController + u"/cpu.cfs_quota_us"_s)) {
        failure = u"the kernel's CPU controller (cgroup v1) is not mounted at "_s + kController;
        return;
    }
    // Groups left by test programs killed before they could remove them.
    for (const QString& left : QDir(kController).entryList({u"pendrel-test-*"_s}, QDir::Dirs)) {
        const QString pid = left.section(u'-', 2, 2);
        if (!QFile::exists(u"/proc/"_s + pid))
            QDir(kController).rmdir(left);
    }
    static std::atomic<int> made{0};
    const QString folder = u"%1/pendrel-test-%2-%3"_s.arg(kController)
                               .arg(QCoreApplication::applicationPid())
                               .arg(made++);
    if (!QDir().mkdir(folder)) {
        failure = u"cannot make a CPU group at "_s + folder + u" (it takes root)"_s;
        return;
    }
    const int period = periodMs * 1000;
    if (!writeTo(folder + u"/cpu.cfs_period_us"_s, QByteArray::number(period))
        || !writeTo(folder + u"/cpu.cfs_quota_us"_s, QByteArray::number(period * percent / 100))) {
        failure = u"the CPU group at "_s + folder + u" takes no quota"_s;
        QDir().rmdir(folder);
        return;
    }
    path = folder;
}

CpuQuotaGroup::~CpuQuotaGroup()
{
    if (path.isEmpty())
        return;
    // A group is removed only once empty: what is left in it goes up first.
    QFile tasks(path + u"/tasks"_s);
    if (tasks.open(QIODevice::ReadOnly))
        for (const QByteArray& task : tasks.readAll().split('\n'))
            if (!task.isEmpty())
                writeTo(startingGroup() + u"/tasks"_s, task);
    QDir().rmdir(path);
}

bool joinCpuGroup(const QString& path)
{
    startingGroup();
    return writeTo(path + u"/tasks"_s, thisThread());
}

bool leaveCpuGroup()
{
    return writeTo(startingGroup() + u"/tasks"_s, thisThread());
}

} // namespace pendrel::test
