#pragma once

#include "exchange/import/importrecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace pendrel {

class ImportRun;

struct DelimitedRecord;

// The rows of a comma-delimited file as the import window lists them: one
// text per column in every row (a missing value is the empty text).
//
// A large file has a million values and more: they are held in one text,
// each row's values one after the other, and a value is made a text of its
// own only when the list or the importer asks for it.
class CsvRows
{
public:
    int columns = 0;

    qsizetype size() const { return columns ? mEnds.size() / columns : 0; }

    // The value of `column` (from 0) in `row` (from 0); the empty text for a
    // column the rows do not have.
    QStringView view(qsizetype row, int column) const
    {
        if (column < 0 || column >= columns)
            return u"";
        const qsizetype i = row * columns + column;
        const qsizetype start = i == 0 ? 0 : mEnds.at(i - 1);
        return QStringView(mText).sliced(start, mEnds.at(i) - start);
    }
    QString value(qsizetype row, int column) const;
    QStringList row(qsizetype row) const;

    // Adds a row of `columns` values: more are dropped, missing ones empty.
    void append(const QStringList& values);
    void append(const DelimitedRecord& values);

    // Room for values of `characters` characters in all.
    void reserve(qsizetype characters) { mText.reserve(characters); }

private:
    QString mText;
    QList<qsizetype> mEnds;   // where each value ends in mText, row by row
};

// The name a user's Schema.ini gives the staged copy, and that file's name
// in the main database's folder.
inline constexpr char16_t kStagedFileName[] = u"PNDImport.txt";
inline constexpr char16_t kSchemaFileName[] = u"Schema.ini";

// Asked when the staging folder already holds a Schema.ini of the user's
// (its path): true reads the file through it, false as comma-separated
// values.
using UseExistingSchema = std::function<bool(const QString& schemaPath)>;

// A file the load will not list, with the text the user is told.
class CsvFileRefused : public std::exception
{
public:
    explicit CsvFileRefused(QString message) : mMessage(std::move(message)) {}
    const QString& message() const { return mMessage; }
    const char* what() const noexcept override { return "file refused"; }

    // A program, an image or other data that is no text.
    static QString notTextMessage();
    // A quote opened on `line` that the end of the file came before closing.
    static QString unclosedQuoteMessage(qint64 line);

private:
    QString mMessage;
};

// What the user is told about a file that is listed nonetheless.
struct CsvStagingNotes
{
    qint64 unreadableLines = 0;   // lines of a UTF-8 file holding bytes that are not UTF-8
    int fileColumns = 0;
    int droppedColumns = 0;       // columns past the most a load can list
    // One message for each, in the order to show them.
    QStringList messages() const;
};

// Copies `source` into `folder` under a name of the load's own
// (PNDImport-XXXXXX.txt), reads every row and removes the copy again, also
// when the load fails, so that the loads of several users of a shared
// folder go on side by side. The copy has a mark beside it and both are
// held while the load runs, so that what a killed load leaves is told from
// a user's own files and removed at the next start (removeAbandonedStaging),
// or by the next load. The copy is read as comma-separated values without a
// header row, or, when the folder holds a Schema.ini of the user's and
// `useExisting` says so, as that file's section for PNDImport.txt
// describes; the user's Schema.ini is removed at the load's end. Raises
// CsvFileRefused for a file that is no text or has a quote that never
// closes; AppError 70 when the source may not be read or copied; other
// failures raise their own numbers. `notes`, when given, gets what the user
// should be told about a file that is listed.
CsvRows stageCsvFile(const QString& source, const QString& folder,
                     const UseExistingSchema& useExisting, CsvStagingNotes* notes = nullptr);

// Which field each list column is assigned to: ColumnNames(i) for list
// column i (entry 0 unused), "Click to Assign" when none; ListByColumn the
// column whose text becomes the sort name (Home edition; 0 none, -1 always
// in the Office edition).
struct ColumnAssignment
{
    ColumnAssignment() = default;
    ColumnAssignment(int columns, bool office);

    int columns() const { return int(ColumnNames.size()) - 1; }

    QStringList ColumnNames{QString()};
    int32_t ListByColumn = 0;
};

inline const QString kClickToAssign = QStringLiteral("Click to Assign");
inline const QString kNotAssigned = QStringLiteral("(Not Assigned)");

// What the chooser offers for a column: "(Not Assigned)" first, then the
// household fields `roofFields` (in table order and their own letter case)
// that no column holds yet, under the edition's words, sorted without regard
// to case.
QStringList columnChoices(const QStringList& roofFields, const ColumnAssignment& assignment,
                          bool office);

// The chooser's answer for `column`: "(Not Assigned)" clears it, "List By"
// sets or clears the List By mark, any other text assigns it.
void assignColumn(ColumnAssignment& assignment, int column, const QString& choice);

// The header list column `column` shows.
QString columnHeader(const ColumnAssignment& assignment, int column);

// First, middle and last name joined by blanks, a one-letter middle name
// followed by a full stop, outer blanks removed.
QString BuildFullName(const QString& first, const QString& middle, const QString& last);

// The columns that make up the household's name (0: none); "Company" stands
// for the last name, the rightmost match winning.
struct NameColumns
{
    int first = 0;
    int middle = 0;
    int last = 0;
    bool any() const { return first || middle || last; }
};
NameColumns findNameColumns(const ColumnAssignment& assignment);

// The listing of one row: its name, sort name, type and assigned fields.
ImportRecord buildCsvRecord(const QStringList& row, const ColumnAssignment& assignment,
                            const NameColumns& names, bool office, int32_t type);

// Checks the assignments before a run, with the edition's messages; false
// when the run must not start (the Home List By question answered Yes
// included).
bool checkCsvAssignments(const ColumnAssignment& assignment, bool office);

// Before a run: counts, in one pass over the rows (the first skipped on
// request), the rows whose assigned values are longer than their fields,
// and asks whether to import them cut. True when the run may start.
bool confirmCsvLongValues(const CsvRows& rows, const ColumnAssignment& assignment,
                          bool skipFirstRow, bool office);

// Hands every row (the first skipped on request) to the run, stopping when
// the run's Status turns "Cancel". The progress numbers the rows of the
// file, of their number: with the first row skipped, 2 to N of N.
void importCsvRows(const CsvRows& rows, const ColumnAssignment& assignment, bool skipFirstRow,
                   int32_t type, bool office, ImportRun& run);

} // namespace pendrel
