#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pendrel {

// The program's own temporary files: a file on its way to a name (a copy, a
// compacted database, a lock file not yet whole) is made beside it as
// ".pendwin-tmp-<name>-XXXXXX", a hidden name no user would choose, and its
// maker holds a lock on it from the moment it is made until it is put in
// place or removed. A clean-up removes only files of that exact form whose
// lock it can take: a file a user made, whatever its name, is never touched,
// nor one that another running program is still making.

// The start of the name of every temporary file the program makes.
inline constexpr char16_t kOwnTemporaryPrefix[] = u".pendwin-tmp-";

// Makes a new, empty file beside `target` under a free temporary name of the
// program's own, with mode 0600, and takes the maker's lock on it. Returns the
// descriptor (closed on exec) and sets `made` to the path, or -1 with errno
// set. The lock lasts until releaseOwnTemporary(), or the process ends.
int makeOwnTemporary(const QString& target, QString& made);

// Lets go of the maker's lock and closes the descriptor. Call it only once no
// connection of this process has the file open (closing a descriptor drops
// the process's record locks on the file).
void releaseOwnTemporary(int fd);

// Lets go of the maker's lock only: the file, now under its own name, stays
// open as `fd`.
void dropMakingLock(int fd);

// A temporary file of the program's own, as above, removed with this object
// unless keep() says it was put in place.
class OwnTemporaryFile
{
public:
    OwnTemporaryFile() = default;
    explicit OwnTemporaryFile(const QString& target) : mTarget(target) {}
    ~OwnTemporaryFile();
    OwnTemporaryFile(OwnTemporaryFile&& other) noexcept;
    OwnTemporaryFile& operator=(OwnTemporaryFile&& other) noexcept;
    OwnTemporaryFile(const OwnTemporaryFile&) = delete;
    OwnTemporaryFile& operator=(const OwnTemporaryFile&) = delete;

    // Makes the file; false with errno set when it cannot be made.
    bool open();
    bool isOpen() const { return mFd >= 0; }
    QString fileName() const { return mPath; }
    int handle() const { return mFd; }

    // The file was renamed into place (or handed on): it stays, and the lock
    // is let go.
    void keep();
    // Removes the file now (while still held, so that no clean-up meets it
    // half gone) and lets the lock go.
    void remove();

private:
    QString mTarget;
    QString mPath;
    int mFd = -1;
};

// Whether a file name (without its folder) is one of the program's own
// temporary files, or a file an engine or helper keeps beside one.
bool isOwnTemporaryName(const QString& fileName);

// Removes from `folder` the program's own temporary files whose maker no
// longer holds them (a program killed while making them), with what an
// engine kept beside them; with `targetName`, only those made for a file of
// that name (in any letter case). Anything else stays, and so does what is
// no regular file. Returns the paths removed.
QStringList removeOwnTemporaries(const QString& folder, const QString& targetName = {});

} // namespace pendrel
