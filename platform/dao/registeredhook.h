#pragma once

struct sqlite3;

namespace pendrel::dao {

// Called with each connection's handle once it is registered (see
// Connection::registerHandle), on the thread that opened it; none unless
// set. A long step sets it to keep the windows painted while it works on
// files it opens itself.
void setOnRegistered(void (*hook)(sqlite3*));

} // namespace pendrel::dao
