#pragma once

#include <QString>

namespace pendrel::test {

// Points every shell folder the start-up asks for at a folder of its own
// below `root` ("documents", "appdata", "allusers", "programfiles", "home",
// "commondocs"), made when missing.
void pointShellFoldersAt(const QString& root);

// Points those shell folders back at the system's own.
void restoreShellFolders();

} // namespace pendrel::test
