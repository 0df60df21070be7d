#pragma once

#include <QString>

#include <functional>

#include <sys/stat.h>

namespace pendrel {

// Gives a file or folder that the program made in a folder several accounts
// share what that folder gives them, whatever the umask of the account that
// made it: the folder's group, and reading and writing (and, for a folder,
// passing through) for the group and for others wherever the folder lets
// them write. A folder made inside takes a set-group-ID bit on as well, so
// that what is made in it later gets the group too.
//
// Only what the folder grants is added: nothing is taken away, an entry of
// another account is left as it is (only its owner may change it), and the
// group's rights are added only once the entry has the folder's group. A
// missing entry or a link is passed over, and so is everything in a sticky
// folder (such as /tmp), where each account's files are its own.
void shareLikeItsFolder(const QString& path);

// The same for a file just made and still open as `fd` (under a temporary
// name, say) in `folder`, so that it is shared from the moment it is made,
// before it takes its name.
void shareLikeItsFolder(int fd, const QString& folder);

// Makes a new, empty file at `path` that no one sees before it is whole: it
// is made under a temporary name of the program's own beside the path (see
// owntemporary.h), `finish` gives it its mode, group or owner there (the
// umask has no part in them), and only then does it take its name, without replacing a file that another
// program put there meanwhile. Returns the new file, open for reading and
// writing (closed on exec), or -1 with errno set: EEXIST when a file of that
// name was there first. On a file system that can neither rename without
// replacing nor link, the file is made under its name and finished at once.
int createWholeFile(const QString& path, const std::function<void(int fd)>& finish);

// Makes a new file in that way with `mode` and what its folder gives those who
// share it (as shareLikeItsFolder).
int createSharedFile(const QString& path, mode_t mode);

// Makes a new folder at `path` in the same way: under a temporary name of the
// program's own beside it, given what the umask leaves of 0777 and what its
// folder gives those who share it, then renamed to its name unless that is taken. 0, or the errno of
// the failure (EEXIST when a folder or file of that name was there first).
int createSharedFolder(const QString& path);

// The umask of this process, read without changing it.
mode_t processUmask();

} // namespace pendrel
