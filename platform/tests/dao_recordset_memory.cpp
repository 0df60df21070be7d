// Recordsets over a large table: walking a million rows start to end, on the
// table and through a select on it, holds the rows' keys and a small chunk of
// values, never every row's values.

#include "dao_fixture.h"

#include <malloc.h>

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;

namespace {

// A line of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
qint64 statusBytes(const QByteArray& key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Starts a new peak at the present resident size where the kernel allows it;
// returns what the rise of VmHWM is to be measured from. Memory freed before
// goes back to the system first, or a walk could reuse it unseen.
qint64 startPeak()
{
    malloc_trim(0);
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly) && refs.write("5") == 1) {
        refs.close();
        return statusBytes("VmRSS:");
    }
    return statusBytes("VmHWM:");
}

using DaoRecordsetMemory = DaoTest;

TEST_F(DaoRecordsetMemory, WalksAMillionRowsHoldingOnlyTheirKeys)
{
    constexpr int rows = 1000000;
    Database db = open();
    db.execute(u"create table Walk (Amount integer, Label text(40))"_s);
    db.beginTrans();
    for (int i = 1; i <= rows; ++i)
        db.execute(u"insert into Walk (Amount, Label) values (?, ?)"_s,
                   {i % 1000, u"Household number %1"_s.arg(i)});
    db.commitTrans();
    const qint64 expectedSum = qint64(rows / 1000) * (999 * 1000 / 2);

    // Holding every row's values takes well over 100 MiB here; the keys 8 MiB.
    constexpr qint64 bound = 64 << 20;
    for (const QString& source : {u"Walk"_s, u"select Amount, Label from Walk"_s}) {
        SCOPED_TRACE(source.toStdString());
        const qint64 before = startPeak();
        qint64 count = 0;
        qint64 sum = 0;
        {
            Recordset rs(db, source);
            for (; !rs.eof(); rs.moveNext()) {
                ++count;
                sum += rs.field(u"Amount"_s).toLongLong();
            }
        }
        const qint64 grown = statusBytes("VmHWM:") - before;
        EXPECT_EQ(count, rows);
        EXPECT_EQ(sum, expectedSum);
        EXPECT_LT(grown, bound) << "peak rose by " << grown / (1024 * 1024) << " MiB";
    }
}

} // namespace
