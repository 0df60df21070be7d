#include "exchange/import/recordimporter.h"

#include "addressbook/office/officerecords.h"
#include "data/keys/newkeys.h"
#include "foundation/dates/daterecognition.h"
#include "foundation/dates/dates.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/liftedchecks.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/locks/rowlocks.h"
#include "platform/prompts/prompts.h"

#include <sqlite3.h>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr QStringView kProcedure = u"ImportPNDRecord";
constexpr QStringView kModule = u"MISC";

// How long an Office run holds the shared database before it commits what
// it wrote: another user's save waits no longer than that (and the commit).
constexpr qint64 kBatchMs = 100;
// How long it then leaves the database free before it goes on. A waiting
// save tries again every few milliseconds (busywait.cpp) and needs one try
// in the pause to take its turn, also on a busy machine.
constexpr auto kTurn = std::chrono::milliseconds(10);

// A Roof column that the importer fills from a text of the record, cut to
// `width` characters (0: the whole text).
struct TextColumn
{
    QString name;
    QString ImportRecord::*field;
    int width;
};

// The columns in the order they are written.
const QList<TextColumn>& textColumns()
{
    static const QList<TextColumn> columns{
        {u"RoofName"_s, &ImportRecord::RoofName, 50},
        {u"sortName"_s, &ImportRecord::sortName, 50},
        {u"Address1"_s, &ImportRecord::Address1, 50},
        {u"Address2"_s, &ImportRecord::Address2, 50},
        {u"City"_s, &ImportRecord::City, 30},
        {u"State"_s, &ImportRecord::State, 20},
        {u"Zip"_s, &ImportRecord::Zip, 20},
        {u"Email"_s, &ImportRecord::Email, 50},
        {u"Phone"_s, &ImportRecord::Phone, 25},
        {u"Cell"_s, &ImportRecord::Cell, 25},
        {u"Country"_s, &ImportRecord::Country, 40},
        {u"Company"_s, &ImportRecord::Company, 40},
        {u"Title"_s, &ImportRecord::Title, 20},
        {u"JobTitle"_s, &ImportRecord::JobTitle, 30},
        {u"FirstName"_s, &ImportRecord::FirstName, 30},
        {u"MiddleName"_s, &ImportRecord::MiddleName, 30},
        {u"LastName"_s, &ImportRecord::LastName, 30},
        {u"Address3"_s, &ImportRecord::Address3, 50},
        {u"Office"_s, &ImportRecord::Office, 25},
        {u"Pager"_s, &ImportRecord::Pager, 25},
        {u"OtherPhone"_s, &ImportRecord::OtherPhone, 25},
        {u"Email2"_s, &ImportRecord::Email2, 50},
        {u"Website"_s, &ImportRecord::Website, 50},
        {u"Custom1"_s, &ImportRecord::Custom1, 50},
        {u"Custom2"_s, &ImportRecord::Custom2, 50},
        {u"Custom3"_s, &ImportRecord::Custom3, 50},
        {u"Custom4"_s, &ImportRecord::Custom4, 50},
        {u"Custom5"_s, &ImportRecord::Custom5, 50},
        {u"Notes"_s, &ImportRecord::Notes, 0},
        {u"Fax"_s, &ImportRecord::Fax, 25},
    };
    return columns;
}

// Adds one to a counter; a counter at its largest raises 6 (Overflow).
void increment(int32_t& counter)
{
    if (counter == std::numeric_limits<int32_t>::max())
        raiseError(6);
    ++counter;
}

QString crlf()
{
    return u"\r\n"_s;
}

// The fields of the database's Roof by their lower-case names.
QHash<QString, dao::FieldDef> roofFields(dao::Database& db)
{
    QHash<QString, dao::FieldDef> byName;
    for (const dao::FieldDef& field : dao::SchemaEditor(db).fields(u"Roof"_s))
        byName.insert(field.name.toLower(), field);
    return byName;
}

// The most characters of a column's text that the run stores in `field`
// (0: the whole text): its own cut, or the field's size when that is less.
int storedWidth(const TextColumn& column, const dao::FieldDef& field)
{
    if (field.type != dao::FieldType::Text)
        return column.width;
    const int size = field.size > 0 ? field.size : dao::kDefaultTextSize;
    return column.width > 0 ? std::min(column.width, size) : size;
}

QString countLines(const ImportCounts& counts, qint64 valuesCut, qint64 notImported = 0)
{
    QString text = u"Records Imported: "_s + QString::number(counts.Imported) + crlf()
                   + u"Records Skipped: "_s + QString::number(counts.Skipped) + crlf()
                   + u"Records Replaced: "_s + QString::number(counts.Replaced) + crlf()
                   + u"Duplicate Records Added: "_s + QString::number(counts.DuplicatesAdded);
    if (notImported > 0)
        text += crlf() + u"Records Not Imported: "_s + QString::number(notImported);
    if (valuesCut > 0)
        text += crlf() + u"Values Cut to Fit Their Fields: "_s + QString::number(valuesCut);
    return text;
}

} // namespace

QString cutText(const QString& text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    if (text.at(width - 1).isHighSurrogate())
        --width;
    return text.left(width);
}

// The columns of this database's Roof that a run writes, with their cuts and
// whether an empty text is stored as such (else as Null, for the columns
// that refuse the empty text), and the statements that write them.
struct ImportRun::Columns
{
    struct Column
    {
        const TextColumn* source;
        int width;
        bool emptyAllowed;
    };
    QList<Column> texts;
    bool hasAnniversary = false;
    bool hasBirthdate = false;

    // The insert and update texts for each set of dates written (bit 0
    // Anniversary, bit 1 Birthdate).
    QString insertSql[4];
    QString updateSql[4];

    explicit Columns(dao::Database& db)
    {
        const QHash<QString, dao::FieldDef> byName = roofFields(db);
        for (const TextColumn& column : textColumns()) {
            const auto found = byName.constFind(column.name.toLower());
            if (found != byName.constEnd())
                texts.append({&column, storedWidth(column, *found), found->allowZeroLength});
        }
        hasAnniversary = byName.contains(u"anniversary"_s);
        hasBirthdate = byName.contains(u"birthdate"_s);
        for (int dates = 0; dates < 4; ++dates) {
            QStringList names;
            for (const Column& column : texts)
                names.append(dao::quoteName(column.source->name));
            if (dates & 1)
                names.append(u"Anniversary"_s);
            if (dates & 2)
                names.append(u"Birthdate"_s);
            QStringList marks(names.size() + 1, u"?"_s);
            insertSql[dates] = u"insert into Roof (RoofNumber, %1) values (%2)"_s.arg(
                names.join(u", "_s), marks.join(u", "_s));
            QStringList sets;
            for (const QString& name : names)
                sets.append(name + u" = ?"_s);
            updateSql[dates] = u"update Roof set %1 where rowid = ?"_s.arg(sets.join(u", "_s));
        }
    }

    // The values of a record in the statements' order, which dates it
    // carries and how many of its texts were cut to their columns.
    QList<dao::Value> values(const ImportRecord& record, int& dates, int& cuts) const
    {
        QList<dao::Value> result;
        result.reserve(texts.size() + 2);
        cuts = 0;
        for (const Column& column : texts) {
            const QString& whole = record.*(column.source->field);
            const QString text = cutText(whole, column.width);
            if (text.size() != whole.size())
                ++cuts;
            if (!text.isEmpty())
                result.append(dao::Value(text));
            else if (column.emptyAllowed)
                result.append(dao::Value(u""_s));
            else
                result.append(dao::Value());
        }
        dates = 0;
        if (hasAnniversary)
            if (const auto date = importedDate(record.Anniversary)) {
                result.append(dao::Value(*date));
                dates |= 1;
            }
        if (hasBirthdate)
            if (const auto date = importedDate(record.Birthdate)) {
                result.append(dao::Value(*date));
                dates |= 2;
            }
        return result;
    }
};

namespace {

// Whether the run's own writes keep every rule of a table's checks by
// themselves. Their texts are cut to their fields, and an empty one that a
// field refuses is written as Null (Columns); so only a Required field or
// index on a column that the run may leave Null stands in the way.
bool runKeepsRules(dao::SchemaEditor& schema, const QString& table, const QStringList& neverNull)
{
    if (!schema.tableExists(table))
        return false;
    const auto writesAlways = [&](const QString& field) {
        return neverNull.contains(field, Qt::CaseInsensitive);
    };
    for (const dao::FieldDef& field : schema.fields(table))
        if (field.required && !writesAlways(field.name))
            return false;
    for (const dao::IndexDef& index : schema.indexes(table))
        if (index.required || index.primary)
            if (!std::all_of(index.fields.begin(), index.fields.end(), writesAlways))
                return false;
    return true;
}

} // namespace

// A write transaction of the run, and the new keys taken in it: counted on
// from the largest key read once, their counters written when it commits.
// The Home edition's is the whole run; the Office edition's one short
// transaction of it.
//
// The Home run writes the households and their types without the check
// triggers when it keeps their rules itself: with them, SQLite journals
// every page that each household's two writes touch, which takes about a
// third of a large run. The checks come back before the run commits. The
// Office edition's short transactions keep them: taking them off and back
// changes the schema, which every other user's program would read anew
// after each commit.
struct ImportRun::RunTransaction
{
    // The households the transaction writes over, held from other users'
    // changes until it has ended (their row locks are given back once the
    // guard has committed or rolled back).
    struct HeldRows
    {
        RowLocks* locks = nullptr;
        QList<int32_t> keys;
        ~HeldRows()
        {
            for (int32_t key : std::as_const(keys))
                locks->unlock(RoofTable, key);
        }
    };

    RunTransaction(dao::Database& db, bool liftChecks) : guard(db)
    {
        age.start();
        if (!liftChecks)
            return;
        dao::SchemaEditor schema(db);
        QStringList tables;
        if (runKeepsRules(schema, u"Roof"_s, {u"RoofNumber"_s}))
            tables.append(u"Roof"_s);
        if (runKeepsRules(schema, u"RoofTypeAssignment"_s, {u"RoofNumber"_s, u"RoofType"_s}))
            tables.append(u"RoofTypeAssignment"_s);
        if (!tables.isEmpty())
            checks = std::make_unique<dao::LiftedChecks>(db, tables);
    }
    HeldRows held;   // before the guard: given back after it has ended
    dao::TransactionGuard guard;
    KeyBatch keys;
    std::unique_ptr<dao::LiftedChecks> checks;
    QElapsedTimer age;   // since it began
};

ImportRun::ImportRun(ImportSeams seams) : mSeams(std::move(seams))
{
    // A cancel confirmed in an earlier run never ends this one.
    ImportCancelled = 0;
    mOffice = IsThisOfficeEdition();
    mainwindow::setBusyPointer(true);
    bool started = false;
    runProcedure(kProcedure, kModule, [&](Steps& step) {
        step(10, [&] {
            mTransaction.reset();
            keepJournalsInMemory(true);
            if (!mOffice) {
                mTransaction = std::make_unique<RunTransaction>(MainDatabase, true);
                mFreeKeysFrom = firstFreeKey();
            }
            // Duplicates are looked for by name, once per record.
            dao::SchemaEditor(MainDatabase).createHelperIndex(u"Roof"_s, {u"RoofName"_s});
            mColumns = std::make_unique<Columns>(MainDatabase);
            started = true;
        });
    });
    if (!started) {
        mFailed = true;
        Status = importstatus::Cancel;
    }
    if (mOffice) {
        mOuterHook = setAskingHook([this](bool asking) { askingAbout(asking); });
        mHooked = true;
    }
}

ImportRun::~ImportRun()
{
    if (!mFinished) {
        mFailed = true;
        // The Office edition keeps what it wrote.
        try {
            commitWritten();
        } catch (...) {
            // Lost with its transaction, and taken out of the counts.
        }
        mTransaction.reset();
        keepJournalsInMemory(false);
        if (std::exchange(mHooked, false))
            setAskingHook(std::move(mOuterHook));
        mainwindow::setBusyPointer(false);
    }
}

void ImportRun::beginBatch()
{
    mTransaction = std::make_unique<RunTransaction>(MainDatabase, false);
    // No other user writes until it commits.
    mFreeKeysFrom = firstFreeKey();
}

void ImportRun::commitWhenDue()
{
    if (!mOffice || !mTransaction || mTransaction->age.elapsed() < kBatchMs)
        return;
    commitWritten();
    std::this_thread::sleep_for(kTurn);
}

void ImportRun::commitWritten()
{
    if (!mOffice || !mTransaction)
        return;
    // Undone by the engine after a failure that was reported where it
    // happened: nothing of it is left to commit.
    if (!mTransaction->guard.holds()) {
        loseBatch();
        return;
    }
    try {
        mTransaction->keys.store();
        mTransaction->guard.commit();
    } catch (...) {
        loseBatch();
        throw;
    }
    mTransaction.reset();
    mCommitted = Counts;
    mCommittedCut = ValuesCut;
}

// Rolls back what is left of the Office run's open transaction and takes its
// records out of the counts, into those not imported. The skipped records
// stay counted: they were skipped all the same.
void ImportRun::loseBatch()
{
    mTransaction.reset();
    NotImported += qint64(Counts.Imported) - mCommitted.Imported;
    Counts.Imported = mCommitted.Imported;
    Counts.DuplicatesAdded = mCommitted.DuplicatesAdded;
    Counts.Replaced = mCommitted.Replaced;
    ValuesCut = mCommittedCut;
}

// After a record's write failed, before the failure is reported: an Office
// transaction that the engine undid with it, or that holds a household that
// could not be undone, has lost its records.
void ImportRun::settleFailedWrite()
{
    if (!mOffice || !mTransaction)
        return;
    if (!mTransaction->guard.holds() || mUndoFailed)
        loseBatch();
    mUndoFailed = false;
}

// Reports the failure of a commit that was made before a question, once the
// question is answered.
void ImportRun::reportLostCommit()
{
    if (mLostCommit)
        std::rethrow_exception(std::exchange(mLostCommit, nullptr));
}

// The asking hook of an Office run: whatever the program asks while records
// are written (Cancel Import, an error report) is asked with the records
// committed, so that no other user waits for the answer. A record half
// written (inside its own savepoint) stays as it is.
void ImportRun::askingAbout(bool asking)
{
    if (asking && mTransaction && MainDatabase.transactionDepth() == 1) {
        try {
            commitWritten();
        } catch (...) {
            mLostCommit = std::current_exception();
        }
    }
    if (mOuterHook)
        mOuterHook(asking);
}

namespace {

// A connection setting that is a whole number.
int pragmaValue(sqlite3* db, const char* name)
{
    int value = 0;
    sqlite3_stmt* query = nullptr;
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK
        && sqlite3_step(query) == SQLITE_ROW)
        value = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    return value;
}

void setPragma(sqlite3* db, const char* name, int value)
{
    const QByteArray sql = QByteArray("PRAGMA ") + name + " = " + QByteArray::number(value);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

// The page cache of a Home run, in KiB: room for the pages a large import
// changes, so that they are not written out and journaled again half way.
constexpr int kRunCacheKiB = 131072;

} // namespace

void ImportRun::keepJournalsInMemory(bool inMemory)
{
    // Records and their statements are written under savepoints, which
    // journal the pages they change: kept in memory, not in a temporary
    // file, for the run. (The
    // connection holds no temporary tables, which a change of the setting
    // would drop.) The Home edition's one transaction also keeps the pages
    // it changes in the cache until it commits.
    if (!MainDatabase.isOpen() || MainDatabase.inTransaction())
        return;
    sqlite3* db = MainDatabase.connection()->handle();
    if (inMemory) {
        mTempStore = pragmaValue(db, "temp_store");
        if (mTempStore == 2)
            mTempStore = -1;   // in memory already
        else
            setPragma(db, "temp_store", 2);
        mCacheSize = 0;
        if (!mOffice) {
            const int cacheSize = pragmaValue(db, "cache_size");
            // A negative size is in KiB, a positive one in pages.
            if (cacheSize < 0 && -cacheSize < kRunCacheKiB) {
                mCacheSize = cacheSize;
                setPragma(db, "cache_size", -kRunCacheKiB);
            }
        }
    } else {
        if (mTempStore >= 0)
            setPragma(db, "temp_store", mTempStore);
        if (mCacheSize != 0)
            setPragma(db, "cache_size", mCacheSize);
        mTempStore = -1;
        mCacheSize = 0;
    }
}

bool ImportRun::runHolds() const
{
    if (mUndoFailed)
        return false;
    // An Office transaction that is lost leaves the run going with the next.
    return mOffice || (mTransaction && mTransaction->guard.holds());
}

void ImportRun::fail()
{
    mFailed = true;
    Status = importstatus::Cancel;
}

ImportRun::Duplicate ImportRun::findDuplicate(const QString& name, bool withState) const
{
    Duplicate found;
    {
        // The name as given (uncut), compared as every text column compares.
        dao::Statement statement(*MainDatabase.connection(),
                                 u"select rowid, RoofNumber from Roof where RoofName = ? limit 1"_s,
                                 dao::SqlContext::Read,
                                 {dao::Value(name.isNull() ? u""_s : name)});
        if (!statement.step())
            return found;
        found.rowId = statement.value(0).toLongLong();
        const dao::Value key = statement.value(1);
        found.roofNumber = key.isNull() ? 0 : int32_t(key.toLongLong());
    }
    // Only the Office edition's households change between the finding and
    // the writing: the Home run holds the database all along.
    if (mOffice && withState)
        found.state = householdState(found.rowId, found.roofNumber);
    return found;
}

namespace {

// Appends a column of the row a statement stands on, as the database holds
// it (its kind and its bytes).
void appendStored(QByteArray& state, sqlite3_stmt* row, int column)
{
    const int type = sqlite3_column_type(row, column);
    state.append(char(type));
    switch (type) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(row, column);
        state.append(reinterpret_cast<const char*>(&number), sizeof number);
        break;
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(row, column);
        state.append(reinterpret_cast<const char*>(&number), sizeof number);
        break;
    }
    case SQLITE_NULL:
        break;
    default: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
        const int size = sqlite3_column_bytes(row, column);
        state.append(reinterpret_cast<const char*>(&size), sizeof size);
        state.append(bytes, size);
        break;
    }
    }
}

} // namespace

// The household's row as the database holds it, every column, and its
// address types; empty when the row is gone.
QByteArray ImportRun::householdState(qint64 rowId, int32_t roofNumber) const
{
    QByteArray state;
    {
        dao::Statement row(*MainDatabase.connection(), u"select * from Roof where rowid = ?"_s,
                           dao::SqlContext::Read, {dao::Value(rowId)});
        if (!row.step())
            return {};
        for (int column = 0; column < row.columnCount(); ++column)
            appendStored(state, row.handle(), column);
    }
    dao::Statement types(*MainDatabase.connection(),
                         u"select RoofType from RoofTypeAssignment where RoofNumber = ? "
                         u"order by RoofType"_s,
                         dao::SqlContext::Read, {dao::Value(roofNumber)});
    while (types.step())
        appendStored(state, types.handle(), 0);
    return state;
}

// Office, under the run's write lock: whether the household found is still
// stored under its key as it was found, and no other user holds it for a
// change. Such a household is held until the run's transaction has ended.
bool ImportRun::stillAsFound(const Duplicate& found)
{
    RowLocks& locks = officeRowLocks();
    if (!locks.tryLock(RoofTable, found.roofNumber))
        return false;   // being changed by another user
    auto release = qScopeGuard([&] { locks.unlock(RoofTable, found.roofNumber); });
    if (householdState(found.rowId, found.roofNumber) != found.state)
        return false;
    mTransaction->held.locks = &locks;
    mTransaction->held.keys.append(found.roofNumber);
    release.dismiss();
    return true;
}

void ImportRun::storeTypes(int32_t roofNumber, const QList<int32_t>& types, bool newHousehold,
                           bool freeKey)
{
    const dao::LiftedChecks::OwnWrites own(liftedChecks());
    const QString insert = u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s;
    if (types.isEmpty()) {
        // A new household shows under "no type" until it is given one.
        if (newHousehold)
            MainDatabase.execute(insert, {dao::Value(roofNumber), dao::Value(0)});
        return;
    }
    // A key that nothing referred to has no assignments to replace.
    if (!freeKey)
        MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s,
                             {dao::Value(roofNumber)});
    QSet<int32_t> stored;
    for (int32_t type : types)
        if (!stored.contains(type)) {
            stored.insert(type);
            MainDatabase.execute(insert, {dao::Value(roofNumber), dao::Value(type)});
        }
}

ImportRun::Written ImportRun::writeRecord(ImportRecord& record, const QString& testedName,
                                          const Duplicate& found, bool replace,
                                          int32_t& sourceRoofNumber, int& valuesCut)
{
    if (mOffice) {
        settleFailedWrite();
        if (!mTransaction)
            beginBatch();
    }
    Written written;
    // The Office edition's household may have been changed, deleted or taken
    // by another user since it was found: it is written over only while it
    // is still as it was, else the listing is stored beside it as a new one.
    // Under the run's write lock it stays as it is now until the write.
    const bool adding = !replace || (mOffice && !stillAsFound(found));
    if (adding && found.rowId != 0)
        written.besideNamesake = !mOffice || findDuplicate(testedName, false).rowId != 0;
    KeyBatch* keys = mTransaction ? &mTransaction->keys : nullptr;
    // A savepoint in the run's transaction (Office: in its short one), so
    // that a retried write starts afresh (and the keys it took are taken
    // again); a new household whose key nothing referred to before the
    // transaction began needs none, since removing the rows under its key
    // undoes it, at a fraction of a savepoint's cost.
    const bool undoByRemoving = adding && keys && keys->nextRoofNumber() != 0
                                && keys->nextRoofNumber() >= mFreeKeysFrom;
    std::optional<dao::TransactionGuard> transaction;
    if (!undoByRemoving)
        transaction.emplace(MainDatabase);
    const KeyBatch::Mark keysBefore = keys ? keys->mark() : KeyBatch::Mark();
    auto undoKeys = qScopeGuard([&] {
        if (keys)
            keys->restore(keysBefore);
    });
    int dates = 0;
    int cuts = 0;
    QList<dao::Value> values = mColumns->values(record, dates, cuts);
    int32_t key = 0;
    if (!adding) {
        values.append(dao::Value(found.rowId));
        const dao::LiftedChecks::OwnWrites own(liftedChecks());
        MainDatabase.execute(mColumns->updateSql[dates], values);
        key = found.roofNumber;
    } else {
        values.prepend(dao::Value(0));
        key = NextRoofNumber([&](int32_t newKey) {
            values[0] = dao::Value(newKey);
            const dao::LiftedChecks::OwnWrites own(liftedChecks());
            MainDatabase.execute(mColumns->insertSql[dates], values);
        });
        if (key == 0)
            return {};   // reported by NextRoofNumber; its one statement left nothing
        if (sourceRoofNumber == 0)
            sourceRoofNumber = key;
    }
    try {
        record.RoofNumber = key;
        storeTypes(key, record.RoofTypes, adding, undoByRemoving);
        if (mSeams.importIndividuals)
            mSeams.importIndividuals(sourceRoofNumber, record);
    } catch (...) {
        if (undoByRemoving)
            removeHousehold(key);
        throw;
    }
    if (transaction)
        transaction->commit();
    undoKeys.dismiss();
    valuesCut = cuts;
    written.key = key;
    written.replaced = !adding;
    return written;
}

void ImportRun::removeHousehold(int32_t roofNumber)
{
    // Once the engine has rolled the run back there is nothing to remove.
    if (!MainDatabase.inTransaction())
        return;
    const dao::LiftedChecks::OwnWrites own(liftedChecks());
    try {
        for (const QString& table : {u"Person"_s, u"RoofTypeAssignment"_s, u"Roof"_s})
            MainDatabase.execute(u"delete from "_s + table + u" where RoofNumber = ?"_s,
                                 {dao::Value(roofNumber)});
    } catch (...) {
        // The half-written household cannot be taken back: the run cannot
        // end whole.
        mUndoFailed = true;
    }
}

dao::LiftedChecks* ImportRun::liftedChecks() const
{
    return mTransaction ? mTransaction->checks.get() : nullptr;
}

// The smallest household key that no row of the main database refers to.
qint64 ImportRun::firstFreeKey()
{
    qint64 largest = 0;
    for (const QString& table : {u"Roof"_s, u"RoofTypeAssignment"_s, u"Person"_s}) {
        dao::Statement query(*MainDatabase.connection(),
                             u"select max(RoofNumber) from "_s + table, dao::SqlContext::Read);
        if (query.step() && !query.value(0).isNull())
            largest = std::max(largest, query.value(0).toLongLong());
    }
    return largest + 1;
}

void ImportRun::ImportPNDRecord(ImportRecord& Record, int32_t RowIndex, int32_t RowCount)
{
    if (mFailed || mFinished) {
        Status = importstatus::Cancel;
        return;
    }
    bool settled = false;
    runProcedure(kProcedure, kModule, [&](Steps& step) {
        step(5, [&] {
            reportLostCommit();
            commitWhenDue();
        });
        step(10, [&] {
            for (const QString& name : {u"frmCommaDelimitedImport"_s, u"frmImport"_s})
                if (Form* window = Forms::find(name))
                    window->hide();
        });
        if (RowIndex > 0)
            step(20, [&] {
                if (mSeams.progress)
                    mSeams.progress(RowIndex, RowCount);
            });
        if (ImportCancelled == -1) {
            Status = importstatus::Cancel;
            mStopped = true;
            settled = true;
            return;
        }

        Duplicate found;
        const QString testedName = Record.RoofName;
        step(30, [&] { found = findDuplicate(testedName, true); });
        bool replace = false;   // the household found; else a new one
        if (found.rowId != 0) {
            QString answer;
            if (Status == importstatus::SkipAll)
                answer = u"skip"_s;
            else if (Status == importstatus::ReplaceAll)
                answer = u"replace"_s;
            else if (Status == importstatus::AddAll)
                answer = u"add"_s;
            else {
                // Nothing stays locked while the question waits.
                step(35, [&] { commitWritten(); });
                step(40, [&] {
                    const QString warning = u"An existing record has been found for "_s
                                            + Record.RoofName + crlf() + crlf()
                                            + u"You may skip the record or add an additional "
                                              u"entry with the same name."_s;
                    answer = mSeams.askDuplicate ? mSeams.askDuplicate(warning) : QString();
                });
            }
            if (answer == u"addall"_s)
                Status = importstatus::AddAll;
            else if (answer == u"skipall"_s)
                Status = importstatus::SkipAll;
            else if (answer == u"replaceall"_s)
                Status = importstatus::ReplaceAll;
            if (answer.startsWith(u"skip")) {
                step(45, [&] { increment(Counts.Skipped); });
                settled = true;
                return;
            }
            if (answer.startsWith(u"replace")) {
                replace = true;
            } else if (!answer.startsWith(u"add")) {
                // Stop Importing, or a question that ended without an answer.
                Status = importstatus::Cancel;
                mStopped = true;
                settled = true;
                return;
            }
        }

        // Office: a listing without a name is listed by its company.
        if (mOffice && Record.RoofName.isEmpty() && Record.sortName.isEmpty()) {
            Record.RoofName = Record.Company;
            Record.sortName = Record.Company;
        }

        int32_t sourceRoofNumber = Record.RoofNumber;
        Written written;
        int valuesCut = 0;
        // A record that is not written, but for the run's end, is told as
        // not imported.
        auto notWritten = qScopeGuard([&] {
            if (runHolds())
                ++NotImported;
        });
        step(50, [&] {
            if (!runHolds())
                step.leave();
            const int32_t keep = sourceRoofNumber;
            try {
                written = writeRecord(Record, testedName, found, replace, sourceRoofNumber,
                                      valuesCut);
            } catch (...) {
                settleFailedWrite();
                throw;
            }
            if (written.key == 0) {
                sourceRoofNumber = keep;
                step.leave();
            }
        });
        if (written.key != 0) {
            // Counted as it is written, before anything can commit it.
            step(60, [&] {
                ImportCounts counts = Counts;
                if (written.replaced)
                    increment(counts.Replaced);
                else if (written.besideNamesake)
                    increment(counts.DuplicatesAdded);
                increment(counts.Imported);
                Counts = counts;
                ValuesCut += valuesCut;
                notWritten.dismiss();
            });
            step(65, [&] { commitWhenDue(); });
            step(70, [&] {
                if (mSeams.yield)
                    mSeams.yield();
            });
        }
        settled = true;
    });
    if (!settled || !runHolds()) {
        // Left through an error answer, or the engine lost the transaction.
        mFailed = true;
        Status = importstatus::Cancel;
    }
}

bool ImportRun::finish()
{
    if (mFinished)
        return !mFailed;
    if (mSeams.progressEnd)
        mSeams.progressEnd();
    if (mOffice) {
        bool reported = false;
        runProcedure(kProcedure, kModule, [&](Steps& step) {
            step(75, [&] { reportLostCommit(); });
            reported = true;
        });
        // What was written is kept, also by a failed run.
        bool committed = false;
        runProcedure(kProcedure, kModule, [&](Steps& step) {
            step(80, [&] {
                commitWritten();
                committed = true;
            });
        });
        if (!reported || !committed)
            mFailed = true;
    } else if (!mFailed && mTransaction) {
        bool committed = false;
        runProcedure(kProcedure, kModule, [&](Steps& step) {
            step(80, [&] {
                if (!mTransaction->guard.holds())
                    step.leave();
                if (mTransaction->checks)
                    mTransaction->checks->restore();
                mTransaction->keys.store();
                mTransaction->guard.commit();
                committed = true;
            });
        });
        if (!committed)
            mFailed = true;
    }
    mTransaction.reset();
    keepJournalsInMemory(false);
    if (std::exchange(mHooked, false))
        setAskingHook(std::move(mOuterHook));
    mFinished = true;
    mainwindow::setBusyPointer(false);
    return !mFailed;
}

void ImportRun::stop()
{
    mStopped = true;
}

void ImportRun::finishAndReport()
{
    const bool whole = finish();
    if (whole && mStopped)
        MsgBox(importStoppedText(Counts, ValuesCut, NotImported), vbOKOnly, u"Import Stopped"_s);
    else if (whole && NotImported > 0)
        MsgBox(importIncompleteText(Counts, ValuesCut, NotImported), vbExclamation,
               u"Import Incomplete"_s);
    else if (whole)
        ShowImportSummary(Counts, ValuesCut);
    else if (mOffice && Counts.Imported > 0)
        MsgBox(u"The import was stopped by an error."_s + crlf() + crlf()
                   + countLines(Counts, ValuesCut, NotImported),
               vbExclamation, u"Import Stopped"_s);
}

QString importSummaryText(const ImportCounts& counts, qint64 valuesCut)
{
    return u"Import Finished Successfully."_s + crlf() + crlf() + countLines(counts, valuesCut);
}

void ShowImportSummary(const ImportCounts& counts, qint64 valuesCut)
{
    MsgBox(importSummaryText(counts, valuesCut), vbOKOnly, u"Import Successful"_s);
}

QString importStoppedText(const ImportCounts& counts, qint64 valuesCut, qint64 notImported)
{
    return u"The import was stopped."_s + crlf() + crlf()
           + countLines(counts, valuesCut, notImported);
}

QString importIncompleteText(const ImportCounts& counts, qint64 valuesCut, qint64 notImported)
{
    return u"The import finished, but not every record could be imported."_s + crlf() + crlf()
           + countLines(counts, valuesCut, notImported);
}

LongValues::LongValues()
{
    const QHash<QString, dao::FieldDef> byName = roofFields(MainDatabase);
    for (const TextColumn& column : textColumns()) {
        const auto found = byName.constFind(column.name.toLower());
        if (found == byName.constEnd())
            continue;
        const int width = storedWidth(column, *found);
        if (width > 0)
            mFields.append({column.field, width, 0});
    }
}

QString LongValues::fieldName(Field field)
{
    for (const TextColumn& column : textColumns())
        if (column.field == field)
            return column.name;
    return {};
}

QString LongValues::fieldCaption(Field field)
{
    if (field == &ImportRecord::RoofName)
        return u"Name"_s;
    if (field == &ImportRecord::sortName)
        return u"List By"_s;
    return fieldName(field);
}

int LongValues::width(Field field) const
{
    for (const Entry& entry : mFields)
        if (entry.field == field)
            return entry.width;
    return 0;
}

void LongValues::addRows(Field field, qint64 rows)
{
    if (rows <= 0)
        return;
    for (Entry& entry : mFields)
        if (entry.field == field)
            entry.rows += rows;
}

void LongValues::add(const ImportRecord& record)
{
    for (Entry& entry : mFields)
        if ((record.*entry.field).size() > entry.width)
            ++entry.rows;
}

void LongValues::addNamed(const QString& caption, int width, qint64 rows)
{
    if (rows > 0)
        mNamed.append({caption, width, rows});
}

bool LongValues::any() const
{
    return !mNamed.isEmpty()
           || std::any_of(mFields.begin(), mFields.end(),
                          [](const Entry& entry) { return entry.rows > 0; });
}

QString LongValues::question(const QString& source, const Describe& describe) const
{
    QString text = u"Some values in the "_s + source
                   + u" you are trying to import are longer than the fields they go into.  "
                     u"Only the first characters of each will be imported:"_s
                   + crlf();
    const auto line = [&](const QString& caption, int width, qint64 rows) {
        text += crlf() + caption + u" (%1 characters): "_s.arg(width)
                + (rows == 1 ? u"1 row"_s : u"%1 rows"_s.arg(rows));
    };
    for (const Entry& entry : mFields)
        if (entry.rows > 0)
            line(describe(entry.field), entry.width, entry.rows);
    for (const Named& named : mNamed)
        line(named.caption, named.width, named.rows);
    return text + crlf() + crlf() + u"Do you want to import them cut to fit (Yes) or stop so that "
                                    u"you can correct the "_s
           + source + u" first (No)?"_s;
}

bool LongValues::confirm(const QString& source, const Describe& describe) const
{
    if (!any())
        return true;
    return MsgBox(question(source, describe), vbYesNo, u"Import Warning"_s) == vbYes;
}

namespace {

// Whether the text is a time of day as the locale writes it, its morning
// and evening words aside.
bool isTimeOfDay(QString text, const QLocale& locale)
{
    QString format = timeOfDayFormat(locale);
    if (locale.toTime(text, format).isValid())
        return true;
    static const QRegularExpression amPm(u"[Aa][Pp]?"_s);
    for (const QString& word : {locale.amText(), locale.pmText()})
        if (!word.isEmpty())
            text.replace(word, QString(), Qt::CaseInsensitive);
    format.replace(amPm, QString());
    return locale.toTime(text.simplified(), format.simplified()).isValid();
}

// A date as the locale writes it (the export's form): its short date with a
// four-digit year, perhaps followed by its time of day. That takes in what
// the recogniser does not: a final full stop ("1999. 06. 09."), the
// locale's own digits and marks, a time of day in words ("14時05分07秒").
QDate parseLocaleWrittenDate(const QString& text, const QLocale& locale)
{
    const QString dateFormat = shortDateFormat(locale);
    QDate date = locale.toDate(text, dateFormat);
    if (date.isValid())
        return date;
    date = locale.toDateTime(text, dateFormat + u' ' + timeOfDayFormat(locale)).date();
    if (date.isValid())
        return date;
    // A morning or evening word the locale does not read back as it writes
    // it: the date before a time of day that reads without that word.
    for (qsizetype blank = text.lastIndexOf(u' '); blank > 0;
         blank = text.lastIndexOf(u' ', blank - 1)) {
        if (!isTimeOfDay(text.mid(blank + 1), locale))
            continue;
        date = locale.toDate(text.left(blank).trimmed(), dateFormat);
        if (date.isValid())
            return date;
    }
    return {};
}

// The date of a text in `locale`; invalid when the text is no date.
QDate readImportedDate(const QString& text, const QLocale& locale)
{
    // The date recogniser takes no time of day: "2001-05-17 14:30:00",
    // "5/17/2001 2:30 PM" and "2001-05-17T14:30" keep their dates.
    static const QRegularExpression trailingTime(
        u"(?:[ \\t]+|(?<=\\d)T)\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:\\s*[AaPp]\\.?[Mm]\\.?)?"
        u"\\s*(?:Z|[+-]\\d{2}:?\\d{2})?\\s*$"_s);
    QString dateText = text;
    if (dateText.contains(u':'))
        dateText.remove(trailingTime);
    // What MakeDate stores for a typed date: the recogniser in the program's
    // locale, a date without a year taking the marker year. Called directly,
    // since a large import converts two dates per row.
    if (const auto date = recogniseDate(dateText, locale, NoYearMarker))
        return *date;
    return parseLocaleWrittenDate(text.trimmed(), locale);
}

} // namespace

std::optional<QDateTime> importedDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Remembered: a file holds few distinct dates compared with its rows
    // (every listing of a club the same anniversary, a whole source written
    // with one date format), and reading a date, above all in the locale's
    // own form, takes far longer than a look-up. The answer depends on the
    // text and the locale alone.
    // The date is kept as the value to store: making a date and time of the
    // day costs a look at the time zone.
    static QLocale cachedLocale;
    static QHash<QString, QDateTime> cache;
    const QLocale locale;
    if (locale != cachedLocale || cache.size() >= 4096) {
        cache.clear();
        cachedLocale = locale;
    }
    auto found = cache.constFind(text);
    if (found == cache.cend()) {
        const QDate date = readImportedDate(text, locale);
        found = cache.insert(text, date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime());
    }
    if (!found->isValid())
        return std::nullopt;
    return *found;
}

} // namespace pendrel
