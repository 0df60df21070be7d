#include "data/keys/newkeys.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Where each kind of key comes from.
struct KeySource
{
    QStringView procedure;
    QString largestQuery;   // one row, one column "result"
    int32_t counterOption;
    int batchSlot;          // its place in a KeyBatch
};

KeyBatch* openBatch = nullptr;

const KeySource& roofNumbers()
{
    static const KeySource source{u"NextRoofNumber",
                                  u"select max([RoofNumber]) as [result] from Roof"_s,
                                  kRoofNumberCounterOption, 0};
    return source;
}

const KeySource& personNumbers()
{
    static const KeySource source{u"NextPerson",
                                  u"select max([Personnumber]) as [result] from Person"_s,
                                  kPersonNumberCounterOption, 1};
    return source;
}

const KeySource& roofTypeNumbers()
{
    static const KeySource source{u"NextRoofTypeNumber",
                                  u"select max([rooftypenumber]) as [result] from RoofType"_s,
                                  kRoofTypeNumberCounterOption, 2};
    return source;
}

// The last key handed out, as its counter holds it; 0 without a counter (a
// file made before keys were counted, or none handed out yet). The counters
// live in the main database in both editions: every user of a shared file
// must see them.
qint64 lastHandedOut(const KeySource& source)
{
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select [Option] from NumberOptions where OptionNumber = ?"_s,
        dao::RecordsetType::Snapshot, {dao::Value(source.counterOption)});
    if (rs.eof() || rs.field(u"Option"_s).isNull())
        return 0;
    return rs.field(u"Option"_s).toLongLong();
}

// Writes the key handed out as the counter, in the caller's transaction.
void storeCounter(const KeySource& source, int32_t key)
{
    const QList<dao::Value> params{dao::Value(double(key)), dao::Value(source.counterOption)};
    if (MainDatabase.execute(u"update NumberOptions set [Option] = ? where OptionNumber = ?"_s,
                             params)
        == 0)
        MainDatabase.execute(
            u"insert into NumberOptions ([Option], OptionNumber) values (?, ?)"_s, params);
}

// The key after both the largest in use and the last one handed out, so that
// a key is never handed out twice in a file's life, even when the record
// that held it was deleted; 1 for an empty table without a counter. A key
// that has no successor within 32 bits raises 6 (Overflow).
int32_t nextFreeKey(const KeySource& source)
{
    dao::Recordset rs = MainDatabase.openRecordset(source.largestQuery, dao::RecordsetType::Snapshot);
    const dao::Value largest = rs.field(u"Result"_s);
    const qint64 value =
        std::max<qint64>(largest.isNull() ? 0 : largest.toLongLong(), lastHandedOut(source));
    if (value >= std::numeric_limits<int32_t>::max())
        raiseError(6);
    return int32_t(std::max<qint64>(value, 0) + 1);
}

// The next key of a batch: the largest key, read on first use, counted on.
int32_t batchedKey(KeyBatch::Mark& state, const KeySource& source)
{
    int64_t& next = state.next[source.batchSlot];
    if (next == 0)
        next = nextFreeKey(source);
    if (next > std::numeric_limits<int32_t>::max())
        raiseError(6);
    return int32_t(next);
}

} // namespace

struct KeyBatchAccess
{
    static KeyBatch::Mark& state(KeyBatch& batch) { return batch.mState; }
};

namespace {

// Takes a key and stores the caller's row with it in one write transaction
// (a savepoint inside an open one); the whole attempt is one statement, so
// a retry starts it afresh and a failure leaves nothing behind. In an open
// batch the key is counted on and the caller's one statement stands alone.
int32_t nextKey(const KeySource& source, const StoreKeyedRow* storeRow)
{
    int32_t result = 0;
    runProcedure(source.procedure, u"MISC", [&](Steps& step) {
        // A batch counts only while its transaction holds.
        if (openBatch && MainDatabase.isOpen() && MainDatabase.inTransaction()) {
            step(10, [&] {
                KeyBatch::Mark& state = KeyBatchAccess::state(*openBatch);
                const int32_t key = batchedKey(state, source);
                if (storeRow && *storeRow)
                    (*storeRow)(key);
                state.next[source.batchSlot] = int64_t(key) + 1;
                state.taken[source.batchSlot] = key;
                result = key;
            });
            return;
        }
        step(10, [&] {
            dao::TransactionGuard transaction(MainDatabase);
            const int32_t key = nextFreeKey(source);
            if (storeRow && *storeRow)
                (*storeRow)(key);
            storeCounter(source, key);
            transaction.commit();
            result = key;
        });
    });
    return result;
}

} // namespace

KeyBatch::KeyBatch() : mOuter(openBatch)
{
    openBatch = this;
}

KeyBatch::~KeyBatch()
{
    if (openBatch == this)
        openBatch = mOuter;
}

void KeyBatch::store()
{
    for (const KeySource* source : {&roofNumbers(), &personNumbers(), &roofTypeNumbers()})
        if (const int32_t key = mState.taken[source->batchSlot])
            storeCounter(*source, key);
}

int32_t NextRoofNumber(const StoreKeyedRow& storeRow)
{
    return nextKey(roofNumbers(), &storeRow);
}

int32_t NextPerson(const StoreKeyedRow& storeRow)
{
    return nextKey(personNumbers(), &storeRow);
}

int32_t NextRoofTypeNumber(const StoreKeyedRow& storeRow)
{
    return nextKey(roofTypeNumbers(), &storeRow);
}

int32_t NextRoofNumber()
{
    return nextKey(roofNumbers(), nullptr);
}

int32_t NextPerson()
{
    return nextKey(personNumbers(), nullptr);
}

int32_t NextRoofTypeNumber()
{
    return nextKey(roofTypeNumbers(), nullptr);
}

QString FixApostrophes(const QString& text)
{
    return QString(text).replace(u'\'', u"''"_s);
}

} // namespace pendrel
