#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pendrel {

// The shell folder of that number (see platform/shellfolders) with a
// trailing "/"; "" for a number the program does not know. The owner window
// is the window asking.
QString GetSpecialFolder(QWidget* owner, int folder);

// The per-user application folder, created when missing: the documents
// folder and "Korvex Pendrel", with " OE" when the edition marker lies in the
// program folder, and a trailing "/".
QString GetAppFolder(QWidget* owner);

// The temporary folder with a trailing "/".
QString GetTempDir();

// The user's machine-local data folder, without a trailing "/"; "" when it
// cannot be found.
QString GetUserLocalSettings();

// The folder all users share, without a trailing "/"; "" when it cannot be
// found.
QString GetAllUserAppData();

// Asks the user for a folder; "" when the user cancels. Pending events run
// before and after the chooser.
QString BrowseForFolder(QWidget* owner);

// The chooser BrowseForFolder opens: takes the owner window and gives the
// chosen folder or "". Tests install their own; an empty function restores
// the system's folder dialog.
using FolderChooser = std::function<QString(QWidget* owner)>;
void setFolderChooser(FolderChooser chooser);

} // namespace pendrel
