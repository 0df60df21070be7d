#pragma once

namespace pendrel::dao {

// The name of the database engine's file layer as this program uses it: the
// engine's own, but for the side files it keeps beside a database (the
// rollback journal, the write-ahead log and the log's index). Each of those is
// made whole before it bears its name, with the database's permissions (and,
// for the superuser, its owner), as the engine would only give them after
// making it with the umask's: no other account of a shared folder ever opens
// one with less than the database allows. Registered on first use.
const char* wholeSideFilesVfs();

} // namespace pendrel::dao
