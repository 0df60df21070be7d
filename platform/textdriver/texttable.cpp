/*
 * Reads a delimited text file as a table, and surveys such files for their width and their faults.
 * Opening settles the column names first, from the format, the header row or the widest record; a
 * first record that is data is kept back meanwhile. next() hands that record out before it reads
 * on, and gives every row as many values as there are columns. Before open() it returns false.
 */
#include "platform/textdriver/texttable.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The entry of the folder named `name` without regard to case, as the
// text driver found files; `name` itself when there is none.
QString entryOf(const QDir& dir, const QString& name)
{
    // An exact match wins, so where two names differ only in case the one asked for is taken.
    if (dir.exists(name))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

QString unnamed(qsizetype index)
{
    return u"F"_s + QString::number(index + 1);
}

int widestRecord(const QString& path, QChar delimiter)
{
    // A reader of its own leaves the table's reader where it stands, just past the first record.
    DelimitedReader reader(delimiter);
    reader.open(path);
    qsizetype widest = 0;
    DelimitedRecord record;
    while (reader.readRecord(record))
        widest = std::max(widest, record.size());
    return int(widest);
}

} // namespace

void TextTable::open(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    open(entryOf(dir, fileName), readTextFormat(entryOf(dir, u"Schema.ini"_s), fileName));
}

void TextTable::open(const QString& path, const TextFormat& format)
{
    mReader = std::make_unique<DelimitedReader>(format.delimiter);
    mReader->open(path);
    mColumns = format.columnNames;
    mPending = false;

    const bool any = mReader->readRecord(mFirst);
    // A header row is used up even when the section names the columns: mPending stays false, so
    // the row is not handed out as data.
    if (format.colNameHeader) {
        // The header row names the columns the section leaves unnamed.
        if (mColumns.isEmpty() && any)
            mColumns = mFirst.toStringList();
    } else if (any) {
        mPending = true;
        if (mColumns.isEmpty()) {
            const int count = widestRecord(path, format.delimiter);
            for (int i = 0; i < count; ++i)
                mColumns.append(QString());
        }
    }
    // A blank name at index 2 becomes F3, whether it came from the section, the header or the
    // count.
    for (qsizetype i = 0; i < mColumns.size(); ++i)
        if (mColumns.at(i).trimmed().isEmpty())
            mColumns[i] = unnamed(i);
}

bool TextTable::next(QStringList& row)
{
    row.clear();
    if (!next(mRecord))
        return false;
    row = mRecord.toStringList();
    return true;
}

bool TextTable::next(DelimitedRecord& row)
{
    if (mPending) {
        mPending = false;
        // The swap spares a copy; what the caller's record held goes into mFirst, which is not
        // handed out again.
        std::swap(row, mFirst);
    } else if (!mReader || !mReader->readRecord(row)) {
        return false;
    }
    row.resize(mColumns.size());
    return true;
}

int CountCols(const QString& path)
{
    return surveyTextFile(path).columns;
}

TextFileSurvey surveyTextFile(const QString& path)
{
    // Only the delimiter is taken from the section, so a header row counts towards the width like
    // any other record.
    const QFileInfo info(path);
    return surveyTextFile(
        path, readTextFormat(entryOf(info.dir(), u"Schema.ini"_s), info.fileName()).delimiter);
}

TextFileSurvey surveyTextFile(const QString& path, QChar delimiter)
{
    TextFileSurvey survey;
    DelimitedReader reader(delimiter);
    reader.open(path);
    survey.notText = reader.notText();
    survey.unreadableLines = reader.unreadableLines();
    if (survey.notText)
        return survey;
    qsizetype widest = 0;
    DelimitedRecord record;
    while (reader.readRecord(record))
        widest = std::max(widest, record.size());
    survey.columns = int(widest);
    survey.unclosedQuoteLine = reader.unclosedQuoteLine();
    return survey;
}

} // namespace pendrel
