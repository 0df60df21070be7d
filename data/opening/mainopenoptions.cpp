#include "data/opening/mainopenoptions.h"

#include "foundation/edition/edition.h"

namespace pendrel {

dao::OpenOptions mainDatabaseOpenOptions()
{
    dao::OpenOptions options;
    options.sharedFolder = IsThisOfficeEdition();
    return options;
}

} // namespace pendrel
