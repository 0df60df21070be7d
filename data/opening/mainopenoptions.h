#pragma once

#include "platform/dao/database.h"

namespace pendrel {

// How the program opens its main database for its own use: shared, writable,
// with a rollback journal in the Office edition (a folder several machines
// share) and WAL in the Home edition. A statement waits up to ten seconds
// for another user's write, so that a long save of another user (or of the
// user's own second copy of the program) is waited out rather than failed.
dao::OpenOptions mainDatabaseOpenOptions();

} // namespace pendrel
