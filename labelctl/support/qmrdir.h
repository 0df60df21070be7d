#pragma once

#include <QString>

namespace vulbl {

// Folder and temporary-file services of the library.

// A new, empty file in the temporary folder (QDir::tempPath, which follows
// TMPDIR), named from the first three characters of the prefix ("tmp" when
// none is given), a hexadecimal number and ".tmp". The caller owns the file.
// "" when the folder cannot take a new file; nothing is written elsewhere.
QString GetTempFile();
QString GetTempFile(const QString& prefix);

// The folder of the stock catalogues, ending in a separator.
QString GetSystemDir();

// The path ending in "/"; an empty path gives "/".
QString AddBackslash(const QString& path);

// True when the path names a file that can be opened for reading; a folder,
// a missing file or an empty name is false.
bool FileExists(const QString& path);

// Deletes a file and waits, letting window events run, until it is gone.
// A file that cannot be deleted is given up on after a short while and left
// where it is, so the control's end never hangs on it.
void DeleteFileWait(const QString& path);

// Called by the viewport as it starts; nothing is done with the text.
void ViewportInitHook(const QString& text);

} // namespace vulbl
