// Details sections that close up around what a row prints, subreports that
// see the row they stand in, and tables read from a second file.

#include "platform/dao/database.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

class ReportCloseUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        installPrinters({std::make_shared<PdfPrinter>()});
        main = dir.filePath(u"main.mdb"_s);
        dao::Database db = dao::Database::create(main);
        db.execute(u"create table Roof (RoofNumber integer primary key, RoofName text, Note text)"_s);
        db.execute(u"insert into Roof values (1, 'Adams', '')"_s);
        db.execute(u"insert into Roof values (2, 'Baker', 'has a note')"_s);
        db.execute(u"insert into Roof values (3, 'Cole', '')"_s);
        db.execute(u"create table Chosen (RoofNumber integer)"_s);   // never read: the other file's is
        chosen = dir.filePath(u"chosen.mdb"_s);
        dao::Database other = dao::Database::create(chosen);
        other.execute(u"create table Chosen (RoofNumber integer)"_s);
        other.execute(u"insert into Chosen values (1)"_s);
        other.execute(u"insert into Chosen values (2)"_s);
    }
    void TearDown() override { installPrinters({}); }

    // Name at 0, note at 300, a line at 600; rows of the chosen households.
    std::unique_ptr<ReportDesign> design(bool closeUp)
    {
        auto d = std::make_unique<ReportDesign>(u"CloseUp"_s);
        d->setPaperSize(1);
        d->setPaperOrientation(1);
        d->Database().Tables().add(std::make_unique<DatabaseTable>(u"Roof"_s));
        d->Database().Tables().add(std::make_unique<DatabaseTable>(u"Chosen"_s));
        d->Database().Tables().Item(1).setLocation(main);
        d->Database().Tables().Item(2).setLocation(chosen);
        d->setQuery(u"select RoofName, Note from Roof where RoofNumber in"
                    " (select RoofNumber from Chosen.Chosen) order by RoofNumber"_s);
        Section& body = d->addSection(u"Section4"_s, Details, 900);
        body.setCanShrink(closeUp);
        ReportObject& name = body.add(u"fName"_s, FieldObject);
        name.setWidth(4000);
        name.setHeight(300);
        name.setValue([](const RenderContext& c) { return c.field(u"RoofName"_s); });
        ReportObject& note = body.add(u"fNote"_s, FieldObject);
        note.setTop(300);
        note.setWidth(4000);
        note.setHeight(300);
        note.setValue([](const RenderContext& c) { return c.field(u"Note"_s); });
        // A subreport beside the note: it reads the row it stands in.
        auto sub = std::make_shared<ReportDesign>(u"subEcho"_s);
        Section& subBody = sub->addSection(u"subEcho_Section5"_s, Details, 300);
        ReportObject& echo = subBody.add(u"fEcho"_s, FieldObject);
        echo.setWidth(3000);
        echo.setHeight(300);
        echo.setValue([](const RenderContext& c) { return u"of "_s + c.field(u"RoofName"_s); });
        ReportObject& holder = body.add(u"subEcho"_s, SubreportObject);
        holder.setLeft(5000);
        holder.setWidth(3000);
        holder.setHeight(300);
        holder.setSubreport(sub);
        body.add(u"lnEnd"_s, LineObject).setTop(600);
        return d;
    }

    // The tops of the texts drawn, by text.
    static QMap<QString, double> topsOf(ReportRenderer& renderer)
    {
        renderer.layoutAll();
        QMap<QString, double> tops;
        for (const PageOp& op : renderer.pageOps(0))
            if (op.kind == PageOp::Text)
                tops.insert(op.text, op.rect.top());
        return tops;
    }

    QTemporaryDir dir;
    QString main;
    QString chosen;
};

TEST_F(ReportCloseUp, EmptyObjectsLeaveNoGapAndTheOtherFileChoosesTheRows)
{
    auto fixed = design(false);
    ReportRenderer fixedRenderer(*fixed);
    const QMap<QString, double> fixedTops = topsOf(fixedRenderer);
    auto closing = design(true);
    ReportRenderer closingRenderer(*closing);
    const QMap<QString, double> tops = topsOf(closingRenderer);

    EXPECT_FALSE(tops.contains(u"Cole"_s)) << "not in the other file's table";
    ASSERT_TRUE(tops.contains(u"Adams"_s) && tops.contains(u"Baker"_s));
    EXPECT_DOUBLE_EQ(fixedTops.value(u"Baker"_s) - fixedTops.value(u"Adams"_s), 900);
    // Adams has no note: its row is the name's line and the line object.
    EXPECT_LT(tops.value(u"Baker"_s) - tops.value(u"Adams"_s), 900);
    EXPECT_GT(tops.value(u"Baker"_s) - tops.value(u"Adams"_s), 300);
    EXPECT_DOUBLE_EQ(tops.value(u"has a note"_s) - tops.value(u"Baker"_s), 300);
    EXPECT_TRUE(tops.contains(u"of Adams"_s)) << "the subreport sees its row";
    EXPECT_TRUE(tops.contains(u"of Baker"_s));
}

TEST_F(ReportCloseUp, HiddenObjectsCloseUpToo)
{
    auto closing = design(true);
    closing->object(u"fNote"_s).setSuppress(true);
    closing->object(u"subEcho"_s).setSuppress(true);
    ReportRenderer renderer(*closing);
    const QMap<QString, double> tops = topsOf(renderer);
    EXPECT_FALSE(tops.contains(u"has a note"_s));
    const double step = tops.value(u"Baker"_s) - tops.value(u"Adams"_s);
    EXPECT_GE(step, 300);
    EXPECT_LT(step, 600);
}

} // namespace
