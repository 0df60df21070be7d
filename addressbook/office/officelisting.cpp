#include "addressbook/office/officelisting.h"

#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"

#include <sqlite3.h>

#include <QStringDecoder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The columns that line texts are made of, in the order the query names them.
const QStringList& listingColumns()
{
    static const QStringList columns{
        u"RoofNumber"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s, u"Company"_s,
        u"Address1"_s,   u"City"_s,      u"Country"_s,    u"JobTitle"_s, u"State"_s,
        u"Zip"_s,
    };
    return columns;
}

// Appends a name part after its separator; an empty part is left out.
void addPart(QByteArray& text, QByteArrayView part, QByteArrayView separator)
{
    if (part.isEmpty())
        return;
    if (!text.isEmpty())
        text += separator;
    text += part;
}

// True when the text holds nothing but spaces.
bool onlySpaces(QByteArrayView text)
{
    for (const char c : text)
        if (c != ' ')
            return false;
    return true;
}

// True while the database's open connection is the one remembered (a
// database closed and opened again has a new one).
bool sameConnection(const std::weak_ptr<const void>& remembered, const dao::Database& db)
{
    const std::shared_ptr<const void> held = remembered.lock();
    return held && held == std::shared_ptr<const void>(db.connection());
}

} // namespace

QStringList listingSortFields()
{
    return {u"Address"_s, u"City"_s,      u"Company"_s, u"Country"_s,
            u"Job Title"_s, u"Name"_s,    u"State"_s,   u"Zip"_s};
}

QString listingQuery(int32_t filter)
{
    const QString columns = listingColumns().join(u", "_s);
    if (filter == AllAddressTypes)
        return u"select "_s + columns + u" from Roof"_s;
    QStringList qualified;
    for (const QString& column : listingColumns())
        qualified.append(u"Roof."_s + column);
    return u"select "_s + qualified.join(u", "_s)
           + u" from Roof inner join RoofTypeAssignment"
             u" on Roof.RoofNumber = RoofTypeAssignment.RoofNumber"
             u" where RoofTypeAssignment.RoofType = ?"_s;
}

bool listingNeedsNaming(dao::Database& db, int32_t filter)
{
    QString sql =
        u"select 1 from Roof where trim(coalesce(Roof.FirstName, '')) = ''"
        u" and trim(coalesce(Roof.LastName, '')) = '' and trim(coalesce(Roof.Company, '')) = ''"
        u" and trim(coalesce(Roof.RoofName, '')) <> ''"_s;
    QList<dao::Value> params;
    if (filter != AllAddressTypes) {
        sql += u" and Roof.RoofNumber in (select RoofNumber from RoofTypeAssignment"
               u" where RoofType = ?)"_s;
        params.append(dao::Value(qint64(filter)));
    }
    dao::Statement statement(*db.connection(), sql + u" limit 1"_s, dao::SqlContext::Read,
                             params);
    return statement.step();
}

QList<ListingEntry> readListing(dao::Database& db, int32_t filter, const QString& sortField)
{
    ListingSource source;
    return source.entries(db, filter, sortField);
}

std::pair<qint64, qint64> ListingSource::changeMarks(dao::Database& db)
{
    dao::Statement version(*db.connection(), u"PRAGMA data_version"_s, dao::SqlContext::Read);
    const qint64 dataVersion = version.step() ? version.value(0).toLongLong() : -1;
    dao::Statement changes(*db.connection(), u"select total_changes()"_s, dao::SqlContext::Read);
    const qint64 total = changes.step() ? changes.value(0).toLongLong() : -1;
    return {dataVersion, total};
}

void ListingSource::read(dao::Database& db, int32_t filter)
{
    invalidate();
    {
        // Room for every household at once: growing by copies is slow.
        dao::Statement count(*db.connection(), u"select count(*) from Roof"_s,
                             dao::SqlContext::Read);
        if (count.step())
            mRows.reserve(qsizetype(count.value(0).toLongLong()));
    }
    QList<dao::Value> params;
    if (filter != AllAddressTypes)
        params.append(dao::Value(qint64(filter)));
    dao::Statement statement(*db.connection(), listingQuery(filter), dao::SqlContext::Read,
                             params);
    // The names are put together here rather than by FormatName, with the
    // same result (the tests hold the two together): a listing makes them
    // for every household at once, and this keeps to one allocation each.
    QByteArray composed;
    while (statement.step()) {
        Household household;
        const dao::Value key = statement.value(0);
        household.roofNumber = key.isNull() ? 0 : int32_t(key.toLongLong());
        // Sort form: "Last, First Middle", the company when that is blank;
        // company form: the company, else "Last, First Middle".
        composed.clear();
        addPart(composed, statement.utf8(3), {});
        addPart(composed, statement.utf8(1), ", ");
        addPart(composed, statement.utf8(2), " ");
        const QByteArrayView company = statement.utf8(4);
        if (onlySpaces(composed)) {
            household.name = QString::fromUtf8(company);
            household.companyForm =
                company.isEmpty() ? QString::fromUtf8(composed) : household.name;
        } else {
            household.name = QString::fromUtf8(composed);
            household.companyForm = company.isEmpty() ? household.name : QString::fromUtf8(company);
        }
        household.fieldStart = mFieldText.size();
        for (int i = 0; i < 6; ++i) {
            // Text fields hold at most 255 characters; a longer value is cut.
            const QByteArrayView field = statement.utf8(5 + i).first(
                std::min<qsizetype>(statement.utf8(5 + i).size(), 0xFFFF));
            household.fieldLength[i] = quint16(field.size());
            mFieldText += field;
        }
        mRows.append(std::move(household));
    }
    mFilter = filter;
    mConnection = db.connection();
    mMarks = changeMarks(db);
    mValid = true;
}

bool ListingSource::isCurrent(dao::Database& db, int32_t filter)
{
    return mValid && mFilter == filter && sameConnection(mConnection, db)
           && mMarks == changeMarks(db);
}

QList<ListingEntry> ListingSource::entries(dao::Database& db, int32_t filter,
                                           const QString& sortField)
{
    // Which cached field leads the line: Address1, City, Country, JobTitle,
    // State, Zip in the order of the query's columns 5 to 10.
    static const QStringList leading{u"address"_s,   u"city"_s,  u"country"_s,
                                     u"job title"_s, u"state"_s, u"zip"_s};
    const QString word = sortField.toLower();
    const qsizetype field = leading.indexOf(word);
    const bool byCompany = word == u"company"_s;
    // Every other sort field lists by name.
    const QString form = field >= 0 ? word : byCompany ? word : u"name"_s;

    if (!isCurrent(db, filter))
        read(db, filter);
    else if (mLastSort == form)
        return mLastLines;
    QList<ListingEntry> lines;
    lines.reserve(mRows.size());
    QStringDecoder decoder(QStringDecoder::Utf8);
    for (const Household& household : std::as_const(mRows)) {
        if (field < 0) {
            lines.append({byCompany ? household.companyForm : household.name,
                          household.roofNumber});
            continue;
        }
        // The field's value, "..." and the name, decoded into one text.
        qsizetype start = household.fieldStart;
        for (qsizetype i = 0; i < field; ++i)
            start += household.fieldLength[i];
        const QByteArrayView value(mFieldText.constData() + start,
                                   household.fieldLength[field]);
        QString line(value.size() + 3 + household.name.size(), Qt::Uninitialized);
        decoder.resetState();
        QChar* out = decoder.appendToBuffer(line.data(), value);
        for (int dot = 0; dot < 3; ++dot)
            *out++ = QChar(u'.');
        out = std::copy(household.name.cbegin(), household.name.cend(), out);
        line.resize(out - line.constData());
        lines.append({std::move(line), household.roofNumber});
    }
    sortListing(lines);
    mLastSort = form;
    mLastLines = lines;
    return lines;
}

QStringList ListingSource::titles(dao::Database& db)
{
    const std::pair<qint64, qint64> marks = changeMarks(db);
    if (!sameConnection(mTitleConnection, db) || mTitleMarks != marks) {
        mTitles = titlesInUse(db);
        mTitleMarks = marks;
        mTitleConnection = db.connection();
    }
    return mTitles;
}

QStringList titlesInUse(dao::Database& db)
{
    dao::Statement statement(
        *db.connection(),
        u"select distinct Title collate NOCASE_U from (select Title from Roof union all select Title from Person)"_s,
        dao::SqlContext::Read);
    QStringList titles;
    while (statement.step()) {
        const dao::Value title = statement.value(0);
        if (!title.isNull() && !title.toString().isEmpty())
            titles.append(title.toString());
    }
    std::stable_sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) {
        return dao::compareText(a, b) < 0;
    });
    return titles;
}

} // namespace pendrel
