/*
 * Reads and changes the types and the household-to-type pairs, where a pair with type 0 stands for
 * a household without types. Replacing a household's types and deleting a type both end with a
 * valid set of rows: at least one, and type 0 only alone. applyTypeMaintenance instead touches
 * just the chosen pairs. The functions that change several rows open a TransactionGuard first and
 * commit as their last database step, so an exception on the way never reaches the commit.
 */
#include "addressbook/types/typestore.h"

#include "data/keys/newkeys.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

bool hasPair(dao::Database& db, int32_t roofNumber, int32_t typeNumber)
{
    dao::Recordset rs = db.openRecordset(
        u"select RoofNumber from RoofTypeAssignment where RoofNumber = ? and RoofType = ?"_s,
        dao::RecordsetType::Snapshot, {dao::Value(roofNumber), dao::Value(typeNumber)});
    return !rs.eof();
}

void addPair(dao::Database& db, int32_t roofNumber, int32_t typeNumber)
{
    db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
               {dao::Value(roofNumber), dao::Value(typeNumber)});
}

} // namespace

QList<int32_t> storedTypes(dao::Database& db, int32_t roofNumber)
{
    // Repeated rows and type 0 are passed on as they are. An empty list therefore means no row at
    // all, which repairHouseholdTypes tells apart from a lone 0.
    QList<int32_t> types;
    dao::Recordset rs = db.openRecordset(
        u"select RoofType from RoofTypeAssignment where RoofNumber = ?"_s,
        dao::RecordsetType::Snapshot, {dao::Value(roofNumber)});
    for (; !rs.eof(); rs.moveNext())
        types.append(int32_t(rs.field(u"RoofType"_s).toLongLong()));
    return types;
}

QString currentTypesText(dao::Database& db, int32_t roofNumber)
{
    QStringList numbers;
    for (int32_t type : storedTypes(db, roofNumber))
        numbers.append(QString::number(type));
    return numbers.join(u',');
}

void replaceHouseholdTypes(dao::Database& db, int32_t roofNumber, const QList<int32_t>& types)
{
    dao::TransactionGuard transaction(db);
    // Removing every row first, the type-0 row included, spares any comparison of old and new
    // types.
    db.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {dao::Value(roofNumber)});
    QSet<int32_t> written;
    for (int32_t type : types) {
        // The list 3, 0, 3, 5 stores 3 and 5; an empty list or a lone 0 stores nothing here and
        // gets the type-0 row below.
        if (type == 0 || written.contains(type))
            continue;
        written.insert(type);
        addPair(db, roofNumber, type);
    }
    if (written.isEmpty())
        addPair(db, roofNumber, 0);
    transaction.commit();
}

void repairHouseholdTypes(dao::Database& db, const QList<int32_t>& roofNumbers)
{
    dao::TransactionGuard transaction(db);
    // The set drops repeated households, so each is read once however often the caller lists it.
    for (int32_t roof : QSet<int32_t>(roofNumbers.begin(), roofNumbers.end())) {
        const QList<int32_t> types = storedTypes(db, roof);
        if (types.isEmpty())
            addPair(db, roof, 0);
        else if (types.contains(0) && std::any_of(types.begin(), types.end(),
                                                  [](int32_t t) { return t != 0; }))
            db.execute(u"delete from RoofTypeAssignment where RoofNumber = ? and RoofType = 0"_s,
                       {dao::Value(roof)});
    }
    transaction.commit();
}

QString noTypesCondition(const QString& roofColumn)
{
    // The inner join discards pairs whose type is no longer stored, so a household whose only pair
    // names a deleted type 9 meets the condition. roofColumn goes into the SQL as text, not as a
    // bound value, so it must be a column name valid in the surrounding statement.
    return u"not exists (select 1 from RoofTypeAssignment as typed"
           u" inner join RoofType as stored on stored.RoofTypeNumber = typed.RoofType"
           u" where typed.RoofNumber = %1 and typed.RoofType <> 0)"_s.arg(roofColumn);
}

QList<int32_t> typesGone(dao::Database& db, const QList<int32_t>& types)
{
    QList<int32_t> gone;
    for (int32_t type : types) {
        // Skips 0 and numbers already found missing: from 0, 4, 4, 6 with only 6 stored, the
        // result is 4 alone.
        if (type == 0 || gone.contains(type))
            continue;
        dao::Recordset rs = db.openRecordset(
            u"select RoofTypeNumber from RoofType where RoofTypeNumber = ?"_s,
            dao::RecordsetType::Snapshot, {dao::Value(type)});
        if (rs.eof())
            gone.append(type);
    }
    return gone;
}

int32_t countAssignments(dao::Database& db, int32_t typeNumber)
{
    dao::Recordset rs = db.openRecordset(
        u"select Count(*) as [result] from RoofTypeAssignment where RoofType = ?"_s,
        dao::RecordsetType::Snapshot, {dao::Value(typeNumber)});
    // Count without grouping yields one row even when nothing matches, so no end-of-records test
    // is needed.
    return int32_t(rs.field(u"Result"_s).toLongLong());
}

int32_t addRoofType(const QString& description)
{
    const QString text = description.trimmed();
    // The row is written inside the callback because the number is known only there. It goes to
    // MainDatabase, whereas the other writers use the database they are given.
    return NextRoofTypeNumber([&](int32_t key) {
        dao::Recordset rs = MainDatabase.openRecordset(u"RoofType"_s);
        rs.addNew();
        rs.setField(u"rooftypenumber"_s, dao::Value(key));
        rs.setField(u"Description"_s, dao::Value(text));
        rs.update();
    });
}

void renameRoofType(dao::Database& db, int32_t typeNumber, const QString& description)
{
    // A Dynaset is opened because the record is edited in place, which a Snapshot does not allow.
    dao::Recordset rs = db.openRecordset(u"select * from RoofType where RoofTypeNumber = ?"_s,
                                         dao::RecordsetType::Dynaset, {dao::Value(typeNumber)});
    rs.moveFirst();   // 3021 when the type is gone
    rs.edit();
    rs.setField(u"Description"_s, dao::Value(description.trimmed()));
    rs.update();
}

void deleteRoofType(dao::Database& db, int32_t typeNumber)
{
    dao::TransactionGuard transaction(db);
    // The households must be noted before the deletes; afterwards no row tells who carried the
    // type.
    QList<int32_t> carriers;
    {
        // The recordset is confined to this block, so it is destroyed before the deletes begin.
        dao::Recordset rs = db.openRecordset(
            u"select RoofNumber from RoofTypeAssignment where RoofType = ?"_s,
            dao::RecordsetType::Snapshot, {dao::Value(typeNumber)});
        for (; !rs.eof(); rs.moveNext())
            carriers.append(int32_t(rs.field(u"RoofNumber"_s).toLongLong()));
    }
    db.execute(u"delete from RoofType where RoofTypeNumber = ?"_s, {dao::Value(typeNumber)});
    db.execute(u"delete from RoofTypeAssignment where RoofType = ?"_s, {dao::Value(typeNumber)});
    // With type 4 deleted, a household that had only 4 gets the type-0 row, and one with 4 and 6
    // keeps 6. This runs before the commit, so the repair belongs to the same change.
    repairHouseholdTypes(db, carriers);
    transaction.commit();
}

QList<int32_t> applyTypeMaintenance(dao::Database& db, const QList<int32_t>& roofNumbers,
                                    const QList<int32_t>& typeNumbers, bool assign)
{
    // Only the pairs chosen change. A type-0 row left beside a new type, or a
    // household left with no row at all, is put right by the start-up repair
    // of household types, not here.
    dao::TransactionGuard transaction(db);
    // Asked under the write lock, which no other user's delete of a type
    // passes before this commits.
    const QList<int32_t> gone = assign ? typesGone(db, typeNumbers) : QList<int32_t>{};
    for (int32_t roof : roofNumbers) {
        for (int32_t type : typeNumbers) {
            if (gone.contains(type))
                continue;
            // Looking first makes repeats harmless: a pair listed twice is added once, because the
            // second look finds it. If households 1 and 2 are given type 3 and 1 already has it,
            // only 2 gains a row.
            const bool present = hasPair(db, roof, type);
            if (assign && !present)
                addPair(db, roof, type);
            else if (!assign && present)
                db.execute(
                    u"delete from RoofTypeAssignment where RoofNumber = ? and RoofType = ?"_s,
                    {dao::Value(roof), dao::Value(type)});
        }
    }
    transaction.commit();
    return gone;
}

QString deleteTypePrompt(int32_t count)
{
    // Only 1 takes the singular wording; 0 falls to the plural text.
    if (count == 1)
        return u"Are you sure?  1 database entry will have this address type removed!"_s;
    return u"Are you sure?  %1 database entries will have this address type removed!"_s.arg(count);
}

} // namespace pendrel
