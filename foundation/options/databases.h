#pragma once

#include "platform/dao/database.h"

namespace pendrel {

// The program's two open databases: the main database (households,
// individuals, address types and, in the Home edition, the options) and the
// user's options database. Start-up opens both and keeps them open for the
// whole run; a closed one is a default Database (isOpen() false).
inline dao::Database MainDatabase;
inline dao::Database OptionsDatabase;

} // namespace pendrel
