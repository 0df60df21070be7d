#include "data/upgrade/upgradestep.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"

#include <QDateTime>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel::upgrade {

void writeVersion(double version, const QDate& versionDate)
{
    dao::Recordset rs = MainDatabase.openRecordset(u"ProgramVersion"_s);
    rs.moveFirst();
    rs.edit();
    rs.setField(u"ProgramVersion"_s, dao::Value(version));
    rs.setField(u"versiondate"_s, dao::Value(QDateTime(versionDate, QTime(0, 0))));
    rs.update();
}

void leaveWhenRolledBack(Steps& step)
{
    if (MainDatabase.inTransaction())
        return;
    message(step.procedure().toString() + u": the step's transaction was rolled back by a failure"_s);
    step.leave();
}

bool runUpgradeStep(QStringView procedure, double version, const QDate& versionDate,
                    int versionLine, const std::function<void(Steps&)>& body)
{
    bool committed = false;
    runProcedure(procedure, u"MISC", [&](Steps& step) {
        // Rolled back when the step is left before its commit.
        std::optional<dao::TransactionGuard> transaction;
        step(5, [&] { transaction.emplace(MainDatabase); });
        // Without its transaction a step could be half done for good.
        if (!transaction)
            step.leave();
        step.guardRetries([&step] { leaveWhenRolledBack(step); });
        body(step);
        // The version of work that was undone must not be written: the step
        // has to run again.
        leaveWhenRolledBack(step);
        step(versionLine, [&] { writeVersion(version, versionDate); });
        step(versionLine + 10, [&] {
            transaction->commit();
            committed = true;
        });
    });
    return committed;
}

} // namespace pendrel::upgrade
