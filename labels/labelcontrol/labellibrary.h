#pragma once

#include "labelctl/include/vulibrary.h"

#include <QString>

class QWidget;

namespace pendrel {

// The label library vuLbl_20, loaded on first use from beside the program
// (the build tree) or from the installed library folder. nullptr when it
// cannot be loaded; problem then says which file and why.
vulbl::vuLibrary* labelLibrary(QString* problem = nullptr);

// Where the library is looked for; tests point it at the built one. An empty
// path restores the usual places.
QString labelLibraryPath();
void setLabelLibraryPath(const QString& path);

// The label control, made by its identifier "vuLbl_20.vuLabel" in a host
// window; when the library cannot be loaded the user is told (naming the
// file and the reason) and nullptr comes back.
vulbl::vuLabelControl* createLabelControl(QWidget* parent);

} // namespace pendrel
