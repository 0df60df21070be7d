// The date report on paper: names, dates and the chosen columns in a PDF,
// its page count, the margins on recorded drawing, and a PDF that cannot be
// written.

#include "foundation/fonts/fonts.h"
#include "platform/forms/forms.h"
#include "platform/report/crviewer.h"
#include "platform/report/rendercontext.h"
#include "platform/report/reportrenderer.h"
#include "reports/tests/datereportfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/outcomes.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class DateReportPrint : public DateReportFixture<OfficeDatabase>
{
protected:
    // Prints the open report to a PDF file through the print dialog.
    QString printToPdf(frmBDayRpt* window, const QString& name)
    {
        const QString path = mOut.filePath(name);
        PrintChoice choice;
        choice.printerName = pdf->deviceName();
        choice.outputFile = path;
        scriptedPrompts().answerPrint(choice);
        window->PrintReport();
        return path;
    }

    static int pages(const QString& path)
    {
        const QRegularExpression line(u"^Pages:\\s*(\\d+)"_s, QRegularExpression::MultilineOption);
        return line.match(outputOf(u"pdfinfo"_s, {path})).captured(1).toInt();
    }

    static QString text(const QString& path)
    {
        return outputOf(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    }

    QTemporaryDir mOut;
};

TEST_F(DateReportPrint, PdfShowsNamesDatesAndTheChosenColumns)
{
    SetNOption(142, 1);
    SetNOption(143, 1);
    SetNOption(144, 1);
    SetNOption(145, 2);
    SetNOption(102, 1);
    frmBDayRpt* window = open();
    const QString all = text(printToPdf(window, u"all.pdf"_s));
    for (const QString& expected :
         {u"Anniversary and Birthday Report"_s, u"Ann Able"_s, u"Bob Baker"_s, u"Eve Dale"_s,
          u"March"_s, u"July"_s, u"December"_s, u"Birthday"_s, u"Anniversary"_s, u"1971"_s,
          u"55"_s /* Ann's age in 2026 */, u"Tuesday"_s /* 10 March 2026 */, u"Page 1 of 1"_s,
          u"Age/ Years"_s /* the last heading, whole on the page */})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString();
    EXPECT_FALSE(all.contains(u"3964"_s));
    EXPECT_FALSE(all.contains(u"2000"_s));
    // Eve before Ann in March, the month written once.
    EXPECT_LT(all.indexOf(u"Eve Dale"_s), all.indexOf(u"Ann Able"_s));
    EXPECT_EQ(all.count(u"March"_s), 1);

    SetNOption(142, 0);
    SetNOption(143, 0);
    SetNOption(144, 0);
    SetNOption(145, 0);
    window->RefreshReport();
    const QString plain = text(printToPdf(window, u"plain.pdf"_s));
    EXPECT_TRUE(plain.contains(u"Ann Able"_s));
    EXPECT_FALSE(plain.contains(u"1971"_s));
    EXPECT_FALSE(plain.contains(u"Tuesday"_s));
    EXPECT_FALSE(plain.contains(u"Anniversary"_s));
    EXPECT_FALSE(plain.contains(u"July"_s));
}

// Each heading prints whole in its bold face, at the report font's usual
// size and at its largest, and the columns after a widened heading move
// along rather than run into it.
TEST_F(DateReportPrint, HeadingsPrintWholeAndTheColumnsAfterThemMoveAlong)
{
    SetNOption(142, 1);
    SetNOption(143, 1);
    SetNOption(144, 1);
    SetNOption(145, 2);
    const QStringList headings{u"tMonth"_s, u"tDay"_s, u"tDayofWeek"_s, u"tType"_s,
                               u"tName"_s, u"tYear"_s, u"fAgeTitle"_s};
    for (const double size : {10.0, 18.0}) {
        SCOPED_TRACE(size);
        FontRecord font;
        font.setName(u"Arial"_s);
        font.setSize(size);
        SaveFont(7, font);
        frmBDayRpt* window = open();
        report::ReportDesign& design = *window->CRViewer1->ReportSource();
        const QVariantMap globals = design.globals();
        report::RenderContext context;
        context.design = &design;
        context.globals = &globals;
        int end = 0;
        for (const QString& name : headings) {
            const report::ReportObject& heading = design.object(name);
            const QString caption = heading.valueIn(context);
            EXPECT_FALSE(caption.isEmpty()) << name.toStdString();
            EXPECT_LE(report::textWidth(heading, caption), heading.Width()) << name.toStdString();
            // Month and day stand where the design puts them; the columns
            // from the day of the week on are placed one after the other.
            if (name != u"tMonth"_s && name != u"tDay"_s) {
                EXPECT_GE(heading.Left(), end) << name.toStdString();
            }
            end = heading.Left() + heading.Width();
        }
        const QString pdf = u"headings-%1.pdf"_s.arg(size);
        EXPECT_TRUE(text(printToPdf(window, pdf)).contains(u"Day of Week"_s));
        Forms::unload(window);
    }
}

// Whatever columns are shown, on Letter and A4 either way round and in the
// smallest and largest report font, every column and its heading stay on
// the page, each heading whole in its box and above the rule.
TEST_F(DateReportPrint, ColumnsAndHeadingsStayOnEveryPaper)
{
    struct Paper
    {
        int code;
        int orientation;
    };
    const Paper papers[] = {{1, 1}, {1, 2}, {9, 1}, {9, 2}};
    const auto reportFaults = [](frmBDayRpt* window) {
        QStringList faults = layoutFaults(window);
        faults.removeIf([](const QString& f) { return !f.contains(u": report BDayRpt"_s); });
        return faults.join(u'\n').toStdString();
    };
    for (const double size : {10.0, 72.0}) {
        FontRecord font;
        font.setName(u"Arial"_s);
        font.setSize(size);
        SaveFont(7, font);
        frmBDayRpt* window = open();
        report::ReportDesign& design = *window->Report();
        for (const Paper& paper : papers) {
            design.setPaperSize(paper.code);
            design.setPaperOrientation(paper.orientation);
            // Every choice of columns on the narrowest page, every column
            // on the others.
            const bool narrowest = paper.code == 9 && paper.orientation == 1;
            for (int choice = narrowest ? 0 : 23; choice < 24; ++choice) {
                SCOPED_TRACE(u"%1 pt, paper %2/%3, columns %4"_s.arg(size)
                                 .arg(paper.code)
                                 .arg(paper.orientation)
                                 .arg(choice)
                                 .toStdString());
                SetNOption(142, choice & 1);
                SetNOption(143, (choice >> 1) & 1);
                SetNOption(144, (choice >> 2) & 1);
                SetNOption(145, choice >> 3);
                window->RefreshReport();
                EXPECT_EQ(reportFaults(window), std::string());
            }
        }
        // Margins of three inches each leave no room for the headings on
        // Letter: they are cut, but nothing runs off the page.
        design.setPaperSize(1);
        design.setPaperOrientation(1);
        SetNOption(202, 3000);
        SetNOption(203, 3000);
        window->RefreshReport();
        const std::string cramped = reportFaults(window);
        EXPECT_EQ(cramped.find("runs past"), std::string::npos) << cramped;
        EXPECT_EQ(cramped.find("stops short"), std::string::npos) << cramped;
        SetNOption(202, 1000);
        SetNOption(203, 1000);
        Forms::unload(window);
    }
}

TEST_F(DateReportPrint, LongReportRunsOverSeveralPages)
{
    for (int roof = 100; roof < 260; ++roof) {
        addRoof(roof, {{u"FirstName"_s, dao::Value(u"Person%1"_s.arg(roof))},
                       {u"Birthdate"_s, date(1960 + roof % 40, 1 + roof % 12, 1 + roof % 28)}});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s, {roof});
    }
    SetNOption(102, 1);
    frmBDayRpt* window = open();
    const QString path = printToPdf(window, u"long.pdf"_s);
    const int count = pages(path);
    EXPECT_GT(count, 2);
    window->CRViewer1->renderer()->layoutAll();
    EXPECT_EQ(count, window->CRViewer1->renderer()->pageCount());
    EXPECT_TRUE(text(path).contains(u"Page %1 of %1"_s.arg(count)));
}

TEST_F(DateReportPrint, MarginsPlaceTheDrawing)
{
    SetNOption(200, 250);   // a quarter inch
    SetNOption(202, 2000);  // two inches
    frmBDayRpt* window = open();
    PrintChoice choice;
    choice.printerName = recorder->deviceName();
    scriptedPrompts().answerPrint(choice);
    window->PrintReport();
    ASSERT_EQ(recorder->documents.size(), 1);
    const auto& drawings = recorder->documents[0].pages.at(0).drawings;
    ASSERT_FALSE(drawings.isEmpty());
    double left = 1e9;
    double top = 1e9;
    for (const auto& d : drawings) {
        left = std::min(left, d.rect.left());
        top = std::min(top, d.rect.top());
    }
    EXPECT_NEAR(left, 2880, 1);
    EXPECT_NEAR(top, 360, 1);
}

TEST_F(DateReportPrint, UnwritablePdfIsReportedNotPrinted)
{
    frmBDayRpt* window = open();
    const QString path = mOut.filePath(u"no such folder/out.pdf"_s);
    PrintChoice choice;
    choice.printerName = pdf->deviceName();
    choice.outputFile = path;
    scriptedPrompts().answerPrint(choice);
    scriptedPrompts().answer(u"Copy"_s);
    window->PrintReport();
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);  // the print dialog, then the error
    EXPECT_TRUE(scriptedPrompts().asked[1].title.contains(u"PrintReport"_s));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace pendrel::test
