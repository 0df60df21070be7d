#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// New record keys of the main database (MainDatabase, which must be open):
// one above both the largest key in use and the last key handed out, so that
// no key is handed out twice in a file's life, not even the key of a deleted
// largest record. Gaps below the largest are never filled. Each routine
// writes the key it hands out as its counter option (64 households, 65
// individuals, 66 address types) in the main database's NumberOptions, which
// every user of a shared file reads; a file without a counter, or whose
// counter lags behind its keys (written by an older build), counts on from
// its largest key.
//
// The forms that take `storeRow` compute the key and run storeRow(key), which
// adds (or changes) the caller's row with that key, inside one write
// transaction, so two users can never receive one key. Inside a transaction
// that is already open they join it as a savepoint. storeRow reports a
// failure by throwing (an AppError); the routine then undoes everything it
// did and reports the failure through the error handler under its own name
// (module "MISC"). They return the key, or 0 when nothing was stored.
//
// The forms without arguments only compute the key and write the counter:
// they serve a caller that already holds a transaction in which it stores the
// row. 0 means that they failed.
//
// A largest key (or counter) equal to the largest 32-bit value cannot be followed: the
// overflow (error 6) is reported like any other failure.

using StoreKeyedRow = std::function<void(int32_t key)>;

int32_t NextRoofNumber(const StoreKeyedRow& storeRow);
int32_t NextPerson(const StoreKeyedRow& storeRow);
int32_t NextRoofTypeNumber(const StoreKeyedRow& storeRow);

int32_t NextRoofNumber();
int32_t NextPerson();
int32_t NextRoofTypeNumber();

// Keys for a long run of new rows in one write transaction on MainDatabase
// (an import run of the Home edition, or one of the short transactions of an
// Office import). While a batch is open the key routines read each table's
// largest key only once and count on from it, and leave the counter options
// alone; store() writes them, once, inside the transaction before it
// commits. The keys are those the routines would hand out one by one: the
// caller holds the write transaction for the batch's whole life, so no other
// user adds a row meanwhile, and every row with such a key that the run adds
// comes from the routines. A batch that ends without store() (its run rolled
// back) leaves the counters as they were.
//
// In a batch the routines take no savepoint of their own: storeRow is to be
// one statement, which the engine undoes whole when it fails. A part of the
// run that is undone after it took keys (a record rolled back to its
// savepoint) puts the batch back to a mark() taken before it, so the keys it
// took are handed out again, as they would be one by one.
class KeyBatch
{
public:
    KeyBatch();
    ~KeyBatch();
    KeyBatch(const KeyBatch&) = delete;
    KeyBatch& operator=(const KeyBatch&) = delete;

    // Where each kind of key stands: households, individuals, address types.
    struct Mark
    {
        int64_t next[3] = {0, 0, 0};    // 0: not read yet
        int32_t taken[3] = {0, 0, 0};   // the last key handed out; 0 none
    };
    Mark mark() const { return mState; }
    // The household key the batch hands out next; 0 before it has read the
    // largest.
    int64_t nextRoofNumber() const { return mState.next[0]; }
    void restore(const Mark& mark) { mState = mark; }

    // Writes the counter of every kind of key handed out. A failure is
    // thrown, for the caller's error handling.
    void store();

private:
    friend struct KeyBatchAccess;
    Mark mState;
    KeyBatch* mOuter = nullptr;
};

// The counter options of the three keys.
inline constexpr int32_t kRoofNumberCounterOption = 64;
inline constexpr int32_t kPersonNumberCounterOption = 65;
inline constexpr int32_t kRoofTypeNumberCounterOption = 66;

// The text with every apostrophe doubled, for an SQL string literal delimited
// by apostrophes.
QString FixApostrophes(const QString& text);

} // namespace pendrel
