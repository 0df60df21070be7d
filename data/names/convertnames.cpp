#include "data/names/convertnames.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "foundation/names/parsename.h"
#include "foundation/names/trimspaces.h"
#include "foundation/options/databases.h"
#include "platform/dao/catalog.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/liftedchecks.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The widest a name field of Roof or Person takes.
constexpr qsizetype kNameFieldSize = 30;

// The rows of a table in table order with the columns a pass reads, a chunk
// at a time. The passes change nothing but the row they are on (or delete
// it) inside their own write transaction, so values read ahead are what the
// row holds when its turn comes; a pass over a large address book then costs
// one read per chunk instead of reading every row again before and after
// its change. Rows added after the walk began are not met.
class TableWalk
{
public:
    // `exactColumns`: the places of columns whose values are to be known
    // as stored texts that a QString holds unchanged (see exact()).
    TableWalk(const QString& table, const QStringList& columns,
              const QList<int>& exactColumns = {})
        : mExactColumns(exactColumns)
    {
        // Columns by name, read as text unless they are RoofNumber.
        QStringList quoted;
        for (const QString& column : columns) {
            quoted.append(dao::quoteName(column));
            mTypes.append(column.compare(u"RoofNumber"_s, Qt::CaseInsensitive) == 0
                              ? dao::FieldType::Long
                              : dao::FieldType::Text);
        }
        const QString source = dao::quoteName(table);
        mChunkSql = u"select rowid, %1 from %2 where rowid > ? and rowid <= ? order by rowid "
                    "limit %3"_s.arg(quoted.join(u", "_s), source)
                        .arg(kChunkRows);
        dao::Statement last(*MainDatabase.connection(), u"select max(rowid) from "_s + source,
                            dao::SqlContext::Read);
        const dao::Value bound = last.step() ? last.value(0) : dao::Value();
        mBound = bound.isNull() ? 0 : bound.toLongLong();
        mLastKey = std::numeric_limits<qint64>::min();
        mExhausted = bound.isNull();
    }

    // True past the last row; reads the next chunk when the one at hand is done.
    bool atEnd()
    {
        if (mAt < mRows.size())
            return false;
        if (mExhausted)
            return true;
        mRows.clear();
        mAt = 0;
        dao::Statement chunk(*MainDatabase.connection(), mChunkSql, dao::SqlContext::Read,
                             {mLastKey, mBound});
        while (chunk.step()) {
            Row row;
            row.rowid = chunk.value(0).toLongLong();
            row.values.reserve(mTypes.size());
            for (int i = 0; i < mTypes.size(); ++i)
                row.values.append(chunk.value(i + 1, mTypes.at(i)));
            for (const int column : std::as_const(mExactColumns)) {
                const dao::Value& value = row.values.at(column);
                if (value.isNull())
                    continue;
                // Read as a QString, a text loses what is not valid UTF-8 and
                // a leading byte-order mark.
                const QByteArrayView stored =
                    value.kind() == dao::Value::Kind::Text ? chunk.utf8(column + 1)
                                                           : QByteArrayView();
                if (stored.isNull() || !stored.isValidUtf8()
                    || stored.startsWith("\xEF\xBB\xBF"))
                    row.exact = false;
            }
            mLastKey = row.rowid;
            mRows.append(std::move(row));
        }
        if (mRows.size() < kChunkRows)
            mExhausted = true;
        return mRows.isEmpty();
    }
    void next() { ++mAt; }
    qint64 rowid() const { return mRows.at(mAt).rowid; }
    // Whether each of the exact columns of the row holds Null or a text that
    // its value holds unchanged, so that copying it inside the database
    // stores what writing its value back would.
    bool exact() const { return mRows.at(mAt).exact; }
    // The largest rowid that the walk meets.
    qint64 bound() const { return mBound; }
    // The value of the column given at that place.
    const dao::Value& value(int column) const { return mRows.at(mAt).values.at(column); }
    // The values of the columns from that place on.
    std::span<const dao::Value> valuesFrom(int column) const
    {
        const QList<dao::Value>& values = mRows.at(mAt).values;
        return {values.constData() + column, size_t(values.size() - column)};
    }

private:
    static constexpr int kChunkRows = 512;
    struct Row
    {
        qint64 rowid = 0;
        QList<dao::Value> values;
        bool exact = true;
    };
    QList<int> mExactColumns;
    QString mChunkSql;
    QList<dao::FieldType> mTypes;
    QList<Row> mRows;
    qsizetype mAt = 0;
    qint64 mLastKey = 0;
    qint64 mBound = 0;
    bool mExhausted = false;
};

// A set of fields that a pass writes to a row, by name in the order their
// values come. A pass writes the same few sets to every row: each set's
// rules and its update are worked out once.
struct FieldSet
{
    QStringList names;
};

// The rules that a table's check triggers hold a changed row to, kept here
// while the conversion has the triggers lifted: on a table with check
// triggers SQLite journals every page that each single-row write touches,
// which costs a pass over a large address book more than its writes. A row
// breaks them as the triggers would find it (the same error and text), the
// fields it is given checked in the table's order, then the Required fields
// and the fields of Required indexes it keeps.
class WriteRules
{
public:
    explicit WriteRules(const QString& table)
        : mTable(table), mFields(dao::catalog::fields(*MainDatabase.connection(), table))
    {
        for (const dao::FieldDef& field : std::as_const(mFields))
            if (field.required)
                mKept.append(field.name);
        for (const dao::catalog::StoredIndex& index :
             dao::catalog::indexes(MainDatabase.connection()->handle(), table))
            if (index.def.required)
                for (const QString& field : index.def.fields) {
                    mIndexFields.append(field);
                    if (!mKept.contains(field, Qt::CaseInsensitive))
                        mKept.append(field);
                }
    }

    // The fields whose stored values the rules look at in a row.
    const QStringList& keptFields() const { return mKept; }

    // Raises when the row with the fields of `set` written (these values,
    // in its order) and these kept values (in the order of keptFields())
    // breaks a rule.
    void check(const FieldSet& set, const QList<dao::Value>& written,
               std::span<const dao::Value> kept)
    {
        const Plan& plan = planFor(set);
        const auto valueAt = [&](const Source& source) {
            if (source.written >= 0)
                return written.at(source.written);
            if (source.kept >= 0 && size_t(source.kept) < kept.size())
                return kept[size_t(source.kept)];
            return dao::Value();
        };
        for (qsizetype i = 0; i < mFields.size(); ++i) {
            const dao::FieldDef& field = mFields.at(i);
            const Source& source = plan.fields.at(i);
            const bool isWritten = source.written >= 0;
            if (!field.required && !isWritten)
                continue;   // nothing to hold against it
            const dao::Value value = valueAt(source);
            if (field.required && value.isNull())
                dao::raiseDao(dao::RequiredNull, mTable + u'.' + field.name);
            if (!isWritten)
                continue;
            const bool text =
                field.type == dao::FieldType::Text || field.type == dao::FieldType::Memo;
            if (text && !field.allowZeroLength && value.textIf() && value.textIf()->isEmpty())
                dao::raiseDao(dao::ZeroLengthString, mTable + u'.' + field.name);
            dao::valueForField(value, field);   // a text too long for its field
        }
        for (const Source& source : plan.indexFields)
            if (valueAt(source).isNull())
                dao::raiseDao(dao::IndexNullValue);
    }

private:
    // Where a field's value in a row comes from: the place among the fields
    // written, else among the kept values, else neither (no value).
    struct Source
    {
        qsizetype written = -1;
        qsizetype kept = -1;
    };
    // The sources of the table's fields and of the fields of its Required
    // indexes, for one set of fields written.
    struct Plan
    {
        QList<Source> fields;
        QList<Source> indexFields;
    };

    // Each set's sources are looked up by name once, not for each field of
    // each row.
    const Plan& planFor(const FieldSet& set)
    {
        auto found = mPlans.find(&set);
        if (found != mPlans.end())
            return *found;
        const auto sourceOf = [&](const QString& name) {
            Source source;
            for (qsizetype i = 0; i < set.names.size(); ++i)
                if (set.names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return Source{i, -1};
            for (qsizetype i = 0; i < mKept.size(); ++i)
                if (mKept.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return Source{-1, i};
            return source;
        };
        Plan plan;
        for (const dao::FieldDef& field : std::as_const(mFields))
            plan.fields.append(sourceOf(field.name));
        for (const QString& field : std::as_const(mIndexFields))
            plan.indexFields.append(sourceOf(field));
        return *mPlans.insert(&set, std::move(plan));
    }

    QString mTable;
    QList<dao::FieldDef> mFields;
    QStringList mKept;          // Required fields, then other fields of Required indexes
    QStringList mIndexFields;   // the fields of Required indexes
    QHash<const FieldSet*, Plan> mPlans;
};

// The columns the household pass reads, in the order of RoofColumn.
enum RoofColumn { RoofNumber, RoofName, SortName, FirstName, LastName, Company, Custom1 };
const QStringList& roofColumns()
{
    static const QStringList columns{u"RoofNumber"_s, u"RoofName"_s, u"sortName"_s,
                                     u"FirstName"_s,  u"LastName"_s, u"Company"_s,
                                     u"Custom1"_s};
    return columns;
}

// The columns the individual pass reads, in the order of PersonColumn.
enum PersonColumn {
    PersonRoofNumber,
    PersonLastName,
    Work,
    WorkPhone,
    PersonCustom1,
    PersonOffice
};
const QStringList& personColumns()
{
    static const QStringList columns{u"RoofNumber"_s, u"LastName"_s, u"work"_s,
                                     u"WorkPhone"_s,  u"Custom1"_s,  u"Office"_s};
    return columns;
}

// The individuals whose work fields have not been brought into Custom1 and
// Office yet, as a condition on Person; awaitsWorkFields() tells the same of
// one row.
const QString kAwaitsWorkFields =
    u"(Custom1 is null and Office is null and (work is not null or WorkPhone is not null))"_s;

bool awaitsWorkFields(const TableWalk& person)
{
    return person.value(PersonCustom1).isNull() && person.value(PersonOffice).isNull()
           && (!person.value(Work).isNull() || !person.value(WorkPhone).isNull());
}

// Two values that are both present and hold different texts; a missing
// value on either side never counts as different.
bool presentAndDifferent(const dao::Value& a, const dao::Value& b, bool trimmed)
{
    if (a.isNull() || b.isNull())
        return false;
    const QString left = trimmed ? trimSpaces(a.toString()) : a.toString();
    const QString right = trimmed ? trimSpaces(b.toString()) : b.toString();
    return left != right;
}

// True while individuals still belong to the household number.
bool hasIndividuals(const dao::Value& roofNumber)
{
    if (roofNumber.isNull())
        return false;
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select count(*) as n from person where roofnumber = ?"_s, dao::RecordsetType::Snapshot,
        {roofNumber});
    return rs.field(u"n"_s).toLongLong() > 0;
}

// Deletes the household the walk is on; its address-type assignments go
// with it once no household of that number is left, so that a later
// household that receives the number again does not inherit them.
void deleteHousehold(const TableWalk& roof)
{
    const dao::Value roofNumber = roof.value(RoofNumber);
    MainDatabase.execute(u"delete from Roof where rowid = ?"_s, {roof.rowid()});
    if (roofNumber.isNull())
        return;
    dao::Recordset left = MainDatabase.openRecordset(
        u"select count(*) as n from roof where roofnumber = ?"_s, dao::RecordsetType::Snapshot,
        {roofNumber});
    if (left.field(u"n"_s).toLongLong() == 0)
        MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {roofNumber});
}

// A pass over one table: the rows it walks, with the columns it reads
// followed by those its table's rules look at, and those rules.
struct Pass
{
    Pass(const QString& table, const QStringList& columns, const QList<int>& exactColumns = {})
        : table(table), rules(table), firstKept(int(columns.size())),
          walk(table, columns + rules.keptFields(), exactColumns)
    {
    }
    QString table;
    WriteRules rules;
    int firstKept;
    TableWalk walk;
    // The update of each set of fields, prepared on its first row and run
    // again for the others.
    std::unordered_map<const FieldSet*, std::unique_ptr<dao::Statement>> updates;
    // The values of the row being written, then its rowid: kept between rows
    // so that each row does not make its list anew.
    QList<dao::Value> values;
};

// A pass whose opening failed and was passed over acts as a
// recordset variable never set: every use raises 91.
Pass& walking(std::optional<Pass>& pass)
{
    if (!pass)
        raiseError(91);
    return *pass;
}

// Writes the fields of `set` to a row: pass.values holds their values, in
// its order, then the row's rowid. With the table's checks lifted, the
// write is the conversion's own and is not checked again when they come
// back.
void runUpdate(Pass& pass, const FieldSet& set, dao::LiftedChecks* lifted)
{
    const dao::LiftedChecks::OwnWrites own(lifted);
    std::unique_ptr<dao::Statement>& update = pass.updates[&set];
    if (!update) {
        QStringList assignments;
        for (const QString& field : set.names)
            assignments.append(dao::quoteName(field) + u" = ?"_s);
        update = std::make_unique<dao::Statement>(
            *MainDatabase.connection(),
            u"update %1 set %2 where rowid = ?"_s.arg(dao::quoteName(pass.table),
                                                      assignments.join(u", "_s)),
            dao::SqlContext::Write, pass.values);
    } else {
        update->reset(pass.values);
    }
    update->run();
}

// Writes the fields of `set` (pass.values holds their values, in its
// order) to the row the pass is on, once they keep the table's rules.
void writeRow(Pass& pass, const FieldSet& set, dao::LiftedChecks* lifted)
{
    pass.rules.check(set, pass.values, pass.walk.valuesFrom(pass.firstKept));
    pass.values.append(pass.walk.rowid());
    runUpdate(pass, set, lifted);
}

// The household's Custom1 with its List By kept: on a new line after the
// text there, unless that text ends with it already. The copies that runs
// which met the household again and again added one after another fold
// into one.
QString custom1WithListBy(const QString& custom1, const QString& listBy)
{
    QString kept = custom1;
    if (!listBy.isEmpty()) {
        const QString again = u"\r\n"_s + listBy;
        while (kept.endsWith(again))
            kept.chop(again.size());
        if (kept == listBy)
            return kept;
    }
    return kept.isEmpty() ? listBy : kept + u"\r\n"_s + listBy;
}

// Splits the household's name into its name fields and keeps a differing
// List By in Custom1. A name that gives no first and no last name (a title
// alone) is listed by its List By, or by the whole name when the List By is
// that name or none: a household left blank would be met, and named, at
// every run.
void nameHousehold(Pass& roof, const QString& roofName, dao::LiftedChecks* lifted)
{
    static const FieldSet names{{u"Title"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s}};
    static const FieldSet namesAndListBy{names.names + QStringList{u"Custom1"_s}};
    const TableWalk& row = roof.walk;
    const ParsedName parts = ParseName(roofName);
    QString title = parts.title;
    const QString first = parts.firstName.left(kNameFieldSize);
    QString last = parts.storedLastName.left(kNameFieldSize);
    const dao::Value& sortName = row.value(SortName);
    if (trimSpaces(first).isEmpty() && trimSpaces(last).isEmpty()) {
        const QString name = trimSpaces(roofName);
        const QString listBy = trimSpaces(sortName.toStringOrEmpty());
        if (listBy.isEmpty() || listBy == name) {
            title.clear();
            last = name.left(kNameFieldSize);
        } else {
            last = listBy.left(kNameFieldSize);
        }
    }
    QList<dao::Value>& values = roof.values;
    values.clear();
    values.append(dao::Value(title));
    values.append(dao::Value(first));
    values.append(dao::Value(parts.middleName.left(kNameFieldSize)));
    values.append(dao::Value(last));
    if (!presentAndDifferent(sortName, row.value(RoofName), true)) {
        writeRow(roof, names, lifted);
        return;
    }
    values.append(dao::Value(
        custom1WithListBy(row.value(Custom1).toStringOrEmpty(), sortName.toString())));
    writeRow(roof, namesAndListBy, lifted);
}

// A household's name and List By, as the individual pass compares them.
struct HouseholdNames
{
    dao::Value roofName;
    dao::Value sortName;
};

// The name and List By of each household number that an individual with an
// empty last name belongs to (the only ones the individual pass looks up);
// where two households share a number, the first in table order. Texts are
// read only for those households: a large address book has few of them.
QHash<qint64, HouseholdNames> householdNames()
{
    QSet<qint64> wanted;
    {
        // length() is 0 for every value read as the empty text (and for a
        // text that starts with a NUL, which is only looked up for nothing).
        dao::Statement individuals(*MainDatabase.connection(),
                                   u"select roofnumber from person where length(lastname) = 0"_s,
                                   dao::SqlContext::Read);
        while (individuals.step()) {
            const dao::Value number = individuals.value(0, dao::FieldType::Long);
            if (!number.isNull())
                wanted.insert(number.toLongLong());
        }
    }
    QHash<qint64, HouseholdNames> names;
    if (wanted.isEmpty())
        return names;
    names.reserve(wanted.size());
    dao::Statement rows(*MainDatabase.connection(),
                        u"select roofnumber, roofname, sortname from roof order by rowid"_s,
                        dao::SqlContext::Read);
    while (rows.step()) {
        const dao::Value number = rows.value(0, dao::FieldType::Long);
        if (number.isNull())
            continue;
        const qint64 key = number.toLongLong();
        if (wanted.contains(key) && !names.contains(key))
            names.insert(key, {rows.value(1, dao::FieldType::Text),
                               rows.value(2, dao::FieldType::Text)});
    }
    return names;
}

// Puts into person.values what the individual the pass is on gets: work as
// Custom1 and WorkPhone as Office (unless `onlyAwaiting` and the individual
// has them already), and for an empty last name the household's List By;
// returns the set of those fields, or nothing when it gets none.
const FieldSet* individualWrites(Pass& person, const QHash<qint64, HouseholdNames>& households,
                                 bool onlyAwaiting)
{
    static const FieldSet work{{u"Custom1"_s, u"Office"_s}};
    static const FieldSet workAndLastName{{u"Custom1"_s, u"Office"_s, u"LastName"_s}};
    static const FieldSet lastNameOnly{{u"LastName"_s}};
    const TableWalk& row = person.walk;
    QList<dao::Value>& values = person.values;
    values.clear();
    const bool copiesWork = !onlyAwaiting || awaitsWorkFields(row);
    if (copiesWork) {
        values.append(dao::Value(row.value(Work).toStringOrEmpty()));
        values.append(row.value(WorkPhone));
    }
    const dao::Value& lastName = row.value(PersonLastName);
    const dao::Value& roofNumber = row.value(PersonRoofNumber);
    if (!lastName.isNull() && lastName.toString().isEmpty() && !roofNumber.isNull()) {
        const auto household = households.constFind(roofNumber.toLongLong());
        // An empty List By would leave the last name as it is.
        if (household != households.cend()
            && presentAndDifferent(household->roofName, household->sortName, false)
            && !household->sortName.toString().isEmpty()) {
            values.append(dao::Value(household->sortName.toString().left(kNameFieldSize)));
            return copiesWork ? &workAndLastName : &lastNameOnly;
        }
    }
    return copiesWork ? &work : nullptr;
}

// Converts the individual the pass is on.
void convertIndividual(Pass& person, const QHash<qint64, HouseholdNames>& households,
                       bool onlyAwaiting, dao::LiftedChecks* lifted)
{
    if (const FieldSet* set = individualWrites(person, households, onlyAwaiting))
        writeRow(person, *set, lifted);
}

// The individual pass done by one update of the whole table: what it needs
// besides that update.
struct TableCopy
{
    qint64 bound = 0;                                 // the last rowid it covers
    QList<std::pair<qint64, dao::Value>> lastNames;   // by rowid, those given
};

// Whether one update copying work and WorkPhone inside the database leaves
// every individual as writing it on its own would, and what is written row by
// row then: no trigger of Person runs (with its checks lifted), every
// individual's fields keep the table's rules, and work and WorkPhone hold
// texts that read back unchanged. Otherwise nothing: the individuals are
// written one by one, and one that fails is reported on its own.
std::optional<TableCopy> tableCopy(const QHash<qint64, HouseholdNames>& households,
                                   bool onlyAwaiting)
{
    // Another trigger may fail or act on some rows alone, as it would on a
    // statement for that row.
    for (const QString& schema : {u"sqlite_master"_s, u"sqlite_temp_master"_s}) {
        dao::Statement triggers(*MainDatabase.connection(),
                                u"select count(*) from %1 where type = 'trigger' "
                                "and tbl_name = 'Person' collate nocase"_s.arg(schema),
                                dao::SqlContext::Read);
        if (triggers.step() && triggers.value(0).toLongLong() > 0)
            return std::nullopt;
    }
    Pass person(u"Person"_s, personColumns(), {Work, WorkPhone});
    TableCopy copy;
    copy.bound = person.walk.bound();
    for (; !person.walk.atEnd(); person.walk.next()) {
        if (!person.walk.exact())
            return std::nullopt;
        const FieldSet* set = individualWrites(person, households, onlyAwaiting);
        if (!set)
            continue;
        try {
            person.rules.check(*set, person.values, person.walk.valuesFrom(person.firstKept));
        } catch (const AppError&) {
            return std::nullopt;
        }
        // The last name, when given, comes after the work fields, if any.
        if (set->names.last() == u"LastName"_s)
            copy.lastNames.append({person.walk.rowid(), person.values.last()});
    }
    return copy;
}

// Copies work into Custom1 (the empty text for none) and WorkPhone into
// Office for every individual up to that rowid (with `onlyAwaiting`, for
// every one of them that awaits it). False when the update failed and the
// engine undid it alone, the transaction still open: the individuals are
// then written one by one, so that a failure that stays is met, and
// reported, on its own row. A failure that cost the transaction is raised.
bool copyWorkFields(qint64 bound, bool onlyAwaiting, dao::LiftedChecks* lifted,
                    const dao::TransactionGuard& transaction)
{
    const dao::LiftedChecks::OwnWrites own(lifted);
    try {
        MainDatabase.execute(u"update Person set Custom1 = coalesce(work, ''), "
                             "Office = WorkPhone where rowid <= ?"_s
                                 + (onlyAwaiting ? u" and "_s + kAwaitsWorkFields : QString()),
                             {bound});
    } catch (const AppError&) {
        if (transaction.holds())
            return false;
        throw;
    }
    return true;
}

// Gives the individual of that rowid the last name.
void giveLastName(Pass& person, qint64 rowid, const dao::Value& lastName,
                  dao::LiftedChecks* lifted)
{
    static const FieldSet lastNameOnly{{u"LastName"_s}};
    person.values = {lastName, rowid};
    runUpdate(person, lastNameOnly, lifted);
}

} // namespace

bool ConvertNamestoOE(NamePasses passes)
{
    const bool namesHouseholds = passes != NamePasses::UnconvertedIndividuals;
    const bool convertsIndividuals = passes != NamePasses::HouseholdOnly;
    const bool onlyAwaiting = passes == NamePasses::UnconvertedIndividuals;
    bool completed = false;
    runProcedure(u"ConvertNamestoOE", u"MISC", [&](Steps& step) {
        step(10, [&] { message(u"Entered ConvertNamestoOE:  "_s); });

        std::optional<dao::TransactionGuard> transaction;
        step(20, [&] { transaction.emplace(MainDatabase); });
        if (!transaction)
            step.leave();
        // After a failure the engine answered by rolling everything back,
        // going on would convert the rest row by row outside any transaction.
        auto leaveWhenRolledBack = [&] {
            if (!transaction->holds()) {
                message(u"ConvertNamestoOE: the conversion was rolled back by a failure"_s);
                step.leave();
            }
        };
        step.guardRetries(leaveWhenRolledBack);

        // The conversion keeps the tables' rules itself (see WriteRules);
        // should their checks stay on, the database keeps them as well.
        std::optional<dao::LiftedChecks> lifted;
        step(25, [&] {
            QStringList tables;
            if (namesHouseholds)
                tables.append(u"Roof"_s);
            if (convertsIndividuals)
                tables.append(u"Person"_s);
            lifted.emplace(MainDatabase, tables);
        });
        dao::LiftedChecks* const ownWrites = lifted ? &*lifted : nullptr;

        // Household pass.
        std::optional<Pass> roof;
        if (namesHouseholds)
            step(30, [&] { roof.emplace(u"Roof"_s, roofColumns()); });
        while (namesHouseholds) {
            leaveWhenRolledBack();
            bool more = false;
            step(40, [&] { more = !walking(roof).walk.atEnd(); });
            if (!more)
                break;
            bool blank = false;
            step(50, [&] {
                const TableWalk& household = walking(roof).walk;
                blank = trimSpaces(household.value(FirstName).toStringOrEmpty()).isEmpty()
                        && trimSpaces(household.value(LastName).toStringOrEmpty()).isEmpty()
                        && trimSpaces(household.value(Company).toStringOrEmpty()).isEmpty();
            });
            if (blank) {
                // A missing RoofName cannot be read as text (error 94): it is
                // reported, and an answer that goes on leaves the household
                // as it is and turns to the next one.
                step(60, [&] {
                    const TableWalk& household = walking(roof).walk;
                    const QString roofName = household.value(RoofName).toString();
                    if (trimSpaces(roofName).isEmpty()) {
                        // Only the upgrade removes them: the listing's pass deletes nothing.
                        if (passes == NamePasses::All
                            && !hasIndividuals(household.value(RoofNumber)))
                            deleteHousehold(household);
                        return;
                    }
                    nameHousehold(walking(roof), roofName, ownWrites);
                });
            }
            step(70, [&] { walking(roof).walk.next(); });
        }
        roof.reset();

        if (convertsIndividuals) {
            // Individual pass.
            QHash<qint64, HouseholdNames> households;
            step(80, [&] { households = householdNames(); });
            std::optional<Pass> person;
            step(90, [&] { person.emplace(u"Person"_s, personColumns()); });
            // Most address books are converted by one update of the whole
            // table and the few last names given; one update costs a large
            // address book far less than a statement for each individual.
            std::optional<TableCopy> copy;
            step(95, [&] { copy = tableCopy(households, onlyAwaiting); });
            leaveWhenRolledBack();
            bool copied = false;
            if (copy) {
                step(110, [&] {
                    // Run again after the engine undid everything, it would
                    // write outside any transaction.
                    leaveWhenRolledBack();
                    copied = copyWorkFields(copy->bound, onlyAwaiting, ownWrites, *transaction);
                });
            }
            if (copied) {
                for (const auto& [rowid, lastName] : std::as_const(copy->lastNames)) {
                    leaveWhenRolledBack();
                    step(110, [&] {
                        leaveWhenRolledBack();
                        giveLastName(walking(person), rowid, lastName, ownWrites);
                    });
                }
            } else {
                for (;;) {
                    leaveWhenRolledBack();
                    bool more = false;
                    step(100, [&] { more = !walking(person).walk.atEnd(); });
                    if (!more)
                        break;
                    step(110, [&] {
                        convertIndividual(walking(person), households, onlyAwaiting, ownWrites);
                    });
                    step(120, [&] { walking(person).walk.next(); });
                }
            }
        }

        leaveWhenRolledBack();
        step(130, [&] {
            if (lifted)
                lifted->restore();
            transaction->commit();
            completed = true;
        });
        step(140, [&] { message(u"Exited ConvertNamestoOE"_s); });
    });
    return completed;
}

bool individualsAwaitConversion()
{
    // The household lookup matches the pass's where a household number is
    // unique; the pass itself decides each individual.
    dao::Statement awaiting(
        *MainDatabase.connection(),
        u"select exists (select 1 from Person p where "_s + kAwaitsWorkFields
            + u" or (length(p.LastName) = 0 and exists (select 1 from Roof r"
              " where r.RoofNumber = p.RoofNumber and r.RoofName <> r.sortName collate binary"
              " and r.sortName <> '' collate binary)))"_s,
        dao::SqlContext::Read);
    return awaiting.step() && awaiting.value(0).toLongLong() != 0;
}

} // namespace pendrel
