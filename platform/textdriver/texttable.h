#pragma once

#include "platform/textdriver/delimitedreader.h"
#include "platform/textdriver/schemaini.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pendrel {

// A delimited text file of a folder read as a table, the way the database
// engine's text driver reads one: its format from the folder's Schema.ini
// (see readTextFormat), its rows in file order, each with one value per
// column: a value missing at the end of a line is null, values beyond the
// last column are dropped.
//
// The columns: those the Schema.ini section names; else, with a header row,
// that row's values; else as many as the file's widest record (which takes
// one more pass over the file). Unnamed columns are "F" and their number.
class TextTable
{
public:
    // Opens `fileName` in `folder`. Raises as DelimitedReader::open does.
    void open(const QString& folder, const QString& fileName);
    // Opens the file at `path` read as `format` describes, whatever the
    // folder's Schema.ini holds.
    void open(const QString& path, const TextFormat& format);

    const QStringList& columnNames() const { return mColumns; }

    // The next row; false after the last one.
    bool next(QStringList& row);
    bool next(DelimitedRecord& row);

private:
    std::unique_ptr<DelimitedReader> mReader;
    QStringList mColumns;
    bool mPending = false;   // mFirst is a row still to hand out
    DelimitedRecord mFirst;
    DelimitedRecord mRecord;   // the values next(QStringList&) hands out
};

// The number of columns of a delimited text file read with the defaults of
// its folder's Schema.ini section (or comma-separated values without one),
// a header row not told apart from data: the largest number of values of
// any record, 0 for a file without records. Raises as DelimitedReader::open.
int CountCols(const QString& path);

// What one pass over a delimited text file (as CountCols reads it) finds.
struct TextFileSurvey
{
    int columns = 0;
    // See DelimitedReader. A file that is no text is not read through:
    // its columns stay 0.
    bool notText = false;
    qint64 unreadableLines = 0;
    qint64 unclosedQuoteLine = 0;
};
TextFileSurvey surveyTextFile(const QString& path);
// The same with values separated by `delimiter`, whatever the folder's
// Schema.ini holds.
TextFileSurvey surveyTextFile(const QString& path, QChar delimiter);

} // namespace pendrel
