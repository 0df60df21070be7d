// Details sections that close up around what a row prints, fields that grow
// with lines wrapped to their column, subreports that see the row they stand
// in, and tables read from a second file.

#include "platform/dao/database.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "tests/support/printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <map>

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

// A text that shrinks to fit its box (a phone number) prints whole in a
// smaller size, or, too long for even the smallest, cut with "…" at its end;
// any other text is cut to its box as before.
TEST_F(ReportCloseUp, TextsThatShrinkToFitPrintSmallerOrVisiblyCut)
{
    const QString number = u"+1 (555) 010-2000 ext. 45"_s;
    auto d = design(true);
    Section& body = d->section(u"Section4"_s);
    const struct
    {
        const char* name;
        bool shrinks;
        double share;   // of the width the number takes at its own size
    } cases[] = {{"fPlain", false, 0.9}, {"fSmaller", true, 0.9}, {"fMarked", true, 0.4}};
    int top = 900;
    for (const auto& c : cases) {
        ReportObject& object = body.add(QString::fromLatin1(c.name), FieldObject);
        object.setTop(top);
        object.setHeight(300);
        object.setShrinksToFit(c.shrinks);
        object.setValue([number](const RenderContext&) { return number; });
        object.setWidth(c.share * textWidth(object, number));
        top += 300;
    }
    body.setHeight(top);
    ReportRenderer renderer(*d);
    renderer.layoutAll();
    const double size = body.ReportObjects().Item(1).Font().toQFont().pointSizeF();
    std::map<double, PageOp> byTop;   // the first row's are the first three
    for (const PageOp& op : renderer.pageOps(0))
        if (op.kind == PageOp::Text && op.text.startsWith(u"+1"_s))
            byTop.emplace(op.rect.top(), op);
    ASSERT_EQ(byTop.size(), 6u) << "three for each of the two rows";
    auto at = byTop.begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageOp& op = (at++)->second;
        const ReportObject& object = d->object(QString::fromLatin1(c.name));
        EXPECT_LE(op.rect.width(), object.WidthExact() + 0.01) << "within its box";
        const double drawn = renderer.fonts().at(std::size_t(op.font)).pointSizeF();
        if (!c.shrinks) {
            EXPECT_TRUE(number.startsWith(op.text) && op.text != number) << "cut unseen, as before";
            EXPECT_DOUBLE_EQ(drawn, size);
        } else if (c.share > 0.7) {
            EXPECT_EQ(op.text, number);
            EXPECT_LT(drawn, size);
        } else {
            ASSERT_TRUE(op.text.endsWith(u"…"_s)) << op.text.toStdString();
            EXPECT_TRUE(number.startsWith(op.text.chopped(1)));
            EXPECT_LT(drawn, size);
        }
    }
}

// A field that grows (notes) prints every word of a line wider than its
// box: wrapped within the box and the row's column, a word wider than the
// box broken between its characters, and what stands below it moved down.
TEST_F(ReportCloseUp, GrowingFieldsWrapLongLinesWithinTheirColumn)
{
    QStringList words;
    for (int i = 1; i <= 190; ++i)
        words.append(u"w%1"_s.arg(i, 3, 10, QChar(u'0')));
    const QString longWord = QString(u"xyz"_s).repeated(60);
    const QString note = words.mid(0, 26).join(u' ') + u"\r\n\n   "_s + words.mid(26, 80).join(u' ')
        + u" "_s + longWord + u"  "_s + words.mid(106).join(u' ');
    const struct
    {
        const char* what;
        int columns;
        double width;   // the note's box
    } cases[] = {
        {"a box narrower than the page", 1, 4000},
        {"a box wider than the page", 1, 20000},
        {"a box as wide as one of two columns", 2, 5000},
        {"a box wider than its column of three", 3, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = design(true);
        Section& body = d->section(u"Section4"_s);
        body.setColumns(c.columns);
        d->object(u"subEcho"_s).setSuppress(true);
        ReportObject& field = d->object(u"fNote"_s);
        field.setLeft(200);
        field.setWidth(c.width);
        field.setCanGrow(true);
        field.setValue([note](const RenderContext& r) {
            return r.field(u"RoofName"_s) == u"Baker" ? note : QString();
        });
        ReportRenderer renderer(*d);
        renderer.layoutAll();
        ASSERT_EQ(renderer.pageCount(), 1);
        const std::vector<PageOp> ops = renderer.pageOps(0);
        const double share = (12240 - d->LeftMargin() - d->RightMargin()) / double(c.columns);
        const double left = d->LeftMargin() + 200;
        QStringList printed;
        QList<double> tops;
        double lastBottom = 0;
        for (const PageOp& op : ops) {
            if (op.kind != PageOp::Text || op.text == u"Adams" || op.text == u"Baker"
                || op.text.startsWith(u"of "_s))
                continue;
            printed.append(op.text);
            EXPECT_DOUBLE_EQ(op.rect.left(), left) << op.text.toStdString();
            EXPECT_LE(op.rect.right(), left + c.width) << "within its box";
            EXPECT_LT(op.rect.right(), d->LeftMargin() + share) << "within its column";
            if (!tops.isEmpty()) {
                EXPECT_GT(op.rect.top(), tops.back()) << "each on a line below the one before";
            }
            tops.append(op.rect.top());
            lastBottom = std::max(lastBottom, op.rect.bottom());
        }
        ASSERT_GT(printed.size(), 4);
        // Every word in order, the long one whole across its lines.
        const QString joined = printed.join(u' ');
        EXPECT_EQ(QString(joined).remove(u' '), QString(note).remove(QRegularExpression(u"\\s"_s)));
        for (const QString& word : joined.split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(words.contains(word) || longWord.contains(word)) << word.toStdString();
        // The empty line keeps its place, and the next keeps its indent.
        const qsizetype indented = printed.indexOf(QRegularExpression(u"   w027 .*"_s));
        ASSERT_GT(indented, 1) << printed.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(tops[indented] - tops[indented - 1], 2 * (tops[1] - tops[0]));
        // Baker's closing line stands below the note's last line.
        double ruleTop = 0;
        for (const PageOp& op : ops)
            if (op.kind == PageOp::Line)
                ruleTop = std::max(ruleTop, op.rect.top());
        EXPECT_GE(ruleTop, lastBottom);
    }
}

} // namespace
