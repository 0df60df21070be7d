#pragma once

#include <QString>

namespace pendrel {

// The phone number that the dialler offers when it opens: written, as the
// box holds it, by the address-book windows when a household is shown or a
// phone box gets the focus; trimmed only by the dialler. Never stored.
inline QString DialNumber;

} // namespace pendrel
