#pragma once

#include "platform/dao/database.h"

namespace pendrel {

// How the program opens its main database for its own use: shared, writable,
// with a rollback journal in the Office edition (a folder several machines
// share) and WAL in the Home edition.
dao::OpenOptions mainDatabaseOpenOptions();

} // namespace pendrel
