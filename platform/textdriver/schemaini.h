#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace pendrel {

// How a text file of a folder is read: the section of the folder's
// Schema.ini named after the file, or the defaults when there is none
// (comma-separated, the first row naming the columns).
struct TextFormat
{
    QChar delimiter = u',';
    bool colNameHeader = true;
    // Column i + 1's name from a "ColN=" line; empty when the section names
    // no columns (a gap reads as "F" and the column number).
    QStringList columnNames;
};

// The most columns a Schema.ini section describes: "ColN=" lines above it
// are passed over, and the values of those columns dropped.
inline constexpr int kMaxTextColumns = 4096;

// The format of `fileName` as `schemaPath` describes it. A missing file or
// section gives the defaults. Keys and the section name are matched without
// regard to case; "Format=" takes CSVDelimited, TabDelimited and
// Delimited(c); "ColN=" takes a name, in quotes or not, before its type.
// Other keys (MaxScanRows among them) are read and ignored.
TextFormat readTextFormat(const QString& schemaPath, const QString& fileName);

// How a staged copy is read: comma-separated without a header row, with
// `columns` long-text columns Col1 to ColN, no more than kMaxTextColumns
// (what writeSchemaIni describes).
TextFormat stagedCopyFormat(int columns);

// Writes `schemaPath` (created or replaced) describing `fileName` as
// comma-separated without a header row, with `columns` long-text columns
// Col1 to ColN, no more than kMaxTextColumns. Lines end with CR LF. The
// first line, a comment, is kStagingMark: the file describes a staged copy
// and goes with it (see staging.h). Raises AppError 70 when the folder may
// not be written, 61 when the disk is full, 75 otherwise.
void writeSchemaIni(const QString& schemaPath, const QString& fileName, int columns);

// The comment that opens every Schema.ini that writeSchemaIni makes, and
// that a Schema.ini of anyone else never has.
inline constexpr char kStagingMark[] =
    "; Pendrel staging 6f1d2c84: written with a staged copy, removed with it";

// Whether the file at `schemaPath` (a Schema.ini, or a staged copy's mark)
// opens with kStagingMark.
bool isStagingSchema(const QString& schemaPath);

} // namespace pendrel
