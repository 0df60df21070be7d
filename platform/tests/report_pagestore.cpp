// Laid-out report pages beyond the memory budget wait in a temporary file:
// they come back exactly as they were drawn, and a file that cannot be made
// leaves them in memory rather than losing them.

#include "platform/report/pagestore.h"
#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

PageOp text(const QString& value, QRectF rect, QColor color = Qt::black, quint8 alignment = 0,
            qint16 font = 0)
{
    PageOp op;
    op.kind = PageOp::Text;
    op.text = value;
    op.rect = rect;
    op.color = color;
    op.alignment = alignment;
    op.font = font;
    return op;
}

PageOp stroke(PageOp::Kind kind, QRectF rect, QColor color, int thickness)
{
    PageOp op;
    op.kind = kind;
    op.rect = rect;
    op.color = color;
    op.thickness = thickness;
    return op;
}

// Pages of what a report draws: texts in and beyond the basic plane, empty
// and long ones, fractional places, colours with and without alpha, a
// colour never set, lines and boxes.
std::vector<std::vector<PageOp>> samplePages()
{
    const QString longText = u"Household "_s.repeated(300);
    return {
        {text(u"Household List"_s, QRectF(720, 720, 5400.5, 320.25), Qt::black, 0, 1),
         text(u"Zoë Ærøskøbing – 𝄞 名前"_s, QRectF(720.125, 1080, 3000, 260), QColor(10, 20, 30), 3, 2)},
        {},
        {stroke(PageOp::Line, QRectF(QPointF(720, 900), QPointF(11520, 900)), Qt::red, 15),
         stroke(PageOp::Box, QRectF(100, 200, -50, 30.5), QColor(0, 128, 255, 100), 0),
         text(QString(), QRectF(1, 2, 3, 4), QColor(), 2, -1),
         text(longText, QRectF(-10, 15000, 1e6, 0.001), Qt::blue, 1, 32000)},
        {text(u"Page 4 of 4"_s, QRectF(0, 0, 0, 0), QColor::fromRgba64(1, 2, 3, 4))},
    };
}

TEST(PageStore, PagesOnFileComeBackAsTheyWereDrawn)
{
    const auto pages = samplePages();
    for (const qsizetype budget : {qsizetype(0), qsizetype(1), PageStore::DefaultBudget}) {
        SCOPED_TRACE(budget);
        PageStore store;
        store.setBudget(budget);
        for (const auto& page : pages) {
            store.startPage();
            store.openPage() = page;
        }
        ASSERT_EQ(store.size(), int(pages.size()));
        // Once the budget is spent the finished pages go to the file; the
        // open page, and an empty one that costs nothing, stay in memory.
        EXPECT_EQ(store.pagesOnFile(), budget == PageStore::DefaultBudget ? 0 : 2);
        // Read out of order and twice, each after what the caller holds.
        for (const int index : {2, 0, 3, 1, 2}) {
            SCOPED_TRACE(index);
            const PageOp marker = text(u"held"_s, QRectF(1, 1, 1, 1));
            std::vector<PageOp> out{marker};
            store.appendPage(index, out);
            std::vector<PageOp> expected{marker};
            expected.insert(expected.end(), pages[std::size_t(index)].begin(),
                            pages[std::size_t(index)].end());
            EXPECT_EQ(out, expected);
        }
    }
}

class ReportPages : public test::PdfReportTest
{
protected:
    // Every sheet of a renderer's report, laid out to its end.
    static std::vector<std::vector<PageOp>> allPages(ReportRenderer& renderer)
    {
        renderer.layoutAll();
        std::vector<std::vector<PageOp>> pages;
        for (int page = 0; page < renderer.pageCount(); ++page)
            pages.push_back(renderer.pageOps(page));
        return pages;
    }
};

TEST_F(ReportPages, AReportWhosePagesGoToTheFileDrawsAsOneKeptInMemory)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 300);
    for (int columns = 1; columns <= 2; ++columns) {
        SCOPED_TRACE(columns);
        auto design = test::listDesign(data, {1, 1, columns});
        ReportRenderer kept(*design);
        const auto expected = allPages(kept);
        ASSERT_GT(expected.size(), 2u);
        EXPECT_EQ(kept.pagesOnFile(), 0);

        ReportRenderer spilled(*design);
        spilled.setPageMemoryBudget(0);
        const auto pages = allPages(spilled);
        // All but the last page, which is never finished.
        EXPECT_EQ(spilled.pagesOnFile(), int(expected.size()) - 1);
        ASSERT_EQ(pages.size(), expected.size());
        for (std::size_t page = 0; page < pages.size(); ++page)
            EXPECT_EQ(pages[page], expected[page]) << "page " << page + 1;
        EXPECT_TRUE(std::any_of(pages.back().begin(), pages.back().end(), [](const PageOp& op) {
            return op.text == u"End of list"_s;
        }));
    }
}

TEST_F(ReportPages, PagesStayInMemoryWhenNoTemporaryFileCanBeMade)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 200);
    auto design = test::listDesign(data);
    ReportRenderer kept(*design);
    const auto expected = allPages(kept);

    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QDir(dir.path()).filePath(u"no such folder"_s).toUtf8());
    ReportRenderer spilled(*design);
    spilled.setPageMemoryBudget(0);
    const auto pages = allPages(spilled);
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);

    EXPECT_EQ(spilled.pagesOnFile(), 0);
    EXPECT_EQ(pages, expected);
}

} // namespace
