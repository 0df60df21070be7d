#pragma once

#include <QString>
#include <QVariantMap>

namespace pendrel::report {

// Reads the globals that a formula text declares and sets, as the program
// writes them:
//     Global StringVar Title := "Address Report";
//     Global BooleanVar ShowCountry := True;
//     ShowAddress := False;
// into `globals` by name in lower case: texts (double or single quotes, a
// doubled quote standing for one), True and False, and numbers. A declared
// global without a value is the empty text (or False, or 0, by its type).
// Statements of any other form are passed over.
void readFormulaGlobals(const QString& text, QVariantMap& globals);

} // namespace pendrel::report
