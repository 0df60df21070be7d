#pragma once

// The C libraries' headers in the order they need: libisofs declares what
// libburn's header uses, and both want the fixed-width integer types first.
#include <cstdint>
#include <libisofs/libisofs.h>
#include <libburn/libburn.h>

#include <QString>

namespace pendrel::cdburn::detail {

// The held drive at `address`, acquired when it is not held yet; null when
// no drive answers there or the library cannot start.
burn::burn_drive* acquire(const QString& address);

} // namespace pendrel::cdburn::detail
