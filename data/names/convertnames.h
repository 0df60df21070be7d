#pragma once

namespace pendrel {

// Which passes of the name conversion run.
enum class NamePasses {
    // Only the household pass: what the address-book listing runs, at most
    // once per load, when it meets a household without name fields.
    HouseholdOnly,
    // The household pass and then the individuals (upgrade step 4 only).
    All,
    // The individuals alone, and only those the Office edition has not
    // shown yet (see individualsAwaitConversion): what the Office edition
    // runs on a database it sets up, which may come from the Home edition
    // and so never met upgrade step 4.
    UnconvertedIndividuals,
};

// Fills the name fields of the Office edition on MainDatabase (open) from
// the texts that households and individuals held before them.
//
// Household pass: every household whose FirstName, LastName and Company are
// blank gets its RoofName split into Title, FirstName, MiddleName and
// LastName (names cut to 30 characters); a name that gives neither a first
// nor a last name ("Dr", "Mr. and Mrs.") keeps its title and takes its List
// By as last name, or, when the List By is none or the name itself, the
// whole name as last name and no title, so that no household stays blank to
// be met again. A List By (sortName) that differs from the name is kept in
// Custom1, on a new line after text already there, unless it is Custom1's
// last line already; copies of it that earlier runs added one after another
// fold into one.
// A household whose name is blank too is deleted with its address-type
// assignments, unless individuals still belong to it (and only with All: the
// listing's household pass deletes nothing); one whose RoofName is missing
// cannot be read as text and goes to the error handler (error 94), and an
// answer that goes on leaves it unchanged.
//
// Individual pass: every individual (with UnconvertedIndividuals, each one
// that awaits it) gets work as Custom1 and WorkPhone as Office; one whose
// LastName is the empty text, in a household whose name and List By differ,
// gets the List By (cut to 30 characters) as last name.
//
// All of it is one transaction (a savepoint inside an open one). Failures go
// to the error handler under "ConvertNamestoOE", module "MISC"; an answer
// that leaves the conversion undoes it, and a failure on which the engine
// rolled everything back ends it whatever the answer, before it writes any
// further row. Returns true when it ran to its end.
bool ConvertNamestoOE(NamePasses passes);

// Whether an individual of MainDatabase awaits the individual pass: one
// whose Custom1 and Office are both Null while work or WorkPhone holds a
// value, or whose LastName is the empty text in a household whose name and
// non-empty List By differ. Neither can be a row that the Office edition
// saved (it stores its work phone in work and WorkPhone as well as in Office,
// and an empty last name as Null) nor one the pass converted (Custom1 is at
// least the empty text then, and the last name the List By): text typed in
// the Office edition is never written over, and a database converted in
// part, by whatever program, has only the rest converted. One read of Person.
bool individualsAwaitConversion();

} // namespace pendrel
