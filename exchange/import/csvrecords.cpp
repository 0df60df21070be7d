/*
 * Takes a delimited text file from disk to import records. The file is copied into a staging
 * folder, surveyed, and read through a text table into rows held in memory. The user's choices
 * then tie columns to record fields in a column assignment, which supplies the headers and the
 * choices still on offer. Once the assignment passes its checks and the user has accepted values
 * too long for their fields, the rows are built into records and handed to the import run one by
 * one. Columns count from 1 in an assignment but from 0 in the stored rows, so the code between
 * the two shifts by one.
 */
#include "exchange/import/csvrecords.h"

#include "exchange/import/recordimporter.h"
#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/regularfiles.h"
#include "platform/textdriver/schemaini.h"
#include "platform/textdriver/staging.h"
#include "platform/textdriver/texttable.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// A pipe, a socket or a device is refused (75) without waiting on it.
void openSource(QFile& in, const QString& path)
{
    // Cleared first, so that a failure below is not reported with an error number left by some
    // earlier call.
    errno = 0;
    if (!openRegularFile(in, path))
        raiseFileOpenError(errno);
}

// Copies in chunks of 1 MiB (1 << 20 bytes), so that a large file is never held in memory whole.
void copyBytes(QFile& in, StagedCopy& target)
{
    QByteArray chunk;
    for (;;) {
        errno = 0;
        chunk = in.read(1 << 20);
        // An empty chunk means either the end of the file or a failed read; only the file's error
        // state tells them apart. Without that check a read failing halfway would pass for a
        // complete, shorter file. EACCES stands in when the failure left no error number.
        if (chunk.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                raiseFileOpenError(errno ? errno : EACCES);
            break;
        }
        target.write(chunk);
    }
}

} // namespace

QString CsvFileRefused::notTextMessage()
{
    return u"The file you are trying to import is not a text file.  Please choose a comma "
           u"delimited text file."_s;
}

QString CsvFileRefused::unclosedQuoteMessage(qint64 line)
{
    return u"A quote on line %1 of the file you are trying to import is never closed, so the "
           u"rows after it cannot be told apart.  Please correct the file and try again."_s
        .arg(line);
}

// Gives no text, one or two, depending on the counts. One line or one column needs its own
// wording, so each count of 1 is handled apart from the rest.
QStringList CsvStagingNotes::messages() const
{
    QStringList texts;
    if (unreadableLines == 1)
        texts.append(u"1 line of the file you are trying to import holds characters that could "
                     u"not be read.  Each of them is shown as \uFFFD."_s);
    else if (unreadableLines > 1)
        texts.append(u"%1 lines of the file you are trying to import hold characters that could "
                     u"not be read.  Each of them is shown as \uFFFD."_s.arg(unreadableLines));
    // The limit shown is worked out from the counts: 12 columns with 2 dropped reads as "no more
    // than 10".
    if (droppedColumns > 0)
        texts.append(u"The file you are trying to import has %1 columns, but no more than %2 can "
                     u"be imported.  %3"_s.arg(QString::number(fileColumns),
                                                QString::number(fileColumns - droppedColumns),
                                                droppedColumns == 1
                                                    ? u"The last column is left out."_s
                                                    : u"The last %1 columns are left out."_s.arg(
                                                          droppedColumns)));
    return texts;
}

// Throws CsvFileRefused for a file that is not text or has an unclosed quote, and raises a file
// error when the source cannot be opened or read. Both `useExisting` and `notes` may be empty; the
// notes are filled only when the whole load succeeds.
CsvRows stageCsvFile(const QString& source, const QString& folder,
                     const UseExistingSchema& useExisting, CsvStagingNotes* notes)
{
    const QString schema = QDir(folder).filePath(QString::fromUtf16(kSchemaFileName));

    // A source that may not be read is refused before anything is written.
    QFile in;
    openSource(in, source);

    // What a killed load left is no Schema.ini of the user's.
    removeAbandonedStaging(folder);
    // A Schema.ini of the user's describes the copy by the name it had when
    // every load staged under one name. The load writes none of its own, so
    // one there is the user's file and stays as it is, whatever the answer
    // (one with the staging mark is a load's of an earlier version, taken
    // away above).
    const QString staged = QString::fromUtf16(kStagedFileName);
    // Decided before this load's copy is made. A schema bearing the staging mark does not count as
    // the user's.
    const bool usersSchema = QFileInfo(schema).isFile() && !isStagingSchema(schema);
    // Looked up under the fixed staged name, since the copy made below gets a name of its own that
    // the user's schema cannot know.
    const TextFormat usersFormat = usersSchema ? readTextFormat(schema, staged) : TextFormat();

    // A copy of this load's own, removed however the load ends.
    StagedCopy copy(folder, QFileInfo(staged).completeBaseName() + u'-',
                    u'.' + QFileInfo(staged).suffix());
    copyBytes(in, copy);
    in.close();

    // The survey reads the copy, not the source, so the bytes checked are the same bytes the table
    // reads afterwards, even if the source changes meanwhile.
    const TextFileSurvey survey = surveyTextFile(copy.path(), usersFormat.delimiter);
    if (survey.notText)
        throw CsvFileRefused(CsvFileRefused::notTextMessage());
    // Line numbers count from 1 here, so 0 means that no quote is left open.
    if (survey.unclosedQuoteLine > 0)
        throw CsvFileRefused(CsvFileRefused::unclosedQuoteMessage(survey.unclosedQuoteLine));
    // The user is asked only after the file has passed both refusals, and only if there is a
    // schema of theirs to ask about. With no callback the answer counts as no, and the format is
    // made from the surveyed column count.
    const bool throughUsers = usersSchema && useExisting && useExisting(schema);

    CsvRows result;
    TextTable table;
    table.open(copy.path(), throughUsers ? usersFormat : stagedCopyFormat(survey.columns));
    // Must be set before the first append: append cuts or pads each row to this width, and at
    // width 0 it would store nothing.
    result.columns = int(table.columnNames().size());
    // A value takes no more characters than the file has bytes (but for a
    // UTF-16 file's mark).
    result.reserve(QFileInfo(copy.path()).size());
    DelimitedRecord row;
    while (table.next(row))
        result.append(row);
    if (notes) {
        notes->unreadableLines = survey.unreadableLines;
        notes->fileColumns = survey.columns;
        // Columns count as dropped only when the file exceeds the table's limit. A table that is
        // narrower than the file for another reason, such as the user's schema, reports 0.
        notes->droppedColumns =
            survey.columns > kMaxTextColumns ? survey.columns - result.columns : 0;
    }
    return result;
}

QString CsvRows::value(qsizetype row, int column) const
{
    const QStringView text = view(row, column);
    return text.isEmpty() ? u""_s : text.toString();
}

// Gives one text per column, including the empty ones a short line was padded with, so the list is
// as long as the table is wide.
QStringList CsvRows::row(qsizetype row) const
{
    QStringList values;
    values.reserve(columns);
    for (int c = 0; c < columns; ++c)
        values.append(value(row, c));
    return values;
}

// All values lie end to end in mText, and mEnds holds where each one stops, row after row. With 3
// columns, appending "ab" and "c" to an empty store gives the text "abc" and the ends 2, 3, 3.
// Values beyond the width are ignored.
void CsvRows::append(const QStringList& values)
{
    for (int c = 0; c < columns; ++c) {
        if (c < values.size())
            mText += values.at(c);
        // Added for a missing value too: an end equal to the one before marks an empty cell. Each
        // row must add exactly `columns` ends, or the cells of later rows would shift.
        mEnds.append(mText.size());
    }
}

// Does the same for a record whose values already lie end to end: the text is copied in one piece
// and the ends are moved up by what was stored before. With 2 columns, 10 characters stored and
// record ends 2, 5, 9, the first 5 characters are taken and the ends become 12 and 15.
void CsvRows::append(const DelimitedRecord& values)
{
    const qsizetype base = mText.size();
    const qsizetype count = std::min<qsizetype>(values.size(), columns);
    // The test on `count` keeps a record without values from asking for the end at index -1.
    mText.append(QStringView(values.text).first(count ? values.ends.at(count - 1) : 0));
    for (qsizetype c = 0; c < count; ++c)
        mEnds.append(base + values.ends.at(c));
    for (qsizetype c = count; c < columns; ++c)
        mEnds.append(mText.size());
}


// A list-by column of 0 means none chosen yet, and -1 that the office import has none. Neither can
// match a real column, as those start at 1.
ColumnAssignment::ColumnAssignment(int columns, bool office)
    : ListByColumn(office ? -1 : 0)
{
    for (int i = 0; i < columns; ++i)
        ColumnNames.append(kClickToAssign);
}

// Builds the pick list for a column from the roof fields, less those already taken by a column.
// The labels shown differ from the field names in places, so taken labels are first turned back
// into field names or remembered in flags.
QStringList columnChoices(const QStringList& roofFields, const ColumnAssignment& assignment,
                          bool office)
{
    bool first = false, middle = false, last = false, important = false;
    QStringList excluded;
    for (int c = 1; c <= assignment.columns(); ++c) {
        const QString& t = assignment.ColumnNames.at(c);
        // Notes stays on offer after it is taken, because buildRecord joins the values of several
        // Notes columns.
        if (t == kClickToAssign || t == u"Notes"_s)
            continue;
        if (t == u"First Name"_s)
            first = true;
        else if (t == u"Middle Name"_s)
            middle = true;
        else if (t == u"Last Name"_s)
            last = true;
        else if (t == u"Important Date"_s)
            important = true;
        else if (t == u"Cell Phone"_s)
            excluded.append(u"Cell"_s);
        else if (t == u"Home Phone"_s)
            excluded.append(u"Phone"_s);
        else if (t == u"Work Phone"_s)
            excluded.append(u"Office"_s);
        else if (t == u"Other Phone"_s)
            excluded.append(u"OtherPhone"_s);
        else
            excluded.append(t);
    }
    // Left out in both modes; the fields added next are left out only outside the office import.
    excluded << u"rooftype"_s << u"roofselected"_s << u"rooflisted"_s << u"roofnumber"_s;
    if (!office)
        excluded << u"company"_s << u"title"_s << u"jobtitle"_s << u"firstname"_s
                 << u"middlename"_s << u"lastname"_s << u"address3"_s << u"office"_s
                 << u"pager"_s << u"otherphone"_s << u"email2"_s << u"website"_s
                 << u"birthdate"_s << u"custom1"_s << u"custom2"_s << u"custom3"_s
                 << u"custom4"_s << u"custom5"_s;

    QStringList offered;
    // Offers the name parts that no column has taken yet.
    const auto names = [&] {
        if (!first)
            offered.append(u"First Name"_s);
        if (!middle)
            offered.append(u"Middle Name"_s);
        if (!last)
            offered.append(u"Last Name"_s);
    };
    for (const QString& field : roofFields) {
        // Compared without regard to case, because the lists above mix "Cell" and "rooftype"
        // styles while the field names come from the caller.
        if (excluded.contains(field, Qt::CaseInsensitive))
            continue;
        const QString lower = field.toLower();
        if (lower == u"sortname") {
            if (!office)
                offered.append(u"List By"_s);
        } else if (lower == u"anniversary") {
            if (office)
                offered.append(field);
            else if (!important)
                offered.append(u"Important Date"_s);
        } else if (lower == u"roofname") {
            // Outside the office import the separate name fields are excluded above, so the single
            // roof name is what brings in the three name parts. In the office import the separate
            // fields bring them in and this one adds nothing.
            if (!office)
                names();
        } else if (lower == u"firstname") {
            if (!first)
                offered.append(u"First Name"_s);
        } else if (lower == u"middlename") {
            if (!middle)
                offered.append(u"Middle Name"_s);
        } else if (lower == u"lastname") {
            if (!last)
                offered.append(u"Last Name"_s);
        } else if (lower == u"phone") {
            // The office import shows a longer label here. Such a label is turned back to "Phone"
            // in the first loop once a column has taken it.
            offered.append(office ? u"Home Phone"_s : field);
        } else if (lower == u"otherphone") {
            offered.append(u"Other Phone"_s);
        } else if (lower == u"cell") {
            offered.append(office ? u"Cell Phone"_s : u"Cell"_s);
        } else if (lower == u"office") {
            offered.append(u"Work Phone"_s);
        } else {
            offered.append(field);
        }
    }
    // Sorted before the "not assigned" entry is put in front, so that entry stays at the top
    // whatever its text.
    std::stable_sort(offered.begin(), offered.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    offered.prepend(kNotAssigned);
    return offered;
}

// Ignores a column outside 1 to the column count. "List By" is a switch beside the field name, not
// a name itself: chosen for column 3 it sets 3, chosen there again it goes back to 0, and chosen
// for column 5 it moves to 5. The column's field name is left alone.
void assignColumn(ColumnAssignment& assignment, int column, const QString& choice)
{
    if (column < 1 || column > assignment.columns())
        return;
    // Clears the field name only; a column that is also the list-by column remains so.
    if (choice == kNotAssigned)
        assignment.ColumnNames[column] = kClickToAssign;
    else if (choice.toLower() == u"list by")
        assignment.ListByColumn = assignment.ListByColumn == column ? 0 : column;
    else
        assignment.ColumnNames[column] = choice;
}

// The column must exist, as it is not checked here. A list-by column without a field shows the
// mark alone; "City" as the list-by column shows as "City (Listby)".
QString columnHeader(const ColumnAssignment& assignment, int column)
{
    const QString& name = assignment.ColumnNames.at(column);
    if (column != assignment.ListByColumn)
        return name;
    return name == kClickToAssign ? u"(Listby)"_s : name + u" (Listby)"_s;
}

// Joins the parts that are present: "Ann", "B" and "Lee" give "Ann B. Lee".
QString BuildFullName(const QString& first, const QString& middle, const QString& last)
{
    QString result = first;
    if (!middle.isEmpty()) {
        result += u' ' + middle;
        // Only a middle name of exactly one character gets a full stop, so "B." is not doubled to
        // "B..".
        if (middle.size() == 1)
            result += u'.';
    }
    if (!last.isEmpty())
        result += u' ' + last;
    // Removes the leading blank left when the first name is empty.
    return result.trimmed();
}

// Last Name and Company share one slot, so a company can serve as the name. If both are assigned,
// the column further right wins: Last Name in 1 and Company in 4 gives 4.
NameColumns findNameColumns(const ColumnAssignment& assignment)
{
    NameColumns names;
    for (int c = 1; c <= assignment.columns(); ++c) {
        const QString t = assignment.ColumnNames.at(c).toLower();
        if (t == u"first name")
            names.first = c;
        else if (t == u"middle name")
            names.middle = c;
        else if (t == u"last name" || t == u"company")
            names.last = c;
    }
    return names;
}

namespace {

using Field = QString ImportRecord::*;

// Maps the lower-case label to the record member it fills, with several labels leading to one
// member. Callers must lower the label before looking it up; one not listed, such as the
// unassigned text, finds no field. Built once, at the first call.
const QHash<QString, Field>& fieldTable()
{
    static const QHash<QString, Field> table{
        {u"important date"_s, &ImportRecord::Anniversary},
        {u"anniversary"_s, &ImportRecord::Anniversary},
        {u"address1"_s, &ImportRecord::Address1},
        {u"address2"_s, &ImportRecord::Address2},
        {u"city"_s, &ImportRecord::City},
        {u"state"_s, &ImportRecord::State},
        {u"zip"_s, &ImportRecord::Zip},
        {u"country"_s, &ImportRecord::Country},
        {u"phone"_s, &ImportRecord::Phone},
        {u"home"_s, &ImportRecord::Phone},
        {u"home phone"_s, &ImportRecord::Phone},
        {u"cell"_s, &ImportRecord::Cell},
        {u"cell phone"_s, &ImportRecord::Cell},
        {u"fax"_s, &ImportRecord::Fax},
        {u"email"_s, &ImportRecord::Email},
        {u"notes"_s, &ImportRecord::Notes},
        {u"company"_s, &ImportRecord::Company},
        {u"title"_s, &ImportRecord::Title},
        {u"jobtitle"_s, &ImportRecord::JobTitle},
        {u"firstname"_s, &ImportRecord::FirstName},
        {u"first name"_s, &ImportRecord::FirstName},
        {u"middlename"_s, &ImportRecord::MiddleName},
        {u"middle name"_s, &ImportRecord::MiddleName},
        {u"lastname"_s, &ImportRecord::LastName},
        {u"last name"_s, &ImportRecord::LastName},
        {u"address3"_s, &ImportRecord::Address3},
        {u"office"_s, &ImportRecord::Office},
        {u"work"_s, &ImportRecord::Office},
        {u"work phone"_s, &ImportRecord::Office},
        {u"pager"_s, &ImportRecord::Pager},
        {u"otherphone"_s, &ImportRecord::OtherPhone},
        {u"other phone"_s, &ImportRecord::OtherPhone},
        {u"email2"_s, &ImportRecord::Email2},
        {u"website"_s, &ImportRecord::Website},
        {u"birthdate"_s, &ImportRecord::Birthdate},
        {u"custom1"_s, &ImportRecord::Custom1},
        {u"custom2"_s, &ImportRecord::Custom2},
        {u"custom3"_s, &ImportRecord::Custom3},
        {u"custom4"_s, &ImportRecord::Custom4},
        {u"custom5"_s, &ImportRecord::Custom5},
    };
    return table;
}

// The values of one row by column (from 1); the empty text for none.
struct ListRow
{
    // A reference, so the list must outlive this object.
    const QStringList& values;
    QString operator()(int column) const
    {
        return column >= 1 && column <= values.size() ? values.at(column - 1) : QString();
    }
};

// Answers the same call as ListRow, so that buildRecord works on either. Column 3 is read from
// index 2 of the stored row, and a column of 0 or less, meaning none, gives empty text.
struct StagedRow
{
    const CsvRows& rows;
    qsizetype row;
    QString operator()(int column) const
    {
        return column >= 1 ? rows.value(row, column - 1) : QString();
    }
};

// The field each list column fills (nullptr: none), from its assignment.
QList<Field> columnFields(const ColumnAssignment& assignment)
{
    const auto& table = fieldTable();
    // The entry for index 0 is a filler, so that a column's number is also its index.
    QList<Field> fields{nullptr};
    for (int c = 1; c <= assignment.columns(); ++c)
        fields.append(table.value(assignment.ColumnNames.at(c).toLower(), nullptr));
    return fields;
}

// Fills one record from a row reached through `cell`. If two columns fill the same field the later
// one wins, except for Notes. `fields` and `names` must come from the same assignment as the one
// passed.
template <typename Row>
ImportRecord buildRecord(const Row& cell, const ColumnAssignment& assignment,
                         const QList<Field>& fields, const NameColumns& names, bool office,
                         int32_t type)
{
    ImportRecord record;
    const QString fullName =
        BuildFullName(cell(names.first), cell(names.middle), cell(names.last));
    record.RoofName = fullName;
    record.RoofTypes = {type};
    for (int c = 1; c < fields.size(); ++c) {
        const Field found = fields.at(c);
        if (!found)
            continue;
        QString& field = record.*found;
        const QString value = cell(c);
        // Several Notes columns are joined in column order, with a line break once there is text
        // before.
        if (found == &ImportRecord::Notes) {
            if (!field.isEmpty())
                field += u"\r\n"_s;
            field += value;
        } else {
            field = value;
        }
    }
    // The office sort name comes from the record's own name fields, not from the name columns, so
    // a company is not taken for a last name. "Ann", "B" and "Lee" give "Lee, Ann B".
    if (office) {
        const QString given = record.FirstName.trimmed() + u' ' + record.MiddleName.trimmed();
        record.sortName = record.LastName.trimmed().isEmpty()
                              ? given
                              : record.LastName.trimmed() + u", "_s + given;
    } else if (assignment.ListByColumn >= 1) {
        // A row whose list-by value is blank falls back to the full name, so it still has
        // something to sort by.
        const QString listBy = cell(assignment.ListByColumn);
        record.sortName = listBy.trimmed().isEmpty() ? fullName : listBy;
    } else {
        record.sortName = fullName;
    }
    return record;
}

} // namespace

// Works out the column fields anew at each call, which suits a single row; the loops over all rows
// below do it once beforehand.
ImportRecord buildCsvRecord(const QStringList& row, const ColumnAssignment& assignment,
                            const NameColumns& names, bool office, int32_t type)
{
    return buildRecord(ListRow{row}, assignment, columnFields(assignment), names, office, type);
}

// Returns true when the import may go on. The first two checks refuse outright, while the last
// only warns and leaves the decision to the user.
bool checkCsvAssignments(const ColumnAssignment& assignment, bool office)
{
    // Starts at index 1, since index 0 belongs to no column.
    const bool assigned = std::any_of(assignment.ColumnNames.begin() + 1, assignment.ColumnNames.end(),
                                      [](const QString& name) { return name != kClickToAssign; });
    if (!assigned) {
        MsgBox(u"You must have at least one column assigned for data to be imported."_s, vbOKOnly,
               u"Import Error"_s);
        return false;
    }
    if (!findNameColumns(assignment).any()) {
        MsgBox(office ? u"You must include First, Middle, Last Name or Company as a column for import."_s
                      : u"You must include First, Middle or Last Name as a column for import."_s,
               vbOKOnly, u"Import Error"_s);
        return false;
    }
    // Skipped for the office import, which builds its sort name without a list-by column.
    if (!office && assignment.ListByColumn < 1) {
        const QString text =
            u"You have not selected a 'List By' column.  It's important to choose a column for "_s
            u"this because your data may not be sorted properly.  To choose a List By column, simply click the "_s
            u"column you want to use as the List By column, even if it is already assigned.  This will allow you"_s
            u" to assign the column to a field (Last Name for example) and also use it for the List By column."_s
            u"\r\n\r\nDo you want to choose a List By column now (Yes) or continue importing without a List By (No)?"_s;
        // Yes means going back to choose a column, so it stops the import; No carries on without
        // one.
        if (MsgBox(text, vbYesNo, u"List By Warning"_s) == vbYes)
            return false;
    }
    return true;
}

namespace {

// "Column 3", "Columns 1 and 2", "Columns 1, 2 and 4".
QString columnsText(QList<int> columns)
{
    // Sorted and freed of duplicates first: 4, 1, 2, 1 gives "Columns 1, 2 and 4". The list must
    // hold at least one column, as the last one is taken off for the "and".
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    QStringList numbers;
    for (int column : columns)
        numbers.append(QString::number(column));
    if (numbers.size() == 1)
        return u"Column "_s + numbers.first();
    const QString last = numbers.takeLast();
    return u"Columns "_s + numbers.join(u", "_s) + u" and "_s + last;
}

} // namespace

// Counts, for each field, the rows whose value is longer than the field takes, then leaves the
// question to LongValues and returns its answer. Nothing is imported here.
bool confirmCsvLongValues(const CsvRows& rows, const ColumnAssignment& assignment,
                          bool skipFirstRow, bool office)
{
    LongValues check;
    const NameColumns names = findNameColumns(assignment);
    const QList<Field> fields = columnFields(assignment);
    // Only a single value's own field is measured by its length alone; the
    // name and the sort name are built from several.
    QList<int> widths(fields.size(), 0);
    QList<qint64> longRows(fields.size(), 0);
    // A width left at 0 means the column is not measured. Notes is left out because its value may
    // be joined from several columns.
    for (int c = 1; c < fields.size(); ++c)
        if (fields.at(c) && fields.at(c) != &ImportRecord::Notes)
            widths[c] = check.width(fields.at(c));
    const int nameWidth = check.width(&ImportRecord::RoofName);
    const int sortWidth = check.width(&ImportRecord::sortName);
    const int listBy = office ? 0 : assignment.ListByColumn;
    // Measures through a view, so no text is copied while going over the rows. No column counts as
    // length 0.
    const auto length = [&](qsizetype row, int column) {
        return column >= 1 ? rows.view(row, column - 1).size() : 0;
    };
    qint64 longNames = 0;
    qint64 longSortNames = 0;
    // Rows count from 0 here, so skipping the column names starts at 1.
    for (qsizetype r = skipFirstRow ? 1 : 0; r < rows.size(); ++r) {
        for (int c = 1; c < fields.size(); ++c)
            if (widths.at(c) > 0 && length(r, c) > widths.at(c))
                ++longRows[c];
        // No longer than the parts with their blanks, full stop and comma:
        // most rows need not be built.
        const qsizetype parts =
            length(r, names.first) + length(r, names.middle) + length(r, names.last) + 3;
        // For "Ann", "B" and "Lee" the parts come to 3 + 1 + 3 + 3 = 10, just the length of "Ann
        // B. Lee" and of "Lee, Ann B". The sort name may instead be the list-by value, so the
        // longer of the two is the bound.
        const qsizetype sortBound = std::max(parts, length(r, listBy));
        // The bound can only be too high, so passing it proves nothing yet: the record is built
        // and its real lengths are compared. The type is given as 0 because the record is thrown
        // away.
        if ((nameWidth > 0 && parts > nameWidth) || (sortWidth > 0 && sortBound > sortWidth)) {
            const ImportRecord record =
                buildRecord(StagedRow{rows, r}, assignment, fields, names, office, 0);
            if (nameWidth > 0 && record.RoofName.size() > nameWidth)
                ++longNames;
            if (sortWidth > 0 && record.sortName.size() > sortWidth)
                ++longSortNames;
        }
    }
    for (int c = 1; c < fields.size(); ++c)
        check.addRows(fields.at(c), longRows.at(c));
    check.addRows(&ImportRecord::RoofName, longNames);
    check.addRows(&ImportRecord::sortName, longSortNames);

    QList<int> nameColumns;
    for (int column : {names.first, names.middle, names.last})
        if (column > 0)
            nameColumns.append(column);
    // The callback names the source of a field, as in "Columns 1 and 2 → " and the field's
    // caption. A sort name is credited to the list-by column if there is one, otherwise to the
    // name columns.
    return check.confirm(u"file"_s, [&](LongValues::Field field) {
        if (field == &ImportRecord::RoofName || field == &ImportRecord::sortName)
            return columnsText(field == &ImportRecord::sortName && listBy > 0 ? QList<int>{listBy}
                                                                               : nameColumns)
                   + u" → "_s + LongValues::fieldCaption(field);
        // Several columns may fill one field, so all of them are listed; the caption is the label
        // of the last.
        QList<int> columns;
        QString caption;
        for (int c = 1; c < fields.size(); ++c)
            if (fields.at(c) == field) {
                columns.append(c);
                caption = assignment.ColumnNames.at(c);
            }
        return columnsText(columns) + u" → "_s + caption;
    });
}

// Expects an assignment that has already been checked, as nothing is asked here. Names and fields
// are worked out once, since they are the same for each row.
void importCsvRows(const CsvRows& rows, const ColumnAssignment& assignment, bool skipFirstRow,
                   int32_t type, bool office, ImportRun& run)
{
    const NameColumns names = findNameColumns(assignment);
    const QList<Field> fields = columnFields(assignment);
    const auto count = int32_t(rows.size());
    // The progress numbers the rows of the file: a skipped first row (the
    // column names) keeps its number, so the records show as 2 to N of N.
    for (int32_t r = skipFirstRow ? 2 : 1; r <= count; ++r) {
        // The row number shown counts from 1 and the stored rows from 0, hence r - 1.
        ImportRecord record =
            buildRecord(StagedRow{rows, r - 1}, assignment, fields, names, office, type);
        run.ImportPNDRecord(record, r, count);
        // Looked at after each record, so a cancel takes effect before the next row is built.
        if (run.Status == importstatus::Cancel)
            break;
    }
}

} // namespace pendrel
