#pragma once

#include <QString>

namespace pendrel {

// The product name of the program's version information, the name of its
// folders under the user's documents and data folders.
inline const QString ProductName = QStringLiteral("Korvex Pendrel");

// Appended to the product name in the Office edition's folder names.
inline const QString OfficeFolderSuffix = QStringLiteral(" OE");

// Program-wide paths set by the main window's load handler before start-up
// set-up runs. AppSubFolder: the product name, with " OE" in the Office
// edition. AllUserAppData: the folder all users share, without a trailing
// separator, or "" when it cannot be found.
inline QString AppSubFolder;
inline QString AllUserAppData;

// The program folder (where the shipped data, help and stock catalogues
// lie) with a trailing "/"; set by start-up set-up, or by the help when it is
// still empty.
inline QString ProgramFolder;

} // namespace pendrel
