#pragma once

#include "foundation/files/appfolders.h"

#include <QString>

#include <functional>

class QWidget;

namespace pendrel {

// The help of the running program: one help per edition, an index file
// "pndhelp.idx" (Home) or "pnohelp.idx" (Office) in the folder "help/" below
// the program folder, whose pages are opened by context number.

// The full path of the help index in use; empty until SetHelpPath has run.
inline QString HelpFilePath;

// Decides HelpFilePath for the edition: ProgramFolder + "help/" +
// "pnohelp.idx" in the Office edition, else "pndhelp.idx". Fills
// ProgramFolder first when it is empty.
void SetHelpPath();

// Opens the help topic whose number the text begins with (blanks ignored,
// rounded half to even; 0 when it begins with no number), owned by the main
// window. Runs SetHelpPath first when the help file is missing.
void ShowHelp(const QString& topic);

// Opens a help topic by number with the given owner window (none for the
// program's message box), after the same checks as ShowHelp.
void ShowHelpContext(int contextId, QWidget* owner);

// True when the help at the path can be shown from there; the path is
// trimmed in place. Every local path can.
bool ValidCHMPath(QString& path);


} // namespace pendrel
