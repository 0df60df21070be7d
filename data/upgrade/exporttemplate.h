#pragma once

#include "foundation/errors/steps.h"

#include <QString>

namespace pendrel::upgrade {

// The Home edition's export template, "export.mdb" in the program folder's
// "data" folder (found without regard to case), brought to the layout of
// upgrade steps 2.0 and 3.0. The template is read read-only and opened for
// writing only when a change is due, so a current template in a read-only
// program folder is never touched. A template that is not there is left to
// the export window, which tells the user. Failures go through `step` on the
// numbered lines from `line` on.

// The template's path, as found in the program folder.
QString exportTemplateUpgradePath();

// Step 2.0: below version 2 (or without a version row) the version row
// becomes 2 of 1 October 2004 and Roof gains Cell (Text 25, empty text
// allowed).
void upgradeExportTemplate20(Steps& step, int line, const QString& path);

// Step 3.0: an index named exactly "RoofType" on Roof goes with the field
// RoofType, whatever the version; below version 3 (or without a version
// row) the version row becomes 3 of 1 March 2005.
void upgradeExportTemplate30(Steps& step, int line, const QString& path);

} // namespace pendrel::upgrade
