#pragma once

#include <QString>

namespace pendrel {

// The shell folder numbers the program asks for, and where each lies here:
//
//   5  CSIDL_PERSONAL          the user's documents (XDG documents folder)
//  26  CSIDL_APPDATA           the user's data (XDG data home, ~/.local/share)
//  28  CSIDL_LOCAL_APPDATA     the user's machine-local data (XDG state home,
//                              ~/.local/state): kept between runs, never
//                              shared or synchronised
//  35  CSIDL_COMMON_APPDATA    the folder all users share (see sharedDataDefault)
//  38  CSIDL_PROGRAM_FILES     the system-wide installed data root: the first
//                              entry of XDG_DATA_DIRS (/usr/local/share)
//  40  CSIDL_PROFILE           the user's home folder
//  41  CSIDL_SYSTEMX86         the folder of the label stock catalogues
//                              (the program folder's "stock")
//  46  CSIDL_COMMON_DOCUMENTS  all users' documents: the shared folder of 35
//
// Paths come without a trailing separator (the root keeps its "/"). The
// per-user folders and the shared folder are created when missing, as the
// desktop keeps them in place for every user; the installed ones are only
// read.
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_LOCAL_APPDATA = 28;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_PROGRAM_FILES = 38;
constexpr int CSIDL_PROFILE = 40;
constexpr int CSIDL_SYSTEMX86 = 41;
constexpr int CSIDL_COMMON_DOCUMENTS = 46;

// The path of a shell folder by number; "" for a number not listed above.
QString shellFolderPath(int folder);

// Puts a shell folder elsewhere (tests, or an administrator's choice); an
// empty path restores the default place.
void setShellFolderPath(int folder, const QString& path);

// The folder all users share when nothing is set: the folder named by the
// environment variable PENDREL_SHARED_DIR when it is set; else /var/lib/pendrel
// when it exists and this user may write there (set up by the administrator
// for several users); else "pendrel-shared" in the user's data folder, so a
// single-user installation works without set-up.
QString sharedDataDefault();

// The program folder: the read-only folder of the installed program's files
// (the edition marker, "data", "help", "stock"). Installed, it is
// <executable folder>/../share/pendrel; run from the build tree, the
// source tree's "resources" folder; else the executable's own folder.
QString programFolder();

// Puts the program folder elsewhere (tests); an empty path restores it.
void setProgramFolder(const QString& path);

} // namespace pendrel
