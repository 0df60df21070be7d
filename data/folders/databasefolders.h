#pragma once

#include <QString>

namespace pendrel {

// The program's database files and the folders they lie in.
//
//   program folder          programFolder(): the edition marker, "help", "data"
//   program data folder     program folder + "/data/": the starting copies
//                           "options.shell" and "pnd10db.shell", and the
//                           sources "qlnpnd.mdb" and "images.mdb"
//   per-user data folder    GetAppFolder + "Data/": "options.mdb"; in the Home
//                           edition also the main database
//   main database folder    Home: the per-user data folder; Office: the
//                           folder GetOfficeEditionDatabaseLocation gives; holds
//                           "qlnpnd.mdb" and "Images.mdb"
//   per-user Backups folder shell folder 26 + AppSubFolder + "/Backups/": the
//                           automatic backup's copies
//
// Names are found without regard to letter case; a new file takes the
// spelling given here.

inline const QString kMainDatabaseName = QStringLiteral("qlnpnd.mdb");
inline const QString kOptionsDatabaseName = QStringLiteral("options.mdb");
inline const QString kImagesDatabaseName = QStringLiteral("Images.mdb");
// The support upload's report, written beside the main database.
inline const QString kUploadReportName = QStringLiteral("upload.txt");

// The name of the per-user data folder below the application folder, and of
// the "Backup" folder below each data folder.
inline const QString kDataFolderName = QStringLiteral("Data");
inline const QString kBackupFolderName = QStringLiteral("Backup");

// The placeholder in a stored database location that stands for the folder
// all users share (AllUserAppData).
inline const QString kAllUserAppDataPlaceholder = QStringLiteral("<AllUserAppData>");

// The option that holds the Office edition's database folder.
inline constexpr int kDatabaseLocationOption = 12;

// The folder (or full path) of the Office edition's main database: text
// option 12 without its outer blanks, or DataFolder when that is empty, with
// "<AllUserAppData>" (in that letter case) replaced by AllUserAppData.
// Separators come back as "/".
QString GetOfficeEditionDatabaseLocation();

// The full path of the image database beside the main database. A missing
// one is put back from the automatic backup's copy, else from the program's
// data folder; with neither, the user is told to reinstall and the program
// ends. Failures, a copy that could not be made among them (as
// copyFileChecked raises them), reach the caller's error trap.
QString GetImagesDatabase();

// How many generations of the automatic backup are kept.
inline constexpr int kBackupGenerations = 5;

// One generation of the automatic backup's copies of the main database, 1
// the newest to 5 the oldest: "Backup<n>." and the edition's code ("pnd",
// "pno") in the per-user Backups folder.
QString automaticBackupPath(int generation);

// Gives what the program keeps in the main database's folder (the database,
// its backup copies and lock file, the image database, the "Backup" folder
// and what it holds)
// the group and rights that folder gives the accounts that share it
// (shareLikeItsFolder): whoever may write the folder may read and change
// them, whatever the umask of the account that made them. Entries of other
// accounts are left as they are.
void shareMainDatabaseFolder();

} // namespace pendrel
