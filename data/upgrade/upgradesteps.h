#pragma once

namespace pendrel {

// The schema-upgrade chain of the main database (MainDatabase, open). Each
// step brings the database from the layout of the release before it to the
// layout of its own version and writes that version into the version row.
//
// Each step runs in one transaction on the main database and writes its
// version at its end, so a step that did not finish leaves the database as it
// was and runs again at the next opening. A failure goes to the error
// handler: Retry runs the failing operation again, Ignore goes on with the
// next and the step still commits, any other answer leaves the step, whose
// work is then rolled back. A failure on which the engine itself rolled the
// step back (a full disk, an I/O error) leaves it whatever the answer, so
// that its version is never written for work that was undone. Settings and fonts that go to the options
// database lie outside the transaction and are simply written again.
//
// Each returns true when it completed (its version is written), false when it
// was left early; the chain then stops for this run, since every later step
// relies on the earlier ones.

// 1.01 (21 February 1999): RptBirthday gets DayOfMonthski.
bool ConvertDatabase();

// 1.2 (29 July 2003): the main database's NumberOptions gets the row 4
// "Include Country in Label".
bool ConvertDatabase12();

// 2.0 (1 October 2004): tables Font and MemoOptions, RptLabels.RoofNumber,
// Roof.Cell; first report and label settings; font slots 1 to 6.
bool ConvertDatabase20();

// 3.0 (1 March 2005): the address types move from Roof.RoofType into the new
// table RoofTypeAssignment; per-report settings; font slot 7.
bool ConvertDatabase30();

// 3.1 (1 January 2006): table PieceLayout for the label stocks' item layout.
bool ConvertDatabase31();

// 4 (15 December 2007): the Office edition's fields of Roof and Person,
// EnumTable, RptLabels.PersonNumber, the custom field captions, the name
// conversion and unique individual keys.
bool ConvertDatabase40();

// 4.1 (1 June 2008): tables PersonSelections and RoofSelections.
bool ConvertDatabase41();

// 5.0 (1 October 2011): the two list-sort settings 29 and 525 and a fresh
// date-report work table in the options database.
bool ConvertDatabase50();

} // namespace pendrel
