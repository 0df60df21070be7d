// Texts that must not run into each other: a page number kept whole however
// many pages a report has, with the names beside it giving way, and columns
// side by side that keep a gap between them.

#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"
#include "tests/support/outcomes.h"

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;
using pendrel::test::outputOf;

namespace {

const PageOp* textOp(const std::vector<PageOp>& ops, const QString& start)
{
    for (const PageOp& op : ops)
        if (op.kind == PageOp::Text && op.text.startsWith(start))
            return &op;
    return nullptr;
}

class ReportKeepClear : public test::PdfReportTest
{
protected:
    // A page 2.5 x 1 inch that holds one household: a footer of the print
    // date, a name index and "Page n of m" in boxes of 600, 1200 and 600
    // twips, the index centred and the page number right-aligned.
    std::unique_ptr<ReportDesign> tinyPages(int households, bool keepWhole = true)
    {
        auto design = std::make_unique<ReportDesign>(u"Tiny"_s);
        design->setCustomPaper(QSizeF(3600, 1440));
        design->setLeftMargin(0);
        design->setRightMargin(0);
        design->setTopMargin(0);
        design->setBottomMargin(0);
        design->Database().Tables().add(std::make_unique<DatabaseTable>(u"Roof"_s));
        design->Database().Tables().Item(1).setLocation(
            test::makeHouseholds(QDir(dir.path()), households));
        design->setQuery(u"select RoofName from Roof order by RoofNumber"_s);

        Section& details = design->addSection(u"Section4"_s, Details, 1000);
        ReportObject& name = details.add(u"fRoofName"_s, FieldObject);
        name.setWidth(3600);
        name.setHeight(300);
        name.setValue([](const RenderContext& c) { return c.field(u"RoofName"_s); });

        Section& footer = design->addSection(u"Section7"_s, PageFooter, 300);
        ReportObject& date = footer.add(u"fldPrintDate"_s, FieldObject);
        date.setWidth(600);
        date.setHeight(300);
        date.setValue([](const RenderContext&) { return u"3/9"_s; });
        ReportObject& names = footer.add(u"fldLast"_s, FieldObject);
        names.setLeft(600);
        names.setWidth(2400);
        names.setHeight(300);
        names.setHorAlignment(2);
        names.setValue([](const RenderContext&) { return u"Abernathy - Montgomery"_s; });
        ReportObject& page = footer.add(u"fldPageNofM"_s, FieldObject);
        page.setLeft(3000);
        page.setWidth(600);
        page.setHeight(300);
        page.setHorAlignment(3);
        page.setKeepsWhole(keepWhole);
        page.setValue([](const RenderContext& c) { return c.pageNofM(); });
        return design;
    }

    // A list of that many columns whose every row ends in a rule across
    // its section; the section is `across` of its share of the page.
    std::unique_ptr<ReportDesign> ruledColumns(int columns, double across)
    {
        auto design = std::make_unique<ReportDesign>(u"Ruled"_s);
        design->setPaperSize(1);
        design->setPaperOrientation(1);
        design->Database().Tables().add(std::make_unique<DatabaseTable>(u"Roof"_s));
        design->Database().Tables().Item(1).setLocation(
            test::makeHouseholds(QDir(dir.path()), 200));
        design->setQuery(u"select RoofName, City from Roof order by RoofNumber"_s);
        const double width = printableWidth(*design) / columns * across;
        Section& details = design->addSection(u"Section4"_s, Details, 400);
        details.setColumns(columns);
        details.setWidth(int(width));
        ReportObject& name = details.add(u"fRoofName"_s, FieldObject);
        name.setWidth(width);
        name.setHeight(300);
        name.setValue([](const RenderContext& c) {
            return c.field(u"RoofName"_s) + u" of "_s + c.field(u"City"_s) + u" and far beyond"_s;
        });
        ReportObject& rule = details.add(u"lnRowEnd"_s, LineObject);
        rule.setTop(350);
        rule.setWidth(width);
        return design;
    }
};

// Past 10,000 pages the page number still prints whole, and the name index
// beside it ends before it.
TEST_F(ReportKeepClear, APageNumberPastTenThousandPagesPrintsWhole)
{
    auto design = tinyPages(10001);
    ReportRenderer renderer(*design);
    renderer.layoutAll();
    ASSERT_EQ(renderer.pageCount(), 10001);

    const std::vector<PageOp> ops = renderer.pageOps(9999);
    const PageOp* page = textOp(ops, u"Page "_s);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text, u"Page 10000 of 10001"_s);
    EXPECT_NEAR(page->rect.right(), 3600, 1) << "still ending at its box's right edge";
    const PageOp* names = textOp(ops, u"Abernathy"_s);
    ASSERT_NE(names, nullptr);
    EXPECT_LT(names->rect.right(), page->rect.left());
    EXPECT_NE(names->text, u"Abernathy - Montgomery"_s) << "the index gives way";

    // On paper: that one page.
    const QString path = dir.filePath(u"page10000.pdf"_s);
    pdf->setOutputFile(path);
    renderer.print(*pdf, 10000, 10000);
    const QString text = outputOf(u"pdftotext"_s, {path, u"-"_s});
    EXPECT_TRUE(text.contains(u"Page 10000 of 10001"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Row 10000"_s)) << text.toStdString();
}

// A short page number leaves its box and the names as they were; a text not
// kept whole is still cut to its box.
TEST_F(ReportKeepClear, AShortPageNumberChangesNothing)
{
    for (const bool keepWhole : {true, false}) {
        SCOPED_TRACE(keepWhole);
        auto design = tinyPages(3, keepWhole);
        design->object(u"fldPageNofM"_s).setLeft(1800);
        design->object(u"fldPageNofM"_s).setWidth(1800);
        design->object(u"fldLast"_s).setWidth(1200);
        ReportRenderer renderer(*design);
        renderer.layoutAll();
        const std::vector<PageOp> ops = renderer.pageOps(1);
        const PageOp* page = textOp(ops, u"Page "_s);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->text, u"Page 2 of 3"_s);
        const PageOp* names = textOp(ops, u"Abernathy"_s);
        ASSERT_NE(names, nullptr);
        EXPECT_LE(names->rect.right(), 1800 + 0.5) << "cut to its own box only";
        EXPECT_GE(names->rect.left(), 600 - 0.5);
    }
    auto design = tinyPages(10001, false);
    ReportRenderer renderer(*design);
    renderer.layoutAll();
    const PageOp* page = textOp(renderer.pageOps(9999), u"Page "_s);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->text, u"Page 10000 of 10001"_s) << "the fixture's box is too narrow";
}

// Side by side, every column's rules and texts end a gap before the next
// column's text begins, also when the section is wider than its share.
TEST_F(ReportKeepClear, ColumnsKeepAGapBetweenThem)
{
    const struct
    {
        int columns;
        double across;
    } cases[] = {{2, 1.0}, {3, 1.0}, {2, 1.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns, " << c.across);
        auto design = ruledColumns(c.columns, c.across);
        ReportRenderer renderer(*design);
        renderer.layoutAll();
        const std::vector<PageOp> ops = renderer.pageOps(0);
        const double share = printableWidth(*design) / c.columns;
        for (int column = 0; column + 1 < c.columns; ++column) {
            const double next = design->LeftMargin() + (column + 1) * share;
            double nextText = 1e9;
            double rightmost = -1;
            int rules = 0;
            for (const PageOp& op : ops) {
                if (op.kind == PageOp::Text && op.rect.left() >= next - 1)
                    nextText = std::min(nextText, op.rect.left());
                if (op.rect.left() < next - 1) {
                    const double end = op.kind == PageOp::Line
                        ? op.rect.right() + op.thickness / 2.0
                        : op.rect.right();
                    rightmost = std::max(rightmost, end);
                    rules += op.kind == PageOp::Line;
                }
            }
            ASSERT_GT(rules, 0);
            ASSERT_LT(nextText, 1e9) << "the next column holds text";
            EXPECT_LT(rightmost, nextText - 90) << "column " << column + 1;
        }
    }
}

} // namespace
