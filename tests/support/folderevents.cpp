/*
 * Records what happens to the entries of one folder through a non-blocking inotify watch. The
 * kernel queues the events from construction on, and each query first drains that queue into one
 * growing list, then answers from the whole list. Nothing is ever dropped from the list, so an
 * answer covers the watch's full life, not the time since the last query.
 */
#include "tests/support/folderevents.h"

#include <QFile>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace pendrel::test {

FolderEvents::FolderEvents(const QString& folder)
{
    mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If either step fails the descriptor ends as -1, so watching() is false and the queries
    // answer from an empty list.
    if (mFd >= 0
        && ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(),
                               IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ATTRIB)
               < 0) {
        ::close(mFd);
        mFd = -1;
    }
}

FolderEvents::~FolderEvents()
{
    if (mFd >= 0)
        ::close(mFd);
}

void FolderEvents::read()
{
    if (mFd < 0)
        return;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(mFd, buffer, sizeof buffer);
        // With the queue empty a non-blocking read gives -1 instead of waiting, which ends the
        // loop.
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The step is taken before the skip below, so an event without a name, such as one
            // about the folder itself, cannot stall the loop.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len == 0)
                continue;
            Kind kind = Kind::Removed;
            if (event->mask & IN_CREATE)
                kind = Kind::Created;
            else if (event->mask & IN_MOVED_TO)
                kind = Kind::RenamedTo;
            else if (event->mask & IN_MOVED_FROM)
                kind = Kind::RenamedFrom;
            else if (event->mask & IN_ATTRIB)
                kind = Kind::Changed;
            mEvents.append({kind, QFile::decodeName(event->name), (event->mask & IN_ISDIR) != 0});
        }
    }
}

const QList<FolderEvents::Event>& FolderEvents::events()
{
    read();
    return mEvents;
}

namespace {

// Whether the name is the one the system shows for a file made without a name
// (O_TMPFILE), which no one can open by a name until it is linked in.
bool isUnnamedFile(const QString& name)
{
    static const QRegularExpression unnamed(QStringLiteral("^#\\d+$"));
    return unnamed.match(name).hasMatch();
}

} // namespace

QStringList FolderEvents::changedUnderTheirNames()
{
    read();
    QStringList changed;
    for (qsizetype i = 0; i < mEvents.size(); ++i) {
        const Event& event = mEvents.at(i);
        if (event.kind != Kind::Changed || changed.contains(event.name)
            || isUnnamedFile(event.name))
            continue;
        // A change under a name the entry then leaves by a rename was made
        // before it took its own.
        bool renamedAway = false;
        // The first later event of this name that is not another change decides. Created, Changed,
        // RenamedFrom for "a.tmp" leaves it out; Changed, then Removed, keeps it.
        for (qsizetype next = i + 1; next < mEvents.size(); ++next) {
            const Event& later = mEvents.at(next);
            if (later.name != event.name)
                continue;
            if (later.kind == Kind::RenamedFrom)
                renamedAway = true;
            if (later.kind != Kind::Changed)
                break;
        }
        if (!renamedAway)
            changed.append(event.name);
    }
    return changed;
}

bool FolderEvents::appeared(const QString& name)
{
    read();
    for (const Event& event : mEvents)
        if (event.name == name && (event.kind == Kind::Created || event.kind == Kind::RenamedTo))
            return true;
    return false;
}

} // namespace pendrel::test
