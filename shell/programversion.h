#pragma once

#include <QString>

namespace pendrel {

// The version of this release: major, minor and revision.
constexpr int VersionMajor = 5;
constexpr int VersionMinor = 2;
constexpr int VersionRevision = 35;

// The version as the captions show it: "5.2.35", no leading zeros.
inline QString versionText()
{
    return QString::number(VersionMajor) + u'.' + QString::number(VersionMinor) + u'.'
        + QString::number(VersionRevision);
}

} // namespace pendrel
