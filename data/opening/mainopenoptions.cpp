/*
 * Builds the options for the main database afresh on each call, so the edition is asked every
 * time.
 */
#include "data/opening/mainopenoptions.h"

#include "foundation/edition/edition.h"

namespace pendrel {

namespace {
constexpr int kMainDatabaseBusyTimeoutMs = 10000;
}

dao::OpenOptions mainDatabaseOpenOptions()
{
    dao::OpenOptions options;
    options.sharedFolder = IsThisOfficeEdition();
    options.busyTimeoutMs = kMainDatabaseBusyTimeoutMs;
    return options;
}

} // namespace pendrel
