// A design that names its rows by their keys first: the renderer reads the
// keys once and the rows in pieces, so the rows come in the keys' order,
// each once, and between pieces no read holds the file against a writer.

#include "platform/report/rendercontext.h"
#include "platform/tests/report_fixture.h"

#include "platform/dao/statement.h"
#include "platform/report/reportrenderer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pendrel::test {
namespace {

// The keys in an order of their own (by city, the higher number first), so
// that the rows can only come in it through the keys.
constexpr auto kKeys = u"select RoofNumber from Roof order by City, RoofNumber desc";
constexpr auto kRows = u"select r.RoofName, r.City from temp.ReportKeys c cross join Roof r"
                       " on r.RoofNumber = c.key where c.seq between ?1 and ?2 order by c.seq";

std::unique_ptr<report::ReportDesign> keyedList(const QString& data)
{
    auto design = listDesign(data);
    design->setKeysQuery(QString::fromUtf16(kKeys));
    design->setQuery(QString::fromUtf16(kRows));
    return design;
}

// The household names and cities the laid-out pages print, in order.
QStringList printedRows(const report::ReportRenderer& renderer)
{
    QStringList rows;
    for (int page = 0; page < renderer.pageCount(); ++page)
        for (const report::PageOp& op : renderer.pageOps(page))
            if (op.kind == report::PageOp::Text
                && (op.text.startsWith(u"Row "_s) || op.text.startsWith(u"City "_s)
                    || op.text == u"Changed"_s))
                rows.append(op.text);
    return rows;
}

QStringList expectedRows(const QString& data)
{
    dao::Database db(data);
    dao::Statement rows(*db.connection(), u"select RoofName, City from Roof order by City,"
                                          " RoofNumber desc"_s,
                        dao::SqlContext::Read);
    QStringList expected;
    while (rows.step())
        expected << rows.value(0).toString() << rows.value(1).toString();
    return expected;
}

TEST(ReportKeyedRows, RowsComeInTheKeysOrderEachOnceWhateverTheCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Around the edges of the pieces the rows are read in.
    for (int count : {0, 1, 255, 256, 257, 513, 1000}) {
        SCOPED_TRACE(count);
        const QString data = makeHouseholds(QDir(dir.path()), count);
        auto design = keyedList(data);
        report::ReportRenderer renderer(*design);
        renderer.layoutAll();
        EXPECT_EQ(printedRows(renderer), expectedRows(data));
    }
}

TEST(ReportKeyedRows, AnotherUserSavesBetweenPiecesAndTheReportShowsTheSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = makeHouseholds(QDir(dir.path()), 1000);
    // As in a shared folder: a rollback journal, where a read under way keeps
    // a writer from committing.
    dao::OpenOptions shared;
    shared.sharedFolder = true;
    shared.busyTimeoutMs = 0;
    dao::Database other(data, shared);

    auto design = keyedList(data);
    report::ReportRenderer renderer(*design);
    renderer.layoutRows(40);
    ASSERT_FALSE(renderer.complete());

    // Household 6 is in the last city, far past the rows laid out so far;
    // a read held open would fail this write at once (no waiting).
    EXPECT_NO_THROW({
        other.beginTrans();
        other.execute(u"update Roof set City = 'Changed' where RoofNumber = 6"_s);
        other.commitTrans();
    });

    renderer.layoutAll();
    const QStringList rows = printedRows(renderer);
    const qsizetype at = rows.indexOf(u"Row 0006"_s);
    ASSERT_NE(at, -1);
    EXPECT_EQ(rows.value(at + 1), u"Changed"_s);
    EXPECT_EQ(rows.size(), 2000);
}

} // namespace
} // namespace pendrel::test
