#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace pendrel {

// How the program settles a failure that a runner of another library (the
// label control's trapped procedures) meets: true when the program told it
// already in its own words (a full disk, once in the user's command, and
// whatever fails after it there), so that the runner only leaves its
// procedure and asks nothing. `where` is the runner's own name for the
// procedure. One rule for the program and the libraries it loads.
using FullDiskRule = std::function<bool(int number, const QString& source, QStringView where)>;

// Installed by the program at its wiring; empty (nothing settled) until then.
void setFullDiskRule(FullDiskRule rule);

// The rule applied to a failure; false when none is installed.
bool settledByFullDiskRule(int number, const QString& source, QStringView where);

} // namespace pendrel
