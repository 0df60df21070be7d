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

// The format of `fileName` as `schemaPath` describes it. A missing file or
// section gives the defaults. Keys and the section name are matched without
// regard to case; "Format=" takes CSVDelimited, TabDelimited and
// Delimited(c); "ColN=" takes a name, in quotes or not, before its type.
// Other keys (MaxScanRows among them) are read and ignored.
TextFormat readTextFormat(const QString& schemaPath, const QString& fileName);

// Writes `schemaPath` (created or replaced) describing `fileName` as
// comma-separated without a header row, with `columns` long-text columns
// Col1 to ColN. Lines end with CR LF. Raises AppError 70 when the folder
// may not be written, 61 when the disk is full, 75 otherwise.
void writeSchemaIni(const QString& schemaPath, const QString& fileName, int columns);

} // namespace pendrel
