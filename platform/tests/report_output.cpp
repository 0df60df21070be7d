// Reports on paper: PDF pages and sizes, rows in order in one to three
// columns, page headers and footers, margins on recorded drawing, the print
// and set-up dialogs, and a PDF that cannot be written.

#include "platform/errors/apperror.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/report/reportrenderer.h"
#include "platform/runtime/clock.h"
#include "platform/tests/report_fixture.h"
#include "platform/tests/report_pdffixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;
using test::scriptedPrompts;

namespace {

using pendrel::test::outputOf;
using pendrel::test::raisedBy;

// These tests print list designs to a PDF or to a recording printer and read the result back: page
// facts through info, page texts through pdftotext, drawings from the recorder's documents. The
// base fixture supplies the folder, both printers and writePdf. Dialogs are answered in advance by
// scripted prompts, so an answer must be set before the call that would show the dialog.
class ReportOutput : public test::PdfReportTest
{
};

TEST_F(ReportOutput, PaperAndOrientationGiveThePdfPageSize)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 30);
    struct Row
    {
        // The three numbers are paper, orientation and columns, in that order.
        DesignVariant variant;
        QString size;
    };
    // PDF sizes are in points, 72 to the inch: Letter's 8.5 by 11 inches give 612 x 792.
    // Orientation 2 swaps the two sides, and the number of columns has no effect on them.
    const Row rows[] = {
        {{1, 1, 1}, u"612 x 792 pts (letter)"_s},
        {{9, 1, 1}, u"595 x 842 pts (A4)"_s},
        {{1, 2, 1}, u"792 x 612 pts (letter)"_s},
        {{9, 2, 2}, u"842 x 595 pts (A4)"_s},
    };
    for (const Row& row : rows) {
        auto design = test::listDesign(data, row.variant);
        const QString path = writePdf(*design);
        EXPECT_EQ(info(path, u"Page size"_s), row.size) << row.variant.paperSize;
        EXPECT_EQ(info(path, u"Title"_s), u"List"_s);
    }
}

// The rows of a PDF in reading order of the design: page by page, column by
// column, top to bottom.
QStringList rowsInOrder(const QString& layoutText, int columns)
{
    QStringList ordered;
    const QRegularExpression row(u"Row \\d{4}"_s);
    // pdftotext ends each page with a form feed, so the last piece is empty and adds no rows.
    for (const QString& page : layoutText.split(u'\f')) {
        QList<QStringList> byColumn(columns);
        for (const QString& line : page.split(u'\n')) {
            // The place of a match within its line stands for its column: in a line holding Row
            // 0001 and Row 0041, the first goes to column 0 and the second to column 1. This holds
            // because columns fill from the left, so no line has a row on the right without one to
            // its left.
            int column = 0;
            // The cap keeps the index within byColumn if a line holds more matches than there are
            // columns; columns must be at least 1.
            for (auto match = row.globalMatch(line); match.hasNext(); ++column)
                byColumn[std::min(column, columns - 1)].append(match.next().captured());
        }
        // Columns are joined only once the whole page is read, since the text runs across them
        // line by line.
        for (const QStringList& column : byColumn)
            ordered += column;
    }
    return ordered;
}

TEST_F(ReportOutput, RowsInOrderInOneToThreeColumnsWithTitleDateAndPageNofM)
{
    const int households = 250;
    const QString data = test::makeHouseholds(QDir(dir.path()), households);
    QStringList expected;
    // Padding to four digits, as in Row 0007, matches the names in the data and the pattern in
    // rowsInOrder.
    for (int i = 1; i <= households; ++i)
        expected.append(u"Row %1"_s.arg(i, 4, 10, QChar(u'0')));
    int pagesBefore = 0;
    for (int columns = 1; columns <= 3; ++columns) {
        SCOPED_TRACE(columns);
        auto design = test::listDesign(data, {1, 1, columns});
        design->ParameterFields().GetItemByName(u"Subtitle"_s).AddCurrentValue(u"All of them"_s);
        const QString path = writePdf(*design);
        const int pages = info(path, u"Pages"_s).toInt();
        const QString text = outputOf(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
        EXPECT_EQ(rowsInOrder(text, columns), expected);
        // Skipping empty parts drops the piece after the last form feed, which would otherwise
        // count as one page too many.
        const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
        // A mismatch must stop the test here, as the loop below indexes the texts by page number.
        ASSERT_EQ(pageTexts.size(), pages);
        for (int page = 1; page <= pages; ++page) {
            const QString& one = pageTexts.at(page - 1);
            EXPECT_TRUE(one.contains(u"Household List"_s));
            EXPECT_TRUE(one.contains(u"All of them"_s));
            // The expected date is a fixed text, so the report's day must come from a clock held
            // still rather than from the machine's.
            EXPECT_TRUE(one.contains(u"3/9/2026"_s));
            // The total is the page count of the finished PDF, so even the first page must carry a
            // number known only after the last is laid out.
            EXPECT_TRUE(one.contains(u"Page %1 of %2"_s.arg(page).arg(pages))) << page;
        }
        EXPECT_TRUE(pageTexts.last().contains(u"End of list"_s));
        // More columns, fewer pages.
        if (columns > 1) {
            EXPECT_LT(pages, pagesBefore);
        }
        pagesBefore = pages;
    }
}

TEST_F(ReportOutput, NoRowsGiveOnePageWithItsHeaders)
{
    // Without rows the report still has its title, page number and closing text, on a single page.
    const QString data = test::makeHouseholds(QDir(dir.path()), 0);
    auto design = test::listDesign(data);
    const QString path = writePdf(*design);
    EXPECT_EQ(info(path, u"Pages"_s), u"1"_s);
    const QString text = outputOf(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    EXPECT_TRUE(text.contains(u"Household List"_s));
    EXPECT_TRUE(text.contains(u"Page 1 of 1"_s));
    EXPECT_TRUE(text.contains(u"End of list"_s));
    EXPECT_FALSE(text.contains(u"Row "_s));
}

TEST_F(ReportOutput, MarginsMoveWhatIsDrawn)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 3);
    recorder->offset = QPoint(150, 300);  // 600 dpi: a quarter and a half inch
    // Prints a fresh design with the given margins, in twips, and returns where the first
    // household's name was drawn.
    auto firstName = [&](int left, int top) {
        auto design = test::listDesign(data);
        design->setLeftMargin(left);
        design->setTopMargin(top);
        design->SelectPrinter(QString(), recorder->deviceName(), QString());
        // Documents from the earlier call would otherwise be counted, and their first row found
        // again.
        recorder->documents.clear();
        design->PrintOut(false);
        EXPECT_EQ(recorder->documents.size(), 1);
        // value(0) gives an empty document or page when nothing was printed, so the loop finds
        // nothing and the failure is reported below instead of an index running out of range.
        for (const auto& drawing : recorder->documents.value(0).pages.value(0).drawings)
            if (drawing.text == u"Row 0001"_s)
                return drawing.rect.topLeft();
        ADD_FAILURE() << "no first row";
        return QPointF();
    };
    // From the corner of the printable area: the paper's corner is 360 and
    // 720 twips away. The row lies below the 700-twip page header.
    EXPECT_EQ(firstName(1440, 1440), QPointF(1440 - 360, 1440 + 700 - 720));
    // Here the sums come to 1800 and 700, against 1080 and 1420 above: the row moves by exactly
    // the change in each margin.
    EXPECT_EQ(firstName(2160, 720), QPointF(2160 - 360, 720 + 700 - 720));
}

TEST_F(ReportOutput, PrintDialogChoosesPrinterPagesAndCopies)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 400);
    auto design = test::listDesign(data);
    design->SelectPrinter(QString(), recorder->deviceName(), QString());

    // An empty answer stands for Cancel: the dialog was asked once, but nothing reaches the
    // printer.
    scriptedPrompts().answerPrint(std::nullopt);
    design->PrintOut(true);
    EXPECT_TRUE(recorder->documents.isEmpty());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const PrintChoice shown = scriptedPrompts().asked.last().print;
    EXPECT_EQ(shown.printerName, recorder->deviceName());
    // The report must run past page 3, so that the range 2 to 3 chosen next is only a part of it.
    EXPECT_GT(shown.pageCount, 3);

    PrintChoice choice = shown;
    choice.fromPage = 2;
    choice.toPage = 3;
    choice.copies = 2;
    scriptedPrompts().answerPrint(choice);
    design->PrintOut(true);
    ASSERT_EQ(recorder->documents.size(), 1);
    // Two pages in two copies make four recorded pages, all within one document.
    EXPECT_EQ(recorder->documents[0].pages.size(), 4);
    EXPECT_TRUE(recorder->documents[0].finished);

    // The dialog can send it to a PDF file instead.
    choice = shown;
    // The choice starts again from what was shown, so the range and copies of the last job are
    // gone and the PDF holds the whole report.
    choice.printerName = pdf->deviceName();
    choice.outputFile = dir.filePath(u"chosen.pdf"_s);
    scriptedPrompts().answerPrint(choice);
    design->PrintOut(true);
    EXPECT_EQ(info(choice.outputFile, u"Pages"_s).toInt(), shown.pageCount);
}

TEST_F(ReportOutput, PrinterSetupKeepsTheChoiceInTheDesign)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 300);
    auto design = test::listDesign(data, {1, 1, 1});
    // Lays the design out as it stands at each call, so the counts before and after the set-up can
    // be compared.
    auto pages = [&] {
        ReportRenderer renderer(*design);
        renderer.layoutAll();
        return renderer.pageCount();
    };
    const int portraitLetter = pages();

    // Cancel: nothing changes.
    scriptedPrompts().answerSetup(std::nullopt);
    design->PrinterSetup(0);
    EXPECT_EQ(design->PaperSize(), 1);
    EXPECT_EQ(design->PaperOrientation(), 1);
    EXPECT_EQ(design->PrinterName(), QString());

    // OK: landscape A4 on the recorder, in the design only.
    PrinterSetupChoice choice{recorder->deviceName(), 9, 2, 7, 1};
    scriptedPrompts().answerSetup(choice);
    design->PrinterSetup(0);
    EXPECT_EQ(design->PrinterName(), recorder->deviceName());
    EXPECT_EQ(design->PortName(), u"REC:"_s);
    EXPECT_EQ(design->PaperSize(), 9);
    EXPECT_EQ(design->PaperOrientation(), 2);
    EXPECT_EQ(design->PaperSource(), 7);
    // The set-up belongs to the design alone; the program's current printer is still the PDF one.
    EXPECT_EQ(printer().device(), pdf);
    // A4 on its side is shorter than upright Letter, 595 points against 792, so fewer rows fit on
    // a page.
    EXPECT_GT(pages(), portraitLetter);

    // The next set-up starts from what was chosen.
    scriptedPrompts().answerSetup(std::nullopt);
    // Cancelled as well, this call serves only to show which values the dialog opens with.
    design->PrinterSetup(0);
    const PrinterSetupChoice shown = scriptedPrompts().asked.last().setup;
    EXPECT_EQ(shown.printerName, choice.printerName);
    EXPECT_EQ(shown.paperSize, 9);
    EXPECT_EQ(shown.orientation, 2);
    EXPECT_EQ(shown.paperSource, 7);

    // Printed so: the recorder's page is A4 turned.
    recorder->documents.clear();
    // No SelectPrinter is needed, as the design kept the recorder's name from the set-up.
    design->PrintOut(false);
    ASSERT_EQ(recorder->documents.size(), 1);
    const PageSetup setup = recorder->documents[0].pages[0].setup;
    EXPECT_EQ(setup.paperNumber, 9);
    EXPECT_EQ(setup.orientation, QPageLayout::Landscape);
}

// A design without a paper or orientation of its own prints on the
// printer's own default paper, upright, whatever paper and orientation an
// earlier job (an envelope: landscape, its own size) left set on the printer.
TEST_F(ReportOutput, PaperZeroTakesThePrintersDefaultNotTheLastJobs)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 10);
    installPrinters({pdf, recorder});
    // The expected sizes below rest on the printer's default being Letter, so the test stops if it
    // is not.
    ASSERT_EQ(pdf->defaultPaperNumber(), 1);   // Letter
    printer().setPaperSize(20);   // a size 10 envelope
    printer().setOrientation(2);
    // Zero for paper and orientation means the design has none of its own.
    auto design = test::listDesign(data, {0, 0, 1});
    {
        ReportRenderer renderer(*design);
        // isEquivalentTo compares the dimensions and not the name of the page size.
        EXPECT_TRUE(renderer.pageSize().isEquivalentTo(QPageSize(QPageSize::Letter)));
        EXPECT_EQ(renderer.orientation(), QPageLayout::Portrait);
    }
    EXPECT_EQ(info(writePdf(*design), u"Page size"_s), u"612 x 792 pts (letter)"_s);
}

TEST_F(ReportOutput, UnwritablePdfFailsAndLeavesNoFile)
{
    const QString data = test::makeHouseholds(QDir(dir.path()), 20);
    auto design = test::listDesign(data);
    const QString missingFolder = dir.filePath(u"no/such/folder/out.pdf"_s);
    pdf->setOutputFile(missingFolder);
    design->SelectPrinter(QString(), pdf->deviceName(), QString());
    // A folder that does not exist raises 75, one without write permission 70, and a full disk 61,
    // so each cause can be told from the others.
    EXPECT_EQ(raisedBy([&] { design->PrintOut(false); }), 75);
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A folder the user may not write to.
    const QString locked = dir.filePath(u"locked"_s);
    ASSERT_TRUE(QDir().mkpath(locked));
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    // Layout is finished before the rights are dropped, so the writing of the PDF is the only step
    // that can fail inside the call.
    ReportRenderer renderer(*design);
    renderer.layoutAll();
    // The superuser may write despite the folder's mode, so the print runs as an ordinary user.
    // The result is a number: 0 for the expected error with the folder empty, 1 for a file left
    // behind, 2 for another error.
    const int result = test::runAsOrdinaryUser(dir.path(), [&] {
        pdf->setOutputFile(locked + u"/out.pdf"_s);
        const int error = raisedBy([&] { renderer.print(*pdf); });
        // Hidden files are listed too, so a partly written file under a dotted name would also be
        // noticed.
        if (QDir(locked).entryList(QDir::Files | QDir::Hidden).size() != 0)
            return 1;
        return error == 70 ? 0 : 2;
    });
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(result, 0);

    // A disk that fills up with a long report.
    auto longer = test::listDesign(test::makeHouseholds(QDir(dir.path()), 3000));
    ReportRenderer many(*longer);
    many.layoutAll();
    const QString small = dir.filePath(u"small"_s);
    ASSERT_TRUE(QDir().mkpath(small));
    const int full = test::runOnSmallFileSystem(small, 16, [&] {
        pdf->setOutputFile(small + u"/out.pdf"_s);
        const int error = raisedBy([&] { many.print(*pdf); });
        if (QDir(small).entryList(QDir::Files | QDir::Hidden).size() != 0)
            return 1;
        return error == 61 ? 0 : 2;
    });
    // -1 means the file system could not be mounted, so this part says nothing about printing. The
    // skip comes last, after the two folder checks have run.
    if (full == -1)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(full, 0);
}

} // namespace
