#pragma once

namespace pendrel::dao {

// The name of a file layer for the engine (a VFS) for a database file that a
// connection of its own writes from its first page to its last, as the copy
// of a database is written: writes that follow on one another are gathered
// and handed on in pieces of 64 KiB rather than a page at a time. What is
// gathered is handed on before anything else is done with the file (a read,
// a sync, its size, a lock, closing it); a sync hands it on without making it
// durable, which is left to the one who made the file. Everything else is
// the engine's own file layer's. Registered on first use; the engine's own
// layer when that fails.
const char* gatheredWritesVfs();

} // namespace pendrel::dao
