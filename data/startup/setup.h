#pragma once

namespace pendrel {

// Makes the program's folders and databases ready for the run, at start-up
// and whenever both databases must be opened anew (another database folder
// chosen in the Office edition, after a manual backup or restore):
//
// - ProgramFolder, the message styles and DataFolder (the per-user data
//   folder, created with its "Backup" folder when missing);
// - the options database: put in place from another installation's copy or
//   the shipped starting copy when missing, then opened as OptionsDatabase;
// - the main database path (Office: the stored location, and DataFolder
//   follows it), the file put in place from the automatic backup, another
//   installation or the shipped starting copy when missing, its folder and
//   "Backup" folder created, then opened through OpenMainDB;
// - an untouched first-run database (one household whose name holds "Smith"
//   after its first letter) replaced by the user's Home edition database when
//   the Office edition runs for the first time and the user agrees;
// - CurrentStock from text option 1, and the address-type clean-up (a
//   household with a real type loses its "no type" row);
// - in the Office edition, the individuals that still await the name
//   conversion's individual pass converted (a Home edition database).
//
// Neither database is closed first: the new opens replace the handles held.
// When a database cannot be found, or its folder is no longer reachable, the
// user is told why and the program ends; a folder the user chose is never
// made anew, and one that holds no database gets one only when the user
// wants it. A main database refused for a reason that will not pass by
// itself (no permission, invalid beyond repair) offers the ways on that
// exist (refuseddatabase.h) before the program ends.
void Setup();

} // namespace pendrel
