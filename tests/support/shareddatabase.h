#pragma once

// The Office edition's main database in a folder that the accounts of a
// group share, for tests in which each account is a process of its own.

#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"
#include "tests/support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace pendrel::test {

// Makes `folder` as the README sets one up (chgrp staff DIR && chmod 2775
// DIR) and an Office main database at `database` in it, with the households
// 1 to `households` named "Household 1" and so on.
inline void makeSharedDatabase(const QString& folder, const QString& database, int households)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kStaffGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
    CachedOfficeEdition = true;
    StartupInProgress = false;
    dao::Database db = dao::Database::create(database, mainDatabaseOpenOptions());
    schema::createMainDatabase(db);
    dao::TransactionGuard transaction(db);
    for (int key = 1; key <= households; ++key)
        db.execute(QStringLiteral("insert into Roof (RoofNumber, RoofName, sortName) values (?, ?, ?)"),
                   {key, QStringLiteral("Household %1").arg(key),
                    QStringLiteral("Household %1").arg(key)});
    transaction.commit();
}

} // namespace pendrel::test
