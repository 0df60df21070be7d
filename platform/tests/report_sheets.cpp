// Designs whose pages are not the sheet: two pages laid out at their own size
// side by side on one sheet, with their own headers, footers and left or
// right objects, each row told the page it lands on, and a paper of the
// design's own size on PDF, on a printer device and through the printer
// set-up.

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportrenderer.h"
#include "platform/runtime/clock.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;
using pendrel::test::outputOf;
using test::scriptedPrompts;

namespace {

class ReportSheets : public test::PdfReportTest
{
protected:
    // The list on landscape letter, two pages a sheet, each page with a
    // header text that belongs to its side.
    std::unique_ptr<ReportDesign> spread(int households)
    {
        auto design = std::make_unique<ReportDesign>(u"Spread"_s);
        design->setPaperSize(1);
        design->setPaperOrientation(2);
        design->setPagesPerSheet(2);
        design->setLeftMargin(720);
        design->setRightMargin(720);
        test::buildList(*design, {1, 2, 1});
        design->Database().Tables().Item(1).setLocation(
            test::makeHouseholds(QDir(dir.path()), households));
        design->FormulaFields().Item(1).setText(u"Global StringVar ReportTitle := \"Spread\";"_s);
        Section& header = design->section(u"Section1"_s);
        for (int side : {1, 2}) {
            ReportObject& mark = header.add(u"fSide%1"_s.arg(side), TextObject);
            mark.setTop(400);
            mark.setLeft(3000);
            mark.setWidth(2000);
            mark.setHeight(300);
            mark.setText(side == 1 ? u"LeftSide"_s : u"RightSide"_s);
            mark.setPageOnSheet(side);
        }
        return design;
    }

    // The text of one half of a sheet (1-based), 792 x 612 points.
    QString half(const QString& path, int sheet, bool right)
    {
        const QString page = QString::number(sheet);
        return outputOf(u"pdftotext"_s, {u"-f"_s, page, u"-l"_s, page, u"-x"_s,
                                         right ? u"396"_s : u"0"_s, u"-y"_s, u"0"_s, u"-W"_s,
                                         u"396"_s, u"-H"_s, u"612"_s, u"-layout"_s, path, u"-"_s});
    }
};

TEST_F(ReportSheets, TwoPagesLaidOutAtTheirOwnSizeSideBySide)
{
    auto design = spread(150);
    // The rows as they are told where they land.
    QMap<int, QStringList> landed;
    design->setRowObserver([&](const RenderContext& c) {
        landed[c.pageNumber].append(c.field(u"RoofName"_s));
    });
    // Each page is half the sheet: its own margins give its width.
    EXPECT_DOUBLE_EQ(printableWidth(*design), 7920 - 1440);
    ReportRenderer renderer(*design);
    EXPECT_EQ(renderer.pageTwips(), QSizeF(15840, 12240));
    EXPECT_EQ(renderer.designPageTwips(), QSizeF(7920, 12240));
    renderer.layoutAll();
    const int pages = renderer.designPageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(renderer.pageCount(), (pages + 1) / 2);

    landed.clear();
    const QString path = writePdf(*design);
    EXPECT_EQ(info(path, u"Page size"_s), u"792 x 612 pts (letter)"_s);
    EXPECT_EQ(info(path, u"Pages"_s).toInt(), (pages + 1) / 2);

    // Each half is a page of its own: its header and footer, its side's
    // object only, and the rows running on from the left page to the right.
    const QRegularExpression row(u"Row (\\d{4})"_s);
    int lastRow = 0;
    for (int sheet = 1; sheet <= (pages + 1) / 2; ++sheet)
        for (bool right : {false, true}) {
            const int page = 2 * (sheet - 1) + (right ? 2 : 1);
            SCOPED_TRACE(page);
            const QString text = half(path, sheet, right);
            if (page > pages) {
                EXPECT_TRUE(text.trimmed().isEmpty()) << text.toStdString();
                continue;
            }
            EXPECT_TRUE(text.contains(u"Spread"_s));
            EXPECT_TRUE(text.contains(u"3/9/2026"_s));
            EXPECT_TRUE(text.contains(u"Page %1 of %2"_s.arg(page).arg(pages))) << text.toStdString();
            EXPECT_EQ(text.contains(u"LeftSide"_s), !right);
            EXPECT_EQ(text.contains(u"RightSide"_s), right);
            QStringList rows;
            for (auto match = row.globalMatch(text); match.hasNext();) {
                const auto found = match.next();
                const int number = found.captured(1).toInt();
                EXPECT_EQ(number, lastRow + 1);
                lastRow = number;
                rows.append(found.captured());
            }
            EXPECT_EQ(rows, landed.value(page));
        }
    EXPECT_EQ(lastRow, 150);
}

TEST_F(ReportSheets, ASheetIsReadyOnceBothItsPagesAre)
{
    auto design = spread(3000);
    ReportRenderer renderer(*design);
    renderer.layoutPages(1);
    EXPECT_EQ(renderer.readyPages(), 1);
    EXPECT_GE(renderer.designPageCount(), 3) << "the right page is complete too";
    EXPECT_LE(renderer.designPageCount(), 4);

    // The viewer pages by sheets, each the whole sheet wide.
    CRViewer viewer;
    viewer.resize(900, 700);
    viewer.setReportSource(design.get());
    viewer.ViewReport();
    viewer.ShowLastPage();
    EXPECT_EQ(viewer.pageCount(), (viewer.renderer()->designPageCount() + 1) / 2);
    EXPECT_EQ(viewer.renderer()->pageTwips(), QSizeF(15840, 12240));
}

TEST_F(ReportSheets, PaperOfTheDesignsOwnSize)
{
    auto design = test::listDesign(test::makeHouseholds(QDir(dir.path()), 40));
    design->setCustomPaper(QSizeF(5400, 9720));
    design->setLeftMargin(360);
    design->setRightMargin(360);
    EXPECT_DOUBLE_EQ(printableWidth(*design), 5400 - 720);
    struct Row
    {
        int orientation;
        QString size;
    };
    for (const Row& row : {Row{1, u"270 x 486 pts"_s}, Row{2, u"486 x 270 pts"_s}}) {
        design->setPaperOrientation(row.orientation);
        const QString path = writePdf(*design);
        EXPECT_EQ(info(path, u"Page size"_s), row.size);
        EXPECT_TRUE(outputOf(u"pdftotext"_s, {path, u"-"_s}).contains(u"Row 0040"_s));
    }

    // A printer is asked for that size: a paper of its own when it has
    // none like it, else its paper of that size.
    design->setPaperOrientation(1);
    design->SelectPrinter(QString(), recorder->deviceName(), QString());
    auto printedSetup = [&] {
        recorder->documents.clear();
        design->PrintOut(false);
        return recorder->documents.value(0).pages.value(0).setup;
    };
    PageSetup setup = printedSetup();
    EXPECT_EQ(setup.paperNumber, 0);
    EXPECT_EQ(setup.pageSize.sizePoints(), QSize(270, 486));
    EXPECT_EQ(setup.orientation, QPageLayout::Portrait);
    recorder->paperList.append(paper(300, u"Portable"_s, 953, 1715));
    recorder->paperList.last().page =
        QPageSize(QSizeF(3.75, 6.75), QPageSize::Inch, u"Portable"_s, QPageSize::ExactMatch);
    setup = printedSetup();
    EXPECT_EQ(setup.paperNumber, 300);
}

TEST_F(ReportSheets, PrinterSetupKeepsTheOwnPaperUntilAnotherIsChosen)
{
    auto design = test::listDesign(test::makeHouseholds(QDir(dir.path()), 5));
    design->setCustomPaper(QSizeF(5400, 9720));
    design->SelectPrinter(QString(), recorder->deviceName(), QString());

    // OK on the paper shown keeps the design's own.
    scriptedPrompts().answerSetup(PrinterSetupChoice{recorder->deviceName(), 1, 1, 0, 1});
    design->PrinterSetup(0);
    EXPECT_EQ(design->customPaper(), QSizeF(5400, 9720));
    EXPECT_TRUE(ReportRenderer(*design).pageSize().isEquivalentTo(
        QPageSize(QSizeF(3.75, 6.75), QPageSize::Inch)));

    // Another paper replaces it.
    scriptedPrompts().answerSetup(PrinterSetupChoice{recorder->deviceName(), 9, 1, 0, 1});
    design->PrinterSetup(0);
    EXPECT_TRUE(design->customPaper().isEmpty());
    EXPECT_TRUE(ReportRenderer(*design).pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
}

} // namespace
