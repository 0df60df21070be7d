#pragma once

#include <QString>

class QFile;

namespace pendrel {

// Opening a file a user named without ever waiting on it. A named pipe, a
// socket or a device where a file was expected makes open() or read() wait
// for a writer that may never come; such an entry is told apart on the
// descriptor itself (opened without waiting), so that nothing put in its
// place between a look and the open can make the program wait either.

// Whether the path names a regular file, or a link that leads to one.
bool isRegularFile(const QString& path);

// A descriptor for reading the regular file at the path (close-on-exec), or
// -1 with errno set: ENXIO for anything but a regular file.
int openRegularFileForReading(const QString& path);

// Opens `file` for reading on the regular file at the path; false, with
// errno set as above, when it is none or cannot be read.
bool openRegularFile(QFile& file, const QString& path);

// The first `count` bytes of the regular file at the path (fewer when it is
// shorter); empty when it is no regular file or cannot be read.
QByteArray regularFileStart(const QString& path, qint64 count);

// A symbolic link that cannot be followed: one that leads to nothing, or
// round in a loop. Such a path is no missing file (making a file there would
// replace the link) and no file to read.
bool isBrokenLink(const QString& path);

} // namespace pendrel
