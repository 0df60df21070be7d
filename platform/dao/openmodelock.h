#pragma once

#include <QString>

namespace pendrel::dao {

// The lock that tells how a database file is open: a read lock while it is
// open shared, a write lock while it is open exclusively, on one byte of the
// file that SQLite never locks (open-file-description locks, so two Database
// objects of one process see each other too).
//
// Closing any descriptor of a file drops every POSIX lock the process holds
// on it, SQLite's included. So the descriptors of a file are counted by the
// file (device and inode): one released while another Database of this
// process still has the file open is kept for the next open of it, and all
// of them are closed when the last one is released, once SQLite has closed
// its connections to the file and holds no lock there.

// Takes the lock; raises 3356 when another holds the file exclusively, 3045
// when an exclusive open finds the file open elsewhere. Returns the
// descriptor that holds it.
int acquireOpenModeLock(const QString& path, bool exclusive);

// Whether anyone but the holder of `fd` (a descriptor from
// acquireOpenModeLock) has the file open: a Database of any process of the
// program, or a connection of another program that holds a lock on the
// engine's bytes of it (as one does for as long as it has a file in WAL mode
// open, and while it reads or writes one with a rollback journal).
bool openElsewhere(int fd);

// Whether any connection, of this process or another, holds a lock on the
// engine's bytes of the file that `fd` is open on.
bool engineLockHeld(int fd);

// Releases the lock held by a descriptor from acquireOpenModeLock.
// `engineStillOpen`: the SQLite connection of that descriptor outlives its
// close (statements not yet finalized keep it), so it may still hold locks
// on the file; the file's descriptors are then kept for the life of the
// process, as closing them could drop those locks.
void releaseOpenModeLock(int fd, bool engineStillOpen = false);

} // namespace pendrel::dao
