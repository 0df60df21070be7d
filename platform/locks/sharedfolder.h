#pragma once

#include <QString>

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

} // namespace pendrel
