#pragma once

struct sqlite3;

namespace pendrel::bench {

// Registers on the connection, under `name`, the text collation as it
// compared before letters with a stroke took their base letters (Ł, Ø after
// "z"; ß on its own). Returns the SQLite result code.
int registerEarlierCollation(sqlite3* db, const char* name);

} // namespace pendrel::bench
