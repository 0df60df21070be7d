#pragma once

#include "foundation/errors/steps.h"

#include <QDate>
#include <QStringView>

#include <functional>

namespace pendrel::upgrade {

// Runs one upgrade step as a procedure of module "MISC" whose numbered lines
// all lie in one transaction on MainDatabase: the body's lines, then the
// version write at `versionLine` and the commit at `versionLine` + 10. A step
// left early (or ended by the program's end) is rolled back; one whose
// transaction the engine rolled back after a failure is left before the
// version. Returns true when the transaction was committed.
bool runUpgradeStep(QStringView procedure, double version, const QDate& versionDate,
                    int versionLine, const std::function<void(Steps&)>& body);

// Leaves the step when the engine has rolled its transaction back after a
// failure (a full disk, an I/O error): whatever the answer to that failure,
// what the step would write from then on lies outside its transaction. Row
// loops call it at each turn; runUpgradeStep calls it before the version.
void leaveWhenRolledBack(Steps& step);

// Sets the first row of MainDatabase's ProgramVersion to the version and its
// date; an empty table raises 3021.
void writeVersion(double version, const QDate& versionDate);

} // namespace pendrel::upgrade
