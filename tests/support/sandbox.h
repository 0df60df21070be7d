#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace pendrel::test {

// The fresh folder under which every folder the program uses lies during a
// test run (home, XDG folders, temporary files).
QString sandboxRoot();

// Points HOME, the XDG folders and TMPDIR into a fresh sandbox; call before
// the application object is created.
void enterSandbox();

// Everything below the folder, one path relative to it a line, in name
// order: files (side files such as "-wal" and "-shm" included) and folders.
// Two listings are equal when nothing was made or removed in between.
std::string folderListing(const QString& folder);

// The same listing with a digest of each file's bytes after its path: two
// snapshots are equal when nothing below the folder was made, removed or
// changed in between.
std::string folderSnapshot(const QString& folder);

// The bytes of the file, empty when it cannot be read.
QByteArray fileBytes(const QString& path);

} // namespace pendrel::test
