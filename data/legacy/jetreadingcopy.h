#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pendrel {

// A copy of a legacy Jet file in the program's database format, to read its
// rows from: every user table with every field, no indexes (see
// platform/jet/jetfilecopy.h). It lies in a temporary folder of its own,
// removed with the object.
class JetReadingCopy
{
public:
    // Raises what the copy raises (3024, 3343, 3049 for the file), 3051 when
    // no temporary folder can be made.
    explicit JetReadingCopy(const QString& source);

    JetReadingCopy(const JetReadingCopy&) = delete;
    JetReadingCopy& operator=(const JetReadingCopy&) = delete;

    const QString& path() const { return mPath; }

private:
    QTemporaryDir mFolder;
    QString mPath;
};

} // namespace pendrel
