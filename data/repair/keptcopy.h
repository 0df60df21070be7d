#pragma once

#include <QString>

namespace pendrel {

// The name a refused or damaged main database is kept under beside itself:
// its name, the mark that says why ("damaged") and today's date ("qlnpnd
// damaged 2024-05-01.mdb"), with " (2)", " (3)" and so on added when a file
// of that name exists already.
QString keptNameFor(const QString& databasePath, const QString& mark);

// Keeps the database file as it is, with the log or journal beside it, under
// keptNameFor's name, while the file itself stays where it is for another to
// take its place: a second name for the same file where the file system
// allows it, a copy otherwise. Returns the kept name; raises the runtime's
// error of the cause (61 for a full disk) and then keeps nothing.
QString keepBeside(const QString& databasePath, const QString& mark);

} // namespace pendrel
