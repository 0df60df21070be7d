#include "addressbook/office/officelisting.h"

#include "addressbook/common/readbeside.h"
#include "addressbook/records/decodeinto.h"
#include "addressbook/types/typestore.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The columns that every line is made of, and RoofName, which tells whether
// a household wants naming.
const QStringList& nameColumns()
{
    static const QStringList columns{u"RoofNumber"_s, u"FirstName"_s, u"MiddleName"_s,
                                     u"LastName"_s,   u"Company"_s,   u"RoofName"_s};
    return columns;
}

// The columns of the fields that can lead a line, in the order of the
// lower-case sort fields that name them.
const QStringList& fieldColumns()
{
    static const QStringList columns{u"Address1"_s, u"City"_s,  u"Country"_s,
                                     u"JobTitle"_s, u"State"_s, u"Zip"_s};
    return columns;
}

const QStringList& leadingSortFields()
{
    static const QStringList fields{u"address"_s,   u"city"_s,  u"country"_s,
                                    u"job title"_s, u"state"_s, u"zip"_s};
    return fields;
}

// True when the text holds nothing but spaces.
bool onlySpaces(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool onlySpaces(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}


// The listing's query for these columns under the filter, with `extra`
// (qualified already) after them when given.
QString listingSelect(int32_t filter, const QStringList& columns, const QString& extra = {})
{
    QStringList qualified;
    for (const QString& column : columns)
        qualified.append(u"Roof."_s + column);
    if (!extra.isEmpty())
        qualified.append(extra);
    const QString select = u"select "_s + qualified.join(u", "_s) + u" from Roof"_s;
    if (filter == AllAddressTypes)
        return select;
    if (filter == 0)
        return select + u" where "_s + noTypesCondition(u"Roof.RoofNumber"_s);
    return select
           + u" inner join RoofTypeAssignment"
             u" on Roof.RoofNumber = RoofTypeAssignment.RoofNumber"
             u" where RoofTypeAssignment.RoofType = ?"_s;
}

// Runs the listing's query for Roof's rowid and these columns under the
// filter, handing each row to the visitor: on a shared file in short chunks
// by the rows' order in the table or, under a type, in the type's index of
// links, so that two queries of one listing give the same rows in the same
// order.
template <class Visit>
void visitListing(dao::Database& db, int32_t filter, const QStringList& columns, Visit visit)
{
    QList<dao::Value> params;
    if (filter != AllAddressTypes && filter != 0)
        params.append(dao::Value(qint64(filter)));
    const QStringList all = QStringList{u"rowid"_s} + columns;
    if (filter == AllAddressTypes || filter == 0)
        visitInChunks(db, listingSelect(filter, all), filter == 0, u"Roof.rowid"_s, 0, params,
                      visit);
    else
        visitInChunks(db, listingSelect(filter, all, u"RoofTypeAssignment.rowid"_s), true,
                      u"RoofTypeAssignment.rowid"_s, int(all.size()), params, visit);
}

// Appends UTF-8 text to a text without a second copy.
void appendUtf8(QString& text, QByteArrayView utf8)
{
    const qsizetype start = text.size();
    text.resize(start + utf8.size());
    text.truncate(decodeInto(text.data() + start, utf8) - text.constData());
}

// Columns 1 to 6 of a row visited with nameColumns(): the key and the two
// forms a line shows. The names are put together here rather than by
// FormatName, with the same result (the tests hold the two together): a
// listing makes them for every household at once, and this keeps to one
// allocation each.
struct RowNames
{
    int32_t roofNumber = 0;
    QString name;          // "Last, First Middle", the company when that is blank
    QString companyForm;   // the company, else "Last, First Middle"; only when asked
    // No first name, last name or company, but a RoofName to take them from.
    bool needsNaming = false;

    RowNames(const dao::Statement& row, bool withCompanyForm)
        : roofNumber(int32_t(sqlite3_column_int64(row.handle(), 1)))   // Null gives 0
    {
        const QByteArrayView first = row.utf8(2);
        const QByteArrayView middle = row.utf8(3);
        const QByteArrayView last = row.utf8(4);
        const QByteArrayView company = row.utf8(5);
        // "Last, First Middle", each part with its separator when one went
        // before it.
        QString composed(last.size() + first.size() + middle.size() + 3, Qt::Uninitialized);
        QChar* const begin = composed.data();
        QChar* out = begin;
        auto add = [&](QByteArrayView part, QStringView separator) {
            if (part.isEmpty())
                return;
            if (out != begin)
                out = std::copy(separator.cbegin(), separator.cend(), out);
            out = decodeInto(out, part);
        };
        add(last, {});
        add(first, u", ");
        add(middle, u" ");
        composed.truncate(out - begin);
        if (onlySpaces(composed)) {
            name = QString::fromUtf8(company);
            if (withCompanyForm)
                companyForm = company.isEmpty() ? composed : name;
        } else {
            name = composed;
            if (withCompanyForm)
                companyForm = company.isEmpty() ? name : QString::fromUtf8(company);
        }
        needsNaming = onlySpaces(first) && onlySpaces(last) && onlySpaces(company)
                      && !onlySpaces(row.utf8(6));
    }
};

// The line of a row of Roof's rowid, nameColumns() and, when the sort field
// (lower case) leads with a field, that field's column, as entries() makes it.
ListingEntry lineOfRow(const dao::Statement& row, const QString& word, qsizetype field)
{
    RowNames names(row, true);
    if (field >= 0)
        return {QString::fromUtf8(row.utf8(7)) + u"..."_s + names.name, names.roofNumber};
    return {word == u"company"_s ? std::move(names.companyForm) : std::move(names.name),
            names.roofNumber};
}

} // namespace

QStringList listingSortFields()
{
    return {u"Address"_s, u"City"_s,      u"Company"_s, u"Country"_s,
            u"Job Title"_s, u"Name"_s,    u"State"_s,   u"Zip"_s};
}

QString listingQuery(int32_t filter, const QStringList& columns)
{
    return listingSelect(filter, columns);
}

std::optional<QString> listingLineOf(dao::Database& db, int32_t roofNumber,
                                     const QString& sortField)
{
    const QString word = sortField.toLower();
    const qsizetype field = leadingSortFields().indexOf(word);
    QStringList qualified{u"rowid"_s};
    for (const QString& column : nameColumns())
        qualified.append(column);
    if (field >= 0)
        qualified.append(fieldColumns().at(field));
    dao::Statement row(*db.connection(),
                       u"select "_s + qualified.join(u", "_s) + u" from Roof where RoofNumber = ?"_s,
                       dao::SqlContext::Read, {dao::Value(roofNumber)});
    if (!row.step())
        return std::nullopt;
    return lineOfRow(row, word, field).text;
}

QList<ListingEntry> listingLinesOf(dao::Database& db, int32_t filter, const QString& sortField,
                                   const QList<int32_t>& roofNumbers)
{
    const QString word = sortField.toLower();
    const qsizetype field = leadingSortFields().indexOf(word);
    QStringList columns = QStringList{u"rowid"_s} + nameColumns();
    if (field >= 0)
        columns.append(fieldColumns().at(field));
    const QString query = listingQuery(filter, columns)
                          + (filter == AllAddressTypes ? u" where "_s : u" and "_s)
                          + u"Roof.RoofNumber = ?"_s;
    QList<ListingEntry> lines;
    for (const int32_t key : roofNumbers) {
        QList<dao::Value> params;
        if (filter != AllAddressTypes && filter != 0)
            params.append(dao::Value(qint64(filter)));
        params.append(dao::Value(key));
        dao::Statement row(*db.connection(), query, dao::SqlContext::Read, params);
        while (row.step())
            lines.append(lineOfRow(row, word, field));
    }
    return lines;
}

QList<ListingEntry> readListing(dao::Database& db, int32_t filter, const QString& sortField)
{
    ListingSource source;
    return source.entries(db, filter, sortField);
}

ListingSource& officeListingSource()
{
    static ListingSource source;
    return source;
}

QList<ListingEntry> ListingSource::readNameLines(dao::Database& db, int32_t filter)
{
    invalidate();
    QList<ListingEntry> lines;
    lines.reserve(roomForRows(db, u"Roof"_s));
    visitListing(db, filter, nameColumns(), [&](const dao::Statement& row) {
        RowNames names(row, false);
        mNeedsNaming = mNeedsNaming || names.needsNaming;
        lines.append({std::move(names.name), names.roofNumber});
    });
    mFilter = filter;
    return lines;
}

void ListingSource::read(dao::Database& db, int32_t filter, qsizetype field)
{
    invalidate();
    mRows.reserve(roomForRows(db, u"Roof"_s));
    // The fields that other sorts lead with are read when a sort asks for
    // one, each on its own.
    QStringList columns = nameColumns();
    FieldColumn* values = nullptr;
    if (field >= 0) {
        columns.append(fieldColumns().at(field));
        values = &mFields[field];
        values->ends.reserve(mRows.capacity());
    }
    visitListing(db, filter, columns, [&](const dao::Statement& row) {
        RowNames names(row, true);
        mNeedsNaming = mNeedsNaming || names.needsNaming;
        mRows.append({sqlite3_column_int64(row.handle(), 0), names.roofNumber,
                      std::move(names.name), std::move(names.companyForm)});
        if (values) {
            appendUtf8(values->text, row.utf8(7));
            values->ends.append(values->text.size());
        }
    });
    if (values)
        values->read = true;
    mRowsKept = true;
    mFilter = filter;
}

bool ListingSource::readField(dao::Database& db, qsizetype field)
{
    // The same query as the names' but for its columns gives the same rows
    // in the same order; should the database take another way, the rowids
    // tell.
    FieldColumn values;
    values.ends.reserve(mRows.size());
    bool same = true;
    qsizetype row = 0;
    visitListing(db, mFilter, {fieldColumns().at(field)}, [&](const dao::Statement& statement) {
        if (!same || row >= mRows.size()
            || sqlite3_column_int64(statement.handle(), 0) != mRows.at(row).rowId) {
            same = false;
            return;
        }
        appendUtf8(values.text, statement.utf8(1));
        values.ends.append(values.text.size());
        ++row;
    });
    if (!same || row != mRows.size())
        return false;
    values.read = true;
    mFields[field] = std::move(values);
    return true;
}

QList<ListingEntry> ListingSource::fieldLines(qsizetype field) const
{
    const FieldColumn& values = mFields[field];
    QList<ListingEntry> lines;
    lines.reserve(mRows.size());
    qsizetype start = 0;
    for (qsizetype row = 0; row < mRows.size(); ++row) {
        // The field's value, "..." and the name.
        const Household& household = mRows.at(row);
        const QStringView value = QStringView(values.text).sliced(start, values.ends.at(row) - start);
        start = values.ends.at(row);
        QString line(value.size() + 3 + household.name.size(), Qt::Uninitialized);
        QChar* out = std::copy(value.cbegin(), value.cend(), line.data());
        out = std::fill_n(out, 3, QChar(u'.'));
        std::copy(household.name.cbegin(), household.name.cend(), out);
        lines.append({std::move(line), household.roofNumber});
    }
    return lines;
}

bool ListingSource::isCurrent(dao::Database& db, int32_t filter)
{
    return mFilter == filter && mRead.isCurrent(db);
}

bool ListingSource::needsNaming(dao::Database& db, int32_t filter, const QString& sortField)
{
    if (isCurrent(db, filter))
        return false;
    entries(db, filter, sortField);
    return mNeedsNaming;
}

QList<ListingEntry> ListingSource::entries(dao::Database& db, int32_t filter,
                                           const QString& sortField)
{
    // Which field leads the line, if any.
    const QString word = sortField.toLower();
    const qsizetype field = leadingSortFields().indexOf(word);
    const bool byCompany = word == u"company"_s;
    // Every other sort field lists by name.
    const QString form = field >= 0 ? word : byCompany ? word : u"name"_s;

    const bool current = isCurrent(db, filter);
    if (current && mLastSort == form)
        return mLastLines;
    const bool reads = !current || !mRowsKept || (field >= 0 && !mFields[field].read);
    // Taken before the read: a save that comes in during it makes the rows
    // old at once.
    DatabaseState before;
    if (reads)
        before.take(db);
    // The reading and the sort run beside the event loop, on a connection
    // of their own; meanwhile the event thread only paints.
    QList<ListingEntry> lines = readBeside(db, [&](dao::Database& source) {
        QList<ListingEntry> made;
        if (!current && form == u"name"_s) {
            // Made straight from the statement, keeping no households: most
            // windows are only ever shown by name, and a large listing opens
            // faster for holding half as much.
            made = readNameLines(source, filter);
        } else {
            if (!current || !mRowsKept)
                read(source, filter, field);
            if (field >= 0 && !mFields[field].read && !readField(source, field))
                read(source, filter, field);
            if (field >= 0) {
                made = fieldLines(field);
            } else {
                made.reserve(mRows.size());
                for (const Household& household : std::as_const(mRows))
                    made.append({byCompany ? household.companyForm : household.name,
                                 household.roofNumber});
            }
        }
        sortListing(made);
        return made;
    });
    if (reads)
        mRead = before;
    mLastSort = form;
    mLastLines = lines;
    return lines;
}

QStringList ListingSource::titles(dao::Database& db)
{
    if (!mTitlesRead.isCurrent(db)) {
        DatabaseState before;
        before.take(db);
        mTitles = readBeside(db, [](dao::Database& source) { return titlesInUse(source); });
        mTitlesRead = before;
    }
    return mTitles;
}

bool ListingSource::titlesCurrent(dao::Database& db)
{
    return mTitlesRead.isCurrent(db);
}

void ListingSource::titlesWritten(dao::Database& db, bool wereCurrent, const QStringList& replaced,
                                  const QStringList& written)
{
    if (!wereCurrent || !mTitlesRead.othersQuietSince(db))
        return;
    const auto placeOf = [&](const QString& title) {
        return std::lower_bound(mTitles.begin(), mTitles.end(), title,
                                [](const QString& a, const QString& b) {
                                    return dao::compareText(a, b) < 0;
                                });
    };
    const auto held = [&](const QString& title) {
        const auto place = placeOf(title);
        return place != mTitles.end() && dao::compareText(*place, title) == 0;
    };
    for (const QString& title : written)
        if (!title.isEmpty() && !held(title))
            mTitles.insert(placeOf(title), title);
    for (const QString& title : replaced) {
        // A title still written stays; only one gone from the written rows
        // is looked for among the others.
        const bool stillWritten = std::any_of(written.cbegin(), written.cend(), [&](const QString& w) {
            return dao::compareText(w, title) == 0;
        });
        if (title.isEmpty() || stillWritten || !held(title))
            continue;
        dao::Statement inUse(*db.connection(),
                             u"select exists (select 1 from Roof where Title = ?1 collate NOCASE_U2)"
                             u" or exists (select 1 from Person where Title = ?1 collate NOCASE_U2)"_s,
                             dao::SqlContext::Read, {dao::Value(title)});
        if (inUse.step() && inUse.value(0).toLongLong() == 0)
            mTitles.erase(placeOf(title));
    }
    mTitlesRead.take(db);
}

QStringList storedTitles(dao::Database& db, const QList<int32_t>& roofNumbers,
                         const QList<int32_t>& personNumbers, bool theirIndividuals)
{
    QStringList titles;
    const auto read = [&](const QString& sql, int32_t key) {
        dao::Statement rows(*db.connection(), sql, dao::SqlContext::Read, {dao::Value(key)});
        while (rows.step())
            if (const QString title = rows.value(0).toStringOrEmpty(); !title.isEmpty())
                titles.append(title);
    };
    for (const int32_t key : roofNumbers) {
        read(u"select Title from Roof where RoofNumber = ?"_s, key);
        if (theirIndividuals)
            read(u"select Title from Person where RoofNumber = ?"_s, key);
    }
    for (const int32_t key : personNumbers)
        read(u"select Title from Person where PersonNumber = ?"_s, key);
    return titles;
}

QStringList titlesInUse(dao::Database& db)
{
    // Each table in chunks by key, as the listing is read; of the titles
    // that compare equal, the first met stands for them.
    QSet<QString> met;
    QStringList titles;
    const auto take = [&](const dao::Statement& row) {
        const QByteArrayView title = row.utf8(0);
        if (title.isEmpty())
            return;
        QString text = QString::fromUtf8(title);
        if (!met.contains(text)) {
            met.insert(text);
            titles.append(std::move(text));
        }
    };
    // Missing titles are left out by the statements, which would otherwise
    // hand over every household and individual without one.
    visitInChunks(db, u"select Roof.Title, Roof.rowid from Roof where Roof.Title is not null"_s,
                  true, u"Roof.rowid"_s, 1, {}, take);
    visitInChunks(db,
                  u"select Person.Title, Person.rowid from Person where Person.Title is not null"_s,
                  true, u"Person.rowid"_s, 1, {}, take);
    std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
        return dao::compareText(a, b) < 0;
    });
    titles.erase(std::unique(titles.begin(), titles.end(),
                             [](const QString& a, const QString& b) {
                                 return dao::compareText(a, b) == 0;
                             }),
                 titles.end());
    return titles;
}

} // namespace pendrel
