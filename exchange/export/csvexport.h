#pragma once

#include "platform/dao/value.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace pendrel {

// The comma-delimited export of the export window: the households that carry
// one of the ticked address types, and optionally their individuals, as one
// text file that spreadsheets and the comma-delimited import read.
//
// The file is UTF-8, one quoted value per column, inner quotes doubled,
// Null and the empty text as "", line breaks inside a value kept, CR LF after
// every line. A header line names the columns; household lines follow in
// RoofNumber order, then the individuals' lines by household and
// PersonNumber; a line alike in every value to one already written for its
// household is left out. The Home and the Office edition write different
// columns.
// It is written under a temporary name and renamed into place once both
// passes are done; an export that finds no household writes no file.

// The households of the chosen types, bound as typeParameters: each
// household once, however many of its types are chosen.
QString chosenHouseholds(qsizetype typeCount);

// The address types chosen, as the statements bind them: "?, ?, ?".
QString typeParameterMarks(qsizetype count);
QList<dao::Value> typeParameters(const QList<int32_t>& types);

// The households and the individuals statements of an edition, each to be
// run with the type numbers bound (typeParameters).
QString csvHouseholdsSql(bool office, qsizetype typeCount);
QString csvIndividualsSql(bool office, qsizetype typeCount);

// A value as the file writes it between its quotes: a stored date as the
// locale's short date with a four-digit year (and the time of day when it is
// not midnight), anything else as its text.
QString csvDateText(const QDateTime& value);

class CsvFile;

// Writes the rows of one statement on MainDatabase to the file, with the
// header line when asked, adding 1 to ExportCount per data line. A statement
// without rows writes nothing (the file is not even created). Returns false
// when it failed and the user did not get it through (the failure went to
// the error handler).
bool SavetoCSV(const QString& sql, const QList<dao::Value>& params, CsvFile& file,
               bool withHeader, int32_t& ExportCount);

// The whole comma-delimited export to `path`: the households of `types`
// (RoofTypeNumbers, 0 for "No Types Assigned"), their individuals when
// `includeIndividuals`, then the closing message with the lines counted.
// Returns true when the export finished (also with no household); a failure
// goes to the error handler and leaves no file at the path.
bool ExportCSV(const QString& path, const QList<int32_t>& types, bool includeIndividuals,
               int32_t& ExportCount);

// The closing message's text for a comma-delimited export.
QString csvClosingText(int32_t count, const QString& path);

} // namespace pendrel
