#pragma once

#include <QString>

namespace pendrel::dao {

// The lock that tells how a database file is open: a read lock while it is
// open shared, a write lock while it is open exclusively, on one byte of the
// file that SQLite never locks (open-file-description locks, so two Database
// objects of one process see each other too).
//
// The descriptors are never closed: closing any descriptor of a file drops
// every POSIX lock the process holds on it, SQLite's included, so a released
// descriptor is kept for the next open of the same file.

// Takes the lock; raises 3356 when another holds the file exclusively, 3045
// when an exclusive open finds the file open elsewhere. Returns the
// descriptor that holds it.
int acquireOpenModeLock(const QString& path, bool exclusive);

// Releases the lock held by a descriptor from acquireOpenModeLock.
void releaseOpenModeLock(int fd);

} // namespace pendrel::dao
