// The viewer offscreen: the first page before pagination ends, the count
// filled in once it does, zoom, paging, search and what is on screen.

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

// Shows a viewer with the PDF printer installed and drives it as a window would. Most tests build
// a design over data in `dir`, hand the viewer a plain pointer to it, call ViewReport and then
// read pages, texts or geometry back. Layout may still be running when ViewReport returns, so a
// test that needs the final page count first calls waitUntilPaginated or ShowLastPage. The design
// belongs to the test body.
class ReportViewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installPrinters({std::make_shared<PdfPrinter>()});
        viewer.resize(900, 700);
        viewer.show();
    }
    void TearDown() override { installPrinters({}); }

    // Lets the event loop run until the viewer is no longer busy.
    void waitUntilPaginated()
    {
        // Gives up after 30 seconds without failing the test, so a caller that depends on the end
        // has to check IsBusy() itself.
        QElapsedTimer clock;
        clock.start();
        while (viewer.IsBusy() && clock.elapsed() < 30000)
            QCoreApplication::processEvents();
    }

    QStringList textsOf(int page) const
    {
        // Pages count from 1 here and from 0 in pageOps. Each op adds an entry, even one whose
        // text is empty.
        QStringList texts;
        for (const PageOp& op : viewer.renderer()->pageOps(page - 1))
            texts.append(op.text);
        return texts;
    }

    // Declared before the viewer and so destroyed after it: the data files outlive the viewer that
    // shows them.
    QTemporaryDir dir;
    CRViewer viewer;
};

TEST_F(ReportViewer, FirstPageAtOnceThenTheCountWhenPaginationEnds)
{
    // 3000 rows make enough pages that ViewReport returns with layout unfinished. Nothing up to
    // the wait may run the event loop, or the provisional state could be gone.
    auto design = test::listDesign(test::makeHouseholds(QDir(dir.path()), 3000));
    viewer.setReportSource(design.get());
    viewer.ViewReport();
    // Page 1 is there before the rest is laid out.
    EXPECT_TRUE(viewer.IsBusy());
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_FALSE(viewer.pageCountKnown());
    EXPECT_TRUE(viewer.pageText().endsWith(u'+')) << viewer.pageText().toStdString();
    EXPECT_TRUE(textsOf(1).contains(u"Row 0001"_s));
    // The filter matches part of a text, and value(0) gives an empty string when nothing matches,
    // so a missing footer fails the check instead of reading out of range.
    EXPECT_TRUE(textsOf(1).filter(u"Page 1 of"_s).value(0).endsWith(u'+'));

    waitUntilPaginated();
    EXPECT_FALSE(viewer.IsBusy());
    const int pages = viewer.pageCount();
    EXPECT_GT(pages, 50);
    EXPECT_EQ(viewer.pageText(), u"1 of %1"_s.arg(pages));
    // contains() compares whole texts here, so page 1 must have been given the final count; a
    // leftover "+" would fail.
    EXPECT_TRUE(textsOf(1).contains(u"Page 1 of %1"_s.arg(pages)));
}

TEST_F(ReportViewer, PagingZoomAndSearch)
{
    auto design = test::listDesign(test::makeHouseholds(QDir(dir.path()), 400));
    viewer.setReportSource(design.get());
    viewer.ViewReport();
    viewer.ShowNextPage();
    EXPECT_EQ(viewer.currentPage(), 2);
    viewer.ShowNthPage(5);
    EXPECT_EQ(viewer.currentPage(), 5);
    viewer.ShowPreviousPage();
    EXPECT_EQ(viewer.currentPage(), 4);
    // The last page is known only when layout has ended, so the viewer is no longer busy on
    // return, with no wait in between.
    viewer.ShowLastPage();
    EXPECT_FALSE(viewer.IsBusy());
    EXPECT_EQ(viewer.currentPage(), viewer.pageCount());
    EXPECT_TRUE(textsOf(viewer.currentPage()).contains(u"End of list"_s));
    viewer.ShowFirstPage();
    EXPECT_EQ(viewer.currentPage(), 1);

    // Zoom takes a percentage, except that 1 and 2 choose a fit to the window.
    viewer.Zoom(200);
    EXPECT_EQ(viewer.zoomPercent(), 200);
    viewer.Zoom(1);  // page width: a Letter page is 816 pixels wide at 100%
    EXPECT_GT(viewer.zoomPercent(), 90);
    EXPECT_LT(viewer.zoomPercent(), 110);
    // Letter is 11 inches, 1056 pixels at 100%. In a window 700 high that leaves at most 66%,
    // hence the limit of 70.
    viewer.Zoom(2);  // whole page
    EXPECT_LT(viewer.zoomPercent(), 70);
    // A percentage above the range is held at 400, not refused.
    viewer.Zoom(5000);
    EXPECT_EQ(viewer.zoomPercent(), 400);

    // The search finds the page of a row further on.
    int rowsPerPage = textsOf(1).filter(u"Row "_s).size();
    // Names the first row of page 4, if pages hold as many rows as page 1: with 40 a page, 40 * 3
    // + 1 gives "Row 0121". The single leading zero needs a three-digit number, so at least 33
    // rows a page. The answer is queued before the search asks for it.
    test::scriptedPrompts().answerInput(u"Row 0%1"_s.arg(rowsPerPage * 3 + 1));
    viewer.SearchForText();
    EXPECT_EQ(viewer.currentPage(), 4);
}

TEST_F(ReportViewer, SearchButtonsFireTheirEvents)
{
    QSignalSpy search(&viewer, &CRViewer::SearchButtonClicked);
    QSignalSpy expert(&viewer, &CRViewer::SearchExpertButtonClicked);
    // Finds the buttons by their exact text at any depth, with no report loaded. A missing or
    // doubled button shows up as a count other than 1.
    for (QAbstractButton* button : viewer.findChildren<QAbstractButton*>()) {
        if (button->text() == u"Search"_s || button->text() == u"Search Expert"_s)
            button->click();
    }
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(expert.count(), 1);
    viewer.setEnableSearchExpertButton(false);
    EXPECT_FALSE(viewer.EnableSearchExpertButton());
}

// What the viewer tells of its tool bar is where its controls stand: the
// stretch between the two ends holds none of them, at any width and page
// count, and a window can make the bar taller.
TEST_F(ReportViewer, ToolbarEndsAreWhereItsControlsStand)
{
    auto design = test::listDesign(test::makeHouseholds(QDir(dir.path()), 3000));
    viewer.setReportSource(design.get());
    viewer.ViewReport();
    waitUntilPaginated();
    const auto check = [&] {
        // Lets pending layout from a resize or a setter settle before any position is read.
        QCoreApplication::processEvents();
        const CRViewer::ToolbarEnds ends = viewer.toolbarEnds();
        const QWidget* pages = viewer.findChild<QAbstractScrollArea*>();
        EXPECT_EQ(pages->y(), ends.height);
        EXPECT_LT(ends.left + ends.right, viewer.width());
        // Direct children only, because their positions are relative to the viewer; deeper widgets
        // have positions relative to their own parents.
        for (const QWidget* control : viewer.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control == pages || control->isHidden())
                continue;
            // Both ends are widths. A control at 0 that is 100 wide has right() 99 and fits a left
            // end of 100; in a viewer 900 wide, a right end of 200 starts at 700.
            EXPECT_TRUE(control->geometry().right() < ends.left
                        || control->x() >= viewer.width() - ends.right)
                << control->metaObject()->className() << " at " << control->x();
            EXPECT_LE(control->geometry().bottom(), ends.height);
        }
        return ends;
    };
    // Kept for the last check. It is measured from the right edge, so it still compares after the
    // viewer is made narrower.
    const int right = check().right;
    viewer.resize(600, 400);
    check();
    viewer.setToolbarMinimumHeight(40);
    EXPECT_EQ(check().height, 40);
    // Created after the earlier changes, so it counts just the signal of the next setter, which
    // must come before the call returns.
    QSignalSpy changed(&viewer, &CRViewer::toolbarChanged);
    viewer.setEnableSearchExpertButton(false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_LT(check().right, right);
}

TEST_F(ReportViewer, GeometryInTwipsAndAPaintedPage)
{
    // Both sizes are multiples of 15 twips, 600 by 500 pixels, so they come back without rounding.
    viewer.setWidth(9000);
    viewer.setHeight(7500);
    EXPECT_EQ(viewer.Width(), 9000);
    EXPECT_EQ(viewer.Height(), 7500);

    auto design = test::listDesign(test::makeHouseholds(QDir(dir.path()), 20));
    viewer.setReportSource(design.get());
    viewer.ViewReport();
    viewer.Zoom(100);
    waitUntilPaginated();
    const QImage shot = viewer.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // A white page with dark text on it, on the grey ground.
    int white = 0;
    int dark = 0;
    // Every second pixel both ways samples a quarter of the picture. At 600 by 500 that is 75000
    // samples, and the limit of a sixteenth of the area, 18750, asks for a quarter of them to be
    // white.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            white += c == Qt::white;
            dark += c.lightness() < 80;
        }
    EXPECT_GT(white, shot.width() * shot.height() / 16);
    EXPECT_GT(dark, 50);
}

TEST_F(ReportViewer, UnreadableDataLeavesTheViewerEmpty)
{
    // The path lies in the test's own directory, where no such file was made. Setting the source
    // must not throw; the error belongs to ViewReport.
    auto design = test::listDesign(dir.filePath(u"missing.mdb"_s));
    viewer.setReportSource(design.get());
    try {
        viewer.ViewReport();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 3024);
    }
    // A failed ViewReport must leave no layout running and no pages behind.
    EXPECT_FALSE(viewer.IsBusy());
    EXPECT_EQ(viewer.pageCount(), 0);
}

} // namespace
