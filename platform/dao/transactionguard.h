#pragma once

#include "platform/dao/database.h"

namespace pendrel::dao {

// A transaction that rolls back unless it was committed: begins on
// construction, rolls back when it goes out of scope uncommitted.
class TransactionGuard
{
public:
    explicit TransactionGuard(Database& db) : mDb(db) { mDb.beginTrans(); }
    ~TransactionGuard()
    {
        if (!mDone && mDb.isOpen()) {
            try {
                mDb.rollback();
            } catch (...) {
                // The transaction is gone already; nothing is left to undo.
            }
        }
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // False once the engine has rolled the transaction back on its own
    // after a failure: what is written after that lies outside it, so the
    // work can no longer be completed as one.
    bool holds() const { return mDone || mDb.inTransaction(); }

    // Commits the transaction.
    void commit()
    {
        mDb.commitTrans();
        mDone = true;
    }

private:
    Database& mDb;
    bool mDone = false;
};

} // namespace pendrel::dao
