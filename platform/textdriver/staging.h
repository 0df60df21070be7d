#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pendrel {

// A staged copy: a file that a load writes into a folder, reads through the
// text driver and removes again. Each load's copy is its own: a new file
// under a name that no file of the folder had, so that several loads (of
// several users of a shared folder) go on side by side. A mark beside it
// (the copy's name with kCopyMarkSuffix, holding kStagingMark) lies there
// for as long as the copy does, so that the copy is told from a user's
// file. The load holds a lock on the mark and on the copy from before
// either bears its name until it removes them, so that the clean-up after
// a killed load (removeAbandonedStaging) tells a live staging from a dead
// one; the system frees the locks when the program dies.
class StagedCopy
{
public:
    // Makes the mark, then the empty copy, in `folder`: `prefix`, six letters
    // or digits and `suffix`. Raises 61 on a full disk, 75 otherwise.
    StagedCopy(const QString& folder, const QString& prefix, const QString& suffix);
    // Removes the file, then the mark, and gives up their locks.
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Appends bytes. Raises 61 on a full disk, 75 otherwise.
    void write(const QByteArray& bytes);

    const QString& path() const { return mPath; }

private:
    QString mPath;
    int mFd = -1;
    int mMarkFd = -1;
};

// What a staged copy's mark adds to the copy's name.
inline constexpr char kCopyMarkSuffix[] = ".staging";

// Whether a live load holds the staged copy, or the mark, at `path`.
bool isStagedCopyInUse(const QString& path);

// Removes what a killed load left in `folder`: every marked copy with its
// mark, unless a live load holds the mark; and a Schema.ini that opens with
// the staging mark (as loads of earlier versions wrote one), together with
// the staged copies its sections name, unless a live load holds one of
// them. A Schema.ini without the mark is never touched, nor a copy that
// neither a marked Schema.ini nor a mark of its own names. Returns the
// paths removed; what cannot be removed stays, for the next time.
QStringList removeAbandonedStaging(const QString& folder);

} // namespace pendrel
