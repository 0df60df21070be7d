#pragma once

#include "platform/report/reportdesign.h"

#include <QString>

namespace pendrel {

// The program's report designs by name, each created from the design
// registry the first time it is asked for and kept for the rest of the run:
// what a build or the printer set-up sets on one stays until it is set again.
// An unknown name raises the registry's error.
report::ReportDesign& designInstance(const QString& name);

// Whether the design of that name has been created in this run.
bool designInstanceExists(const QString& name);

// Forgets every kept design (tests start each case afresh).
void forgetDesignInstances();

} // namespace pendrel
