/*
 * Turns a report kind and month into selection flags on the Roof and Person tables, clearing both
 * and then running one UPDATE per table and date column before a single commit.
 */
#include "reports/preferences/datemarks.h"

#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void MarkDateReportRows(dao::Database& db, int reportType, int month)
{
    dao::TransactionGuard transaction(db);
    db.execute(u"UPDATE Roof SET RoofSelected = 0"_s);
    db.execute(u"UPDATE Person SET PersonSelected = 0"_s);
    // Dates are stored as "yyyy-MM-dd HH:mm:ss" texts: the month is the
    // number in them.
    auto mark = [&](const QString& table, const QString& flag, const QString& date) {
        QString sql = u"UPDATE %1 SET %2 = -1 WHERE %3 IS NOT NULL"_s.arg(table, flag, date);
        QList<dao::Value> params;
        if (month > 0) {
            // arg replaces only a % followed by a digit, so strftime's %m stays as written.
            sql += u" AND CAST(strftime('%m', %1) AS INTEGER) = ?"_s.arg(date);
            params.append(dao::Value(month));
        }
        db.execute(sql, params);
    };
    if (reportType == 0 || reportType == 2) {
        mark(u"Roof"_s, u"RoofSelected"_s, u"Birthdate"_s);
        mark(u"Person"_s, u"PersonSelected"_s, u"BirthDate"_s);
    }
    // Kind 2 passes both tests, and since mark never clears a flag, a row with either date ends up
    // marked.
    if (reportType == 1 || reportType == 2) {
        mark(u"Roof"_s, u"RoofSelected"_s, u"Anniversary"_s);
        mark(u"Person"_s, u"PersonSelected"_s, u"Anniversary"_s);
    }
    transaction.commit();
}

} // namespace pendrel
