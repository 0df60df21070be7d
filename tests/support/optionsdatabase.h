#pragma once

#include "platform/dao/database.h"

#include <QString>

namespace pendrel::test {

// A database holding only the two option tables (NumberOptions,
// StringOptions), for tests of what reads and writes options.
dao::Database makeOptionsDatabase(const QString& path);

} // namespace pendrel::test
