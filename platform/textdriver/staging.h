#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pendrel {

// A staged copy: a file that a load writes into a folder, reads through the
// text driver and removes again. A mark beside it (the copy's name with
// kCopyMarkSuffix, holding kStagingMark) lies there for as long as the copy
// does, so that the copy is told from a user's file also when the folder's
// Schema.ini is the user's. While the load runs it holds a lock on the copy,
// so that the clean-up after a killed load (removeAbandonedStaging) tells a
// live staging from a dead one; the system frees the lock when the program
// dies.
class StagedCopy
{
public:
    // Writes the mark, then creates the file at `path`, or empties one no
    // live load holds. Raises 70 when another load holds it, 61 on a full
    // disk, 75 otherwise.
    explicit StagedCopy(const QString& path);
    // Removes the file, gives up the lock, then removes the mark.
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // Appends bytes. Raises 61 on a full disk, 75 otherwise.
    void write(const QByteArray& bytes);

    const QString& path() const { return mPath; }

private:
    QString mPath;
    int mFd = -1;
};

// What a staged copy's mark adds to the copy's name.
inline constexpr char kCopyMarkSuffix[] = ".staging";

// Whether a live load holds the staged copy at `path`.
bool isStagedCopyInUse(const QString& path);

// Removes what a killed load left in `folder`: a Schema.ini that opens with
// the staging mark, together with the staged copies its sections name, and
// every marked copy with its mark; nothing while a live load still holds one
// of those copies. A Schema.ini without the mark is never touched, nor a
// copy that neither a marked Schema.ini nor a mark of its own names.
// Returns the paths removed; what cannot be removed stays, for the next
// time.
QStringList removeAbandonedStaging(const QString& folder);

} // namespace pendrel
