#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pendrel::test {

// What happens to the entries of one folder (not below it) while this lives,
// whichever process does it: the system's notes of each entry made (or linked
// in), renamed to or from a name, removed, or given other permissions or
// another owner there, kept in order until read.
class FolderEvents
{
public:
    enum class Kind { Created, RenamedTo, RenamedFrom, Removed, Changed };
    struct Event
    {
        Kind kind;
        QString name;
        bool folder;
    };

    explicit FolderEvents(const QString& folder);
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // Whether the folder is watched.
    bool watching() const { return mFd >= 0; }

    // Every event so far, in order.
    const QList<Event>& events();

    // The names under which an entry's permissions or owner changed: an entry
    // that was given them under a name of its own, and then renamed to its
    // name, is not among them. Others may have opened such an entry before
    // the change, with less.
    QStringList changedUnderTheirNames();

    // Whether an entry came to the name (made, linked in or renamed to it).
    bool appeared(const QString& name);

private:
    void read();

    int mFd = -1;
    QList<Event> mEvents;
};

} // namespace pendrel::test
