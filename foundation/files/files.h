#pragma once

#include "platform/locks/owntemporary.h"

#include <QDateTime>
#include <QString>

namespace pendrel {

// Paths are written with "/"; every routine here also takes "\" where a
// stored text holds one, and finds names without regard to letter case, as
// the program's files always were.
//
// A file or folder these routines make in a folder several accounts share
// gets what that folder gives them (shareLikeItsFolder) as it is made.

// True when the path names an existing entry that is not a folder.
bool FileExists(const QString& path);

// True when the path names an existing folder.
bool DirExists(const QString& path);

// True when anything, file or folder, exists at the path.
bool PathExists(const QString& path);

// The text before its first NUL character; the whole text when it has none.
QString TrimNull(const QString& text);

// One part of a path by keyword (any letter case): "dir" the folder part with
// its trailing "/"; "nameonly" the name without extension; "name" or
// "filename" the name with extension; "ext" or "extension" what follows the
// name's first dot; "prevdir" or "previousdir" the path up to the last "/"
// before its final character. Any other keyword gives "".
QString ParseDir(const QString& path, const QString& keyword);

// Creates one folder level, as the runtime's MkDir: error 76 when the folder
// above is missing, 75 when the folder exists already or cannot be made.
void MkDir(const QString& path);

// Makes the folder unless it is there already, also when another program
// makes it between the look and the making (two first starts at once): the
// errors of MkDir, but never 75 for a folder that is there.
void makeFolderUnlessThere(const QString& path);

// Creates every missing level of a folder path below its first part.
void CreateFolder(const QString& path);

// Copies a file over the destination, replacing it whole (written under a
// temporary name beside it, then renamed). The copy keeps the source's
// last-write time. A copy that cannot be made is not made and raises nothing;
// the debug log says why.
void CopyFile(const QString& source, const QString& destination);

// The same copy, raising the runtime's error when it cannot be made: 53 when
// the source is missing, 76 when the source's or the destination's folder is,
// 70 when the destination (a read-only file, or its folder) may not be
// written, 61 when the disk is full (with the destination as the error's
// source), 75 for any other failure (a folder in the way, a read error). The
// destination is left as it was on failure.
// Copying a file onto itself leaves it as it is.
void copyFileChecked(const QString& source, const QString& destination);

// Copies a file under a new temporary name of the program's own beside
// `target` (see owntemporary.h) and returns it, still held: putting it in
// place (and keep()) is the caller's, and it is removed with the returned
// object otherwise. Raises as copyFileChecked does; a copy that fails leaves
// no file behind.
OwnTemporaryFile copyBesideChecked(const QString& source, const QString& target);

// Renames a file over the destination, replacing it in one step, so that the
// destination's name never stands without a whole file behind it while the
// two are in one folder. Raises as copyFileChecked does (75 also when the two
// lie on different file systems).
void renameFileOver(const QString& source, const QString& destination);

// Whether both paths reach one existing file, by whatever name (a hard or
// symbolic link, a name in another letter case), or are the same text.
bool isSameFile(const QString& first, const QString& second);

// Gives the file at `path` the mode and group of the file at `original`,
// which it takes the place of, and then what a folder shared by several
// accounts gives every file in it: a file put in place of another serves
// whoever could use the one before. Nothing is raised.
void giveModeAndGroupOf(const QString& original, const QString& path);

// The runtime's error number for a failed file call's errno: 70 for a
// permission refused (a read-only file or file system among them), 61 for a
// full disk, 76 for a missing folder, 75 for anything else.
int fileErrorNumber(int error);

// The current date and time in UTC, to the second.
QDateTime GetSystemNow();

// The last-write date and time of the file in UTC, to the second; the zero
// date when the file cannot be opened (after telling the user so).
QDateTime SystemCreateDate(const QString& path);

// The zero date value: 30 December 1899, midnight, UTC.
QDateTime ZeroDate();

} // namespace pendrel
