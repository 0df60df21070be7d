#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pendrel {

// A copy of a legacy Jet file in the program's database format, to read its
// rows from (see platform/jet/jetfilecopy.h). It lies in a temporary folder
// of its own, removed with the object.
//
// What the copy holds: for reading another program's file, every user table
// with every field and no indexes; for reading a file of this program's,
// the file as the start converts it (its indexes too), so that a file the
// start could not convert is refused here as a damaged one.
enum class LegacyFileOf { AnotherProgram, ThisProgram };

class JetReadingCopy
{
public:
    // Raises what the copy raises (3024, 3343, 3049 for the file, also for
    // one of this program's that cannot be converted), 3051 when no
    // temporary folder can be made.
    explicit JetReadingCopy(const QString& source,
                            LegacyFileOf owner = LegacyFileOf::AnotherProgram);

    JetReadingCopy(const JetReadingCopy&) = delete;
    JetReadingCopy& operator=(const JetReadingCopy&) = delete;

    const QString& path() const { return mPath; }

private:
    QTemporaryDir mFolder;
    QString mPath;
};

} // namespace pendrel
