// The address reports as printed: households once each in sortName order
// with their individuals and address types, the footer and the letter index,
// written through "Print to PDF" and read back with pdftotext.

#include "reports/tests/addressreportfixture.h"

#include "data/schema/startingfiles.h"
#include "foundation/dates/dates.h"
#include "platform/printer/pdfprinter.h"
#include "platform/report/reportrenderer.h"
#include "tests/support/outcomes.h"
#include "tests/support/pdfscripts.h"
#include "tests/support/scriptedprompts.h"

#include <QRegularExpression>

#include <tuple>

namespace pendrel::test {
namespace {

using namespace Qt::StringLiterals;

// A household and an individual with notes of several lines (one blank)
// and custom fields after them, the only household selected.
void addNotedHousehold()
{
    MainDatabase.execute(
        u"insert into Roof (RoofNumber, sortName, LastName, RoofName, Notes, Custom1, Custom2) "
        u"values (5, 'Evans', 'Evans', 'Evans', ?, 'Gold member', 'Since 2019')"_s,
        {dao::Value(u"Line one\nLine two\n\nLine four"_s)});
    MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (5, 0)"_s);
    MainDatabase.execute(
        u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, Notes, Custom1) "
        u"values (5, 51, 'Anna', 'Evans', ?, 'Prefers e-mail')"_s,
        {dao::Value(u"Anna note 1\r\nAnna note 2"_s)});
    OptionsDatabase.execute(u"delete from RoofSelections"_s);
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (5)"_s);
    // The detail report's notes; the custom report's name, notes and custom
    // fields, the household's and the individual's.
    for (int option : {11, 13, 20, 21, 26, 83, 84, 88})
        SetNOption(option, 1);
}

// Every line of the notes prints, in order, and the custom fields after
// them.
void expectNotesWhole(const QString& printed, bool office)
{
    qsizetype at = -1;
    QStringList expected = {u"Line one"_s, u"Line two"_s, u"Line four"_s};
    if (office)
        expected.append(u"Gold member"_s);  // the Home edition prints no household custom field
    expected << u"Anna note 1"_s << u"Anna note 2"_s << u"Prefers e-mail"_s;
    for (const QString& line : expected) {
        const qsizetype found = printed.indexOf(line, at + 1);
        EXPECT_GT(found, at) << line.toStdString() << " in\n" << printed.toStdString();
        if (found > at)
            at = found;
    }
}

// A line of notes `length` characters long: words numbered from `number`
// on and led by `letter` ("q001 q002 ..."), the last one long enough to
// fill the line.
QString numberedWords(QChar letter, int& number, int length)
{
    QStringList words;
    qsizetype size = -1;
    while (size + 10 < length) {
        words.append(letter + u"%1"_s.arg(number++, 3, 10, QChar(u'0')));
        size += 5;
    }
    words.append(letter + u"%1"_s.arg(number++, int(length - size - 2), 10, QChar(u'0')));
    return words.join(u' ');
}

// Notes of a line of 130 characters and one of 1,000 whose middle word is
// wider than any column, led by `letter`, with the other two letters of
// "qxz" in the long word.
QString longNotes(QChar letter)
{
    int number = 1;
    const QString first = numberedWords(letter, number, 130);
    const QString before = numberedWords(letter, number, 419);
    const QString longWord = (letter + QString(u"qxz"_s).remove(letter)).repeated(60).left(160);
    const QString after = numberedWords(letter, number, 419);
    return first + u"\r\n"_s + before + u" "_s + longWord + u" "_s + after;
}

// Reports of either edition printed upright through "Print to PDF" and
// read back.
template <bool Office>
class PdfReportTest : public PdfReport<AddressReportTest<Office>>
{
protected:
    void SetUp() override
    {
        PdfReport<AddressReportTest<Office>>::SetUp();
        printer().setOrientation(1);
    }

    // The household and its one individual with long notes, the only
    // household selected, on the detail and custom reports in one to three
    // columns: every word of both notes prints once, in order, inside its
    // column, and a word wider than the column prints whole over lines.
    void expectLongNotesInTheirColumns()
    {
        const QString household = longNotes(u'q');
        const QString individual = longNotes(u'z');
        this->addRoof(9, {{u"sortName"_s, dao::Value(u"Quill"_s)}, {u"RoofName"_s, dao::Value(u"Quill"_s)},
                          {u"Notes"_s, dao::Value(household)}});
        this->addPerson(9, 91, {{u"FirstName"_s, dao::Value(u"Ida"_s)},
                                {u"LastName"_s, dao::Value(u"Quill"_s)},
                                {u"Notes"_s, dao::Value(individual)}});
        OptionsDatabase.execute(u"delete from RoofSelections"_s);
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (9)"_s);
        for (int option : {11, 13, 20, 26})   // the notes of both reports, the custom's name
            SetNOption(option, 1);
        const QStringList expected =
            (household + u" "_s + individual).split(QRegularExpression(u"\\s+"_s));
        static const QRegularExpression noteWord(u"^[qxz][qxz0-9]*$"_s);
        for (const auto& [kind, columnOption] : {std::pair{u"D"_s, 62}, {u"C"_s, 63}})
            for (int columns = 1; columns <= 3; ++columns) {
                SCOPED_TRACE(kind.toStdString() + " in " + std::to_string(columns));
                SetNOption(columnOption, columns);
                const QString path = this->printToPdf(kind);
                const double left = this->Report->LeftMargin() / 20.0;
                const double share = report::printableWidth(*this->Report) / 20.0 / columns;
                struct Placed
                {
                    int page;
                    int column;
                    double top;
                    double left;
                    QString text;
                };
                std::vector<Placed> words;
                for (const PdfWord& word : pdfWords(path)) {
                    if (!noteWord.match(word.text).hasMatch())
                        continue;
                    const int column = int((word.box.left() - left) / share);
                    EXPECT_TRUE(column >= 0 && column < columns) << word.text.toStdString();
                    EXPECT_LE(word.box.right(), left + (column + 1) * share + 0.5)
                        << word.text.toStdString() << " within its column";
                    words.push_back({word.page, column, std::round(word.box.top() * 2) / 2,
                                     word.box.left(), word.text});
                }
                // As they read: page by page, column after column, line by line.
                std::sort(words.begin(), words.end(), [](const Placed& a, const Placed& b) {
                    return std::tie(a.page, a.column, a.top, a.left)
                        < std::tie(b.page, b.column, b.top, b.left);
                });
                std::size_t at = 0;
                for (const QString& word : expected) {
                    const std::size_t from = at;
                    QString printed;
                    while (printed.size() < word.size() && at < words.size())
                        printed += words[at++].text;
                    ASSERT_EQ(printed, word);
                    if (word.size() < 20) {
                        EXPECT_EQ(at - from, 1u) << word.toStdString() << " whole on one line";
                    }
                }
                EXPECT_EQ(at, words.size()) << "each word once";
            }
    }
};

class ReportPdf : public PdfReportTest<true>
{
protected:
    void SetUp() override
    {
        PdfReportTest<true>::SetUp();
        addType(1, u"Friends"_s);
        addType(2, u"Work"_s);
        addRoof(1, {{u"sortName"_s, text("Baker")}, {u"LastName"_s, text("Baker")},
                    {u"FirstName"_s, text("Ann")}, {u"Address1"_s, text("12 Elm Street")},
                    {u"City"_s, text("Springfield")}, {u"State"_s, text("IL")},
                    {u"Zip"_s, text("62704")}, {u"Phone"_s, text("555-0101")}},
                {1, 2});
        addPerson(1, 11, {{u"FirstName"_s, text("Zoe")}, {u"LastName"_s, text("Baker")},
                          {u"Cell"_s, text("555-0199")}});
        addPerson(1, 12, {{u"FirstName"_s, text("Adam")}, {u"LastName"_s, text("Baker")}});
        addRoof(2, {{u"sortName"_s, text("Adams")}, {u"LastName"_s, text("Adams")},
                    {u"FirstName"_s, text("Carl")}, {u"Address1"_s, text("9 Oak Road")}},
                {1});
        addRoof(3, {{u"sortName"_s, text("Cole")}, {u"RoofName"_s, text("Cole Family")}}, {0});
        selectAll();
        setFixedNow(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    }

    static void selectAll()
    {
        OptionsDatabase.execute(u"delete from RoofSelections"_s);
        dao::Recordset roofs = MainDatabase.openRecordset(u"select RoofNumber from Roof"_s,
                                                          dao::RecordsetType::Snapshot);
        for (; !roofs.eof(); roofs.moveNext())
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s,
                                    {roofs.field(u"RoofNumber"_s)});
    }

    QString textOf(const QString& path)
    {
        return outputOf(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    }

    int pagesOf(const QString& path)
    {
        const QString info = outputOf(u"pdfinfo"_s, {path});
        return QRegularExpression(u"Pages:\\s*(\\d+)"_s).match(info).captured(1).toInt();
    }

    // Only 120 households selected, in three letters of more than a page
    // each; their sort name is also the name printed.
    static void selectManyHouseholds()
    {
        for (int i = 0; i < 120; ++i) {
            const QString name = u"%1Smith%2"_s.arg(QChar(u'D' + i / 40)).arg(i, 3, 10, QChar(u'0'));
            addRoof(100 + i, {{u"sortName"_s, dao::Value(name)}, {u"RoofName"_s, dao::Value(name)},
                              {u"Address1"_s, text("1 Main Street")}, {u"City"_s, text("Springfield")}});
        }
        selectAll();
        OptionsDatabase.execute(u"delete from RoofSelections where RoofNumber < 100"_s);
    }
};

TEST_F(ReportPdf, DetailReportListsHouseholdsIndividualsAndTypes)
{
    SetNOption(100, 1);
    SetNOption(102, 1);
    const QString text = textOf(printToPdf(u"D"_s));
    EXPECT_TRUE(text.contains(u"Detail Report"_s));
    const qsizetype adams = text.indexOf(u"Carl Adams"_s);
    const qsizetype baker = text.indexOf(u"Ann Baker"_s);
    const qsizetype cole = text.indexOf(u"Cole Family"_s);
    ASSERT_GE(adams, 0) << text.toStdString();
    ASSERT_GE(baker, 0) << text.toStdString();
    EXPECT_LT(adams, baker) << "sortName order";
    EXPECT_LT(baker, cole);
    EXPECT_EQ(text.count(u"Ann Baker"_s), 1) << "each household once";
    EXPECT_LT(text.indexOf(u"Adam Baker"_s), text.indexOf(u"Zoe Baker"_s)) << "individuals by name";
    EXPECT_TRUE(text.contains(u"Friends, Work"_s));
    EXPECT_TRUE(text.contains(u"12 Elm Street"_s));
    EXPECT_TRUE(text.contains(u"Springfield, IL 62704"_s));
    EXPECT_TRUE(text.contains(u"Page 1 of 1"_s));
    EXPECT_TRUE(text.contains(u"3/9/2026"_s));
}

TEST_F(ReportPdf, HouseholdsOfOneSortNameComeByTheirNumber)
{
    // One sort name in three letter cases, the household names in the
    // opposite order to the numbers: the number decides.
    addRoof(9, {{u"sortName"_s, text("LEE")}, {u"RoofName"_s, text("Lee Alpha")}});
    addRoof(7, {{u"sortName"_s, text("lee")}, {u"RoofName"_s, text("Lee Gamma")}});
    addRoof(8, {{u"sortName"_s, text("Lee")}, {u"RoofName"_s, text("Lee Beta")}});
    addRoof(5, {{u"sortName"_s, text("Kim")}, {u"RoofName"_s, text("Kim Delta")}});
    selectAll();
    const QString text = textOf(printToPdf(u"A"_s));
    qsizetype last = -1;
    for (const QString& name :
         {u"Carl Adams"_s, u"Ann Baker"_s, u"Cole Family"_s, u"Kim Delta"_s, u"Lee Gamma"_s,
          u"Lee Beta"_s, u"Lee Alpha"_s}) {
        const qsizetype at = text.indexOf(name);
        EXPECT_GT(at, last) << name.toStdString() << "\n" << text.toStdString();
        last = at;
    }
}

TEST_F(ReportPdf, OnlyTheSelectedHouseholdsPrint)
{
    OptionsDatabase.execute(u"delete from RoofSelections where RoofNumber = 1"_s);
    const QString text = textOf(printToPdf(u"A"_s));
    EXPECT_TRUE(text.contains(u"Carl Adams"_s));
    EXPECT_FALSE(text.contains(u"Ann Baker"_s));
}

TEST_F(ReportPdf, ManyHouseholdsRunOverPagesWithTheirNamesAndLetter)
{
    for (int i = 0; i < 120; ++i) {
        const QString name = u"%1Smith%2"_s.arg(QChar(u'D' + i / 40)).arg(i, 3, 10, QChar(u'0'));
        addRoof(100 + i, {{u"sortName"_s, dao::Value(name)}, {u"RoofName"_s, dao::Value(name)},
                          {u"Address1"_s, text("1 Main Street")}});
    }
    selectAll();
    for (int option : {100, 101, 102, 103})
        SetNOption(option, 1);
    SetNOption(103, 0);
    SetNOption(60, 2);
    const QString path = printToPdf(u"A"_s);
    const int pages = pagesOf(path);
    EXPECT_GT(pages, 1);
    const QString text = textOf(path);
    EXPECT_TRUE(text.contains(u"Page 1 of %1"_s.arg(pages)));
    EXPECT_TRUE(text.contains(u"Page %1 of %1"_s.arg(pages)));
    EXPECT_TRUE(text.contains(u"Adams - "_s)) << "the first page's first and last names";

    // With the letter break each initial begins a page: Adams stands alone
    // on the first.
    SetNOption(103, 1);
    const QString broken = printToPdf(u"A"_s);
    EXPECT_GT(pagesOf(broken), pages);
    EXPECT_FALSE(textOf(broken).contains(u"Adams - "_s));
}

// Checks a printed report of selectManyHouseholds, page by page: the footer
// names the first and last household printed on the page, the header its
// first household's initial, and each page goes on with the household after
// the previous page's last. The households print in sortName order, so a
// page's first and last are its least and greatest names.
void expectPagesNameTheirHouseholds(const QString& text, bool letters)
{
    static const QRegularExpression names(u"[D-F]Smith\\d{3}"_s);
    QStringList pages = text.split(u'\f');
    while (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 2);
    QString previous;
    int printed = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(u"page %1"_s.arg(p + 1).toStdString());
        QStringList body;
        QString footer;
        const QStringList lines = pages[p].split(u'\n');
        for (const QString& line : lines) {
            QStringList found;
            for (const auto& match : names.globalMatch(line))
                found.append(match.captured());
            if (line.contains(u"Page %1 of "_s.arg(p + 1)))
                footer = found.join(u" - "_s);
            else
                body += found;
        }
        ASSERT_FALSE(body.isEmpty()) << pages[p].toStdString();
        body.sort();
        const QString first = body.front();
        const QString last = body.back();
        EXPECT_EQ(footer, first == last ? first : first + u" - "_s + last) << pages[p].toStdString();
        if (!previous.isEmpty()) {
            const int next = previous.right(3).toInt() + 1;
            EXPECT_EQ(first.right(3).toInt(), next) << "the page goes on after " << previous.toStdString();
        }
        if (letters) {
            // The letter ends the header's line, after the title.
            const QString header = pages[p].trimmed().section(u'\n', 0, 0).section(u' ', -1);
            EXPECT_EQ(header, first.left(1)) << pages[p].toStdString();
        }
        previous = last;
        printed += int(body.size());
    }
    EXPECT_EQ(printed, 120) << "each household once";
}

TEST_F(ReportPdf, EachPageNamesTheHouseholdsPrintedOnIt)
{
    // A page ends with a household that did not fit below its last one: the
    // footer names the last one printed, and the next page begins with the
    // one that did not fit.
    selectManyHouseholds();
    for (int option : {100, 101, 102})
        SetNOption(option, 1);
    SetNOption(103, 0);
    for (int columns = 1; columns <= 3; ++columns) {
        SCOPED_TRACE(columns);
        SetNOption(60, columns);
        expectPagesNameTheirHouseholds(textOf(printToPdf(u"A"_s)), false);
    }
}

// In two and three columns the rule under each household ends before the
// next column's text begins.
TEST_F(ReportPdf, ColumnRulesEndBeforeTheNextColumn)
{
    selectManyHouseholds();
    for (int columns = 2; columns <= 3; ++columns) {
        SCOPED_TRACE(columns);
        SetNOption(60, columns);
        build(u"A"_s);
        report::ReportRenderer renderer(*Report);
        renderer.layoutPages(1);
        const std::vector<report::PageOp> ops = renderer.pageOps(0);
        const double share = report::printableWidth(*Report) / columns;
        // The body's rules, not the header's across the page.
        const double bodyTop = Report->TopMargin() + Report->section(u"Section2"_s).Height();
        for (int column = 1; column < columns; ++column) {
            const double next = Report->LeftMargin() + column * share;
            double nextText = 1e9;
            double ruleEnd = -1;
            for (const report::PageOp& op : ops) {
                if (op.kind == report::PageOp::Text && op.rect.left() >= next - 1)
                    nextText = std::min(nextText, op.rect.left());
                if (op.kind == report::PageOp::Line && op.rect.top() > bodyTop
                    && op.rect.left() < next - 1 && op.rect.left() >= next - share - 1)
                    ruleEnd = std::max(ruleEnd, op.rect.right() + op.thickness / 2.0);
            }
            ASSERT_GT(ruleEnd, 0) << "column " << column << " has its rules";
            ASSERT_LT(nextText, 1e9) << "column " << column + 1 << " has text";
            EXPECT_LT(ruleEnd, nextText - 90) << "column " << column;
        }
    }
}

TEST_F(ReportPdf, PageNamesAndLetterDoNotNeedTheAddressShown)
{
    selectManyHouseholds();
    for (int option : {100, 101, 102, 103})
        SetNOption(option, 1);
    SetNOption(60, 1);
    build(u"A"_s);
    Report->object(u"fldCompanyJobTitleAddressCountry"_s).setSuppress(true);
    const QString path = mFolder.filePath(u"hidden.pdf"_s);
    pdf->setOutputFile(path);
    Report->SelectPrinter(QString(), pdf->deviceName(), QString());
    Report->PrintOut(false);
    const QString text = textOf(path);
    EXPECT_FALSE(text.contains(u"Main Street"_s));
    expectPagesNameTheirHouseholds(text, true);
}

// The text of one sheet (1-based) of a PDF, or of the left or right half of
// a landscape letter sheet.
QString sheetText(const QString& path, int sheet, int half = 0)
{
    const QString page = QString::number(sheet);
    QStringList arguments = {u"-layout"_s, u"-f"_s, page, u"-l"_s, page};
    if (half > 0)
        arguments << u"-x"_s << (half == 1 ? u"0"_s : u"396"_s) << u"-y"_s << u"0"_s << u"-W"_s
                  << u"396"_s << u"-H"_s << u"612"_s;
    return outputOf(u"pdftotext"_s, arguments << path << u"-"_s);
}

// The first printed line of a page: its header.
QString firstLine(const QString& text)
{
    for (const QString& line : text.split(u'\n'))
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    return QString();
}

TEST_F(ReportPdf, PlannerSpreadPrintsTwoPlannerPagesOnALandscapeLetterSheet)
{
    for (int roof = 10; roof < 40; ++roof)
        addRoof(roof, {{u"sortName"_s, dao::Value(u"Zed%1"_s.arg(roof))},
                       {u"LastName"_s, dao::Value(u"Zed%1"_s.arg(roof))},
                       {u"Address1"_s, text("1 Long Lane")}, {u"City"_s, text("Far")}},
                {0});
    selectAll();
    SetNOption(55, 1);
    SetNOption(100, 1);
    SetNOption(103, 1);  // the index letters, and each letter on a page of its own
    const QString path = printToPdf(u"D"_s);
    EXPECT_TRUE(outputOf(u"pdfinfo"_s, {path}).contains(u"792 x 612 pts"_s));
    const QString date = QLocale().toString(QDate(2026, 3, 9), shortDateFormat(QLocale()));

    // Sheet 1: A on the left page, B on the right; sheet 2: C, then Z.
    struct Half
    {
        int sheet;
        int half;
        QString letter;
        QString name;
    };
    for (const Half& h : {Half{1, 1, u"A"_s, u"Carl Adams"_s}, Half{1, 2, u"B"_s, u"Ann Baker"_s},
                          Half{2, 1, u"C"_s, u"Cole Family"_s}, Half{2, 2, u"Z"_s, u"Zed10"_s}}) {
        SCOPED_TRACE(h.name.toStdString());
        const QString page = sheetText(path, h.sheet, h.half);
        EXPECT_EQ(firstLine(page), h.letter) << page.toStdString();
        EXPECT_TRUE(page.contains(h.name));
        EXPECT_EQ(page.count(date), 1) << "the page's own date footer";
        for (const QString& other : {u"Adams"_s, u"Baker"_s, u"Cole"_s, u"Zed"_s})
            if (!h.name.contains(other)) {
                EXPECT_FALSE(page.contains(other)) << other.toStdString();
            }
    }
    EXPECT_TRUE(sheetText(path, 1, 2).contains(u"12 Elm Street"_s));

    // The Z households run on from page to page, each once.
    const int sheets = pagesOf(path);
    ASSERT_GE(sheets, 3);
    QString zeds;
    for (int sheet = 2; sheet <= sheets; ++sheet)
        for (int half : {1, 2})
            if (sheet > 2 || half == 2)
                zeds += sheetText(path, sheet, half);
    qsizetype at = -1;
    for (int roof = 10; roof < 40; ++roof) {
        const QString name = u"Zed%1"_s.arg(roof);
        EXPECT_EQ(zeds.count(name), 1) << name.toStdString();
        EXPECT_GT(zeds.indexOf(name), at) << name.toStdString();
        at = zeds.indexOf(name);
    }
}

TEST_F(ReportPdf, PortablePagePrintsOnPaperOfItsOwnSize)
{
    SetNOption(10, 1);
    SetNOption(100, 1);
    SetNOption(103, 1);
    SetNOption(9, 0);  // the phone report without addresses still has its index
    const QString date = QLocale().toString(QDate(2026, 3, 9), shortDateFormat(QLocale()));
    for (const QString& kind : {u"A"_s, u"P"_s}) {
        SCOPED_TRACE(kind.toStdString());
        SetNOption(kind == u"A" ? 52 : 54, 2);
        const QString path = printToPdf(kind);
        EXPECT_TRUE(outputOf(u"pdfinfo"_s, {path}).contains(u"270 x 486 pts"_s));
        ASSERT_EQ(pagesOf(path), 3) << "one page a letter";
        const QStringList letters = {u"A"_s, u"B"_s, u"C"_s};
        const QStringList names = {u"Adams"_s, u"Baker"_s, u"Cole"_s};
        for (int page = 1; page <= 3; ++page) {
            const QString printed = sheetText(path, page);
            EXPECT_EQ(firstLine(printed), letters[page - 1]) << printed.toStdString();
            EXPECT_TRUE(printed.contains(names[page - 1]));
            EXPECT_EQ(printed.count(date), 1);
        }
        const QString baker = sheetText(path, 2);
        EXPECT_EQ(baker.contains(u"Springfield"_s), kind == u"A");
        EXPECT_TRUE(baker.contains(u"H: 555-0101"_s)) << baker.toStdString();
    }
}

TEST_F(ReportPdf, NotesPrintEveryLineBeforeTheCustomFields)
{
    addNotedHousehold();
    for (const QString& kind : {u"D"_s, u"C"_s}) {
        SCOPED_TRACE(kind.toStdString());
        expectNotesWhole(textOf(printToPdf(kind)), true);
    }
}

TEST_F(ReportPdf, LongNotesLinesWrapWithinTheirColumn)
{
    expectLongNotesInTheirColumns();
}

// Notes longer than a page go on at the top of the next column or page,
// every line once and in order, and nothing prints below the body.
TEST_F(ReportPdf, NotesLongerThanAPageGoOnOnTheNextPage)
{
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines.append(u"Note line %1 end"_s.arg(i));
    addRoof(6, {{u"sortName"_s, text("Baker")}, {u"LastName"_s, text("Fenn")},
                {u"Notes"_s, dao::Value(lines.join(u'\n'))}});
    selectAll();
    SetNOption(11, 1);
    SetNOption(102, 1);   // the page numbers
    for (int columns : {1, 2}) {
        SCOPED_TRACE(columns);
        SetNOption(62, columns);
        const QString path = printToPdf(u"D"_s);
        // In the order drawn, column after column.
        const QString printed = outputOf(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s});
        qsizetype at = -1;
        for (const QString& line : lines) {
            EXPECT_EQ(printed.count(line), 1) << line.toStdString();
            const qsizetype found = printed.indexOf(line);
            EXPECT_GT(found, at) << line.toStdString();
            at = std::max(at, found);
        }
        EXPECT_LT(printed.indexOf(u"Ann Baker"_s), printed.indexOf(lines.first()));
        EXPECT_GT(printed.indexOf(u"Cole Family"_s), at) << "the next household after the notes";
        // Each page's footer stands below everything of its body.
        const int pages = pagesOf(path);
        ASSERT_GE(pages, 2);
        for (int page = 1; page <= pages; ++page) {
            const QString text = sheetText(path, page).trimmed();
            EXPECT_TRUE(text.endsWith(u"Page %1 of %2"_s.arg(page).arg(pages))) << text.toStdString();
        }
    }
}

// A phone number prints whole, in a smaller size where its column is too
// narrow, or cut with a mark: never cut unseen, which would read as another
// number. The planner pages have the narrowest columns; the numbers are as
// long as the fields take.
TEST_F(ReportPdf, PhoneNumbersPrintWholeOrVisiblyCut)
{
    const std::pair<QString, QString> numbers[] = {
        {u"Phone"_s, u"+1 (555) 010-2000 ext. 45"_s},
        {u"Cell"_s, u"+44 (0)20 7946 0958 x 123"_s},
        {u"Fax"_s, u"(555) 010-2000 ext. 45678"_s},
        {u"Pager"_s, u"+49 (0)30 1234567-890 #12"_s},
    };
    const QString letters = u"HCFP"_s;
    Columns columns{{u"sortName"_s, text("Dunn")}, {u"LastName"_s, text("Dunn")}};
    for (const auto& [column, number] : numbers)
        columns.append({column, dao::Value(number)});
    addRoof(4, columns);
    OptionsDatabase.execute(u"delete from RoofSelections"_s);
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (4)"_s);
    for (int size : {0, 1, 2}) {   // option 54: standard, planner, portable
        SCOPED_TRACE(size);
        SetNOption(54, size);
        const QString printed = textOf(printToPdf(u"P"_s));
        for (qsizetype i = 0; i < letters.size(); ++i) {
            const QString whole = letters.at(i) + u": "_s + numbers[i].second;
            const QString shown = QRegularExpression(QRegularExpression::escape(whole.left(6))
                                                     + u"[^\\n]*"_s)
                                      .match(printed)
                                      .captured()
                                      .trimmed();
            if (size == 1) {
                EXPECT_EQ(shown, whole) << "the planner page prints it whole\n"
                                        << printed.toStdString();
            } else if (shown != whole) {
                EXPECT_TRUE(shown.endsWith(u"…"_s) && whole.startsWith(shown.chopped(1)))
                    << shown.toStdString() << "\n" << printed.toStdString();
            }
        }
    }
}

// The Home edition names a household by the text the user typed; its name
// fields are what a conversion once split from it and may be stale.
class HomeReportPdf : public PdfReportTest<false>
{
protected:
    void SetUp() override
    {
        PdfReportTest<false>::SetUp();
        schema::addSampleHousehold(MainDatabase);
        addRoof(2, {{u"sortName"_s, text("Jones")}, {u"RoofName"_s, text("Mary Jones")},
                    {u"FirstName"_s, text("John")}, {u"LastName"_s, text("Smithers")}});
        OptionsDatabase.execute(u"delete from RoofSelections"_s);
        for (int roof : {1, 2})
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s, {roof});
        SetNOption(13, 1);   // the custom report shows the name
    }

    QString printedText(const QString& kind)
    {
        return outputOf(u"pdftotext"_s, {u"-layout"_s, printToPdf(kind), u"-"_s});
    }
};

TEST_F(HomeReportPdf, HouseholdsPrintUnderTheNameTheUserGaveThem)
{
    for (const QString& kind : {u"A"_s, u"P"_s, u"C"_s}) {
        SCOPED_TRACE(kind.toStdString());
        const QString text = printedText(kind);
        EXPECT_TRUE(text.contains(u"The Smith Family"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"Mary Jones"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"Smithers"_s)) << text.toStdString();
    }
}

TEST_F(HomeReportPdf, NotesPrintEveryLineBeforeTheCustomFields)
{
    addNotedHousehold();
    for (const QString& kind : {u"D"_s, u"C"_s}) {
        SCOPED_TRACE(kind.toStdString());
        expectNotesWhole(printedText(kind), false);
    }
}

TEST_F(HomeReportPdf, LongNotesLinesWrapWithinTheirColumn)
{
    expectLongNotesInTheirColumns();
}

} // namespace
} // namespace pendrel::test
