#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pendrel {

// A staged copy: a file that a load writes into a folder beside a Schema.ini
// of its own (writeSchemaIni, which marks it), reads through the text driver
// and removes again. While the load runs it holds a lock on the copy, so that
// the clean-up after a killed load (removeAbandonedStaging) tells a live
// staging from a dead one; the system frees the lock when the program dies.
class StagedCopy
{
public:
    // Creates the file at `path`, or empties one no live load holds. Raises
    // 70 when another load holds it, 61 on a full disk, 75 otherwise.
    explicit StagedCopy(const QString& path);
    // Removes the file, then gives up the lock.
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

// Whether a live load holds the staged copy at `path`.
bool isStagedCopyInUse(const QString& path);

// Removes what a killed load left in `folder`: a Schema.ini that opens with
// the staging mark, together with the staged copies its sections name;
// nothing while a live load still holds one of those copies. A Schema.ini
// without the mark is never touched, nor a copy without a marked Schema.ini
// beside it. Returns the paths removed; what cannot be removed stays, for
// the next time.
QStringList removeAbandonedStaging(const QString& folder);

} // namespace pendrel
