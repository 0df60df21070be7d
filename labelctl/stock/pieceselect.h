#pragma once

#include <QString>

namespace vulbl {

// Shows the stock chooser modally with the stock named preselected. True
// when the user pressed OK, the name then holding the chosen stock (which
// may be the same: "Custom Envelope" may have a new size); false when the
// user cancelled or closed it, the name unchanged.
bool ShowPieceSelect(QString& name);

} // namespace vulbl
