/*
 * Turns the ticked boxes of a Find window and the search text into an SQL condition. Fixed tables
 * map each box to its columns, searchTerms flattens them into column and pattern pairs, and
 * searchCondition folds those pairs into findlike tests, which searchStatement puts behind a
 * select. Column names go into the SQL text itself, while the patterns travel as parameters.
 */
#include "addressbook/find/findterms.h"

#include "addressbook/find/findpattern.h"

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

QList<FindBox> homeBoxes()
{
    // The Name box must stay first and keep a column at both levels, because searchTerms treats
    // index 0 as Name and calls first() on its columns.
    return {
        {u"chkName"_s, u"Name"_s, {u"RoofName"_s}, {u"FirstName"_s, u"LastName"_s}},
        {u"chkAddress"_s, u"Address"_s, {u"Address1"_s, u"Address2"_s}, {}},
        {u"chkCity"_s, u"City"_s, {u"City"_s}, {}},
        {u"chkState"_s, u"State/Prov"_s, {u"State"_s}, {}},
        {u"chkZip"_s, u"Zip/Postal"_s, {u"Zip"_s}, {}},
        {u"chkCountry"_s, u"Country"_s, {u"Country"_s}, {}},
        // Work searches individuals only, before their other columns.
        {u"chkWork"_s, u"Work"_s, {}, {u"Work"_s}},
        {u"chkPhone"_s, u"Phone"_s, {u"Phone"_s}, {u"WorkPhone"_s}},
        {u"chkCell"_s, u"Cell"_s, {u"Cell"_s}, {}},
        {u"chkFax"_s, u"Fax"_s, {u"Fax"_s}, {}},
        {u"chkEmail"_s, u"Email"_s, {u"Email"_s}, {u"Email"_s}},
        {u"chkNotes"_s, u"Notes"_s, {u"Notes"_s}, {u"Notes"_s}},
    };
}

QList<FindBox> officeBoxes()
{
    QList<FindBox> boxes{
        {u"chkName"_s, u"Name"_s,
         {u"RoofName"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s},
         {u"FirstName"_s, u"LastName"_s}},
        {u"chkAddress"_s, u"Address"_s, {u"Address1"_s, u"Address2"_s}, {}},
        {u"chkCity"_s, u"City"_s, {u"City"_s}, {}},
        {u"chkState"_s, u"State/Prov"_s, {u"State"_s}, {}},
        {u"chkZip"_s, u"Zip/Postal"_s, {u"Zip"_s}, {}},
        {u"chkCountry"_s, u"Country"_s, {u"Country"_s}, {}},
        {u"chkPhone"_s, u"Home"_s, {u"Phone"_s}, {u"Phone"_s}},
        {u"chkWork"_s, u"Work"_s, {u"Office"_s}, {u"Office"_s, u"WorkPhone"_s}},
        {u"chkCell"_s, u"Cell"_s, {u"Cell"_s}, {u"Cell"_s}},
        {u"chkFax"_s, u"Fax"_s, {u"Fax"_s}, {u"Fax"_s}},
        {u"chkEmail"_s, u"Email"_s, {u"Email"_s, u"Email2"_s}, {u"Email"_s, u"Email2"_s}},
        {u"chkNotes"_s, u"Notes"_s, {u"Notes"_s}, {u"Notes"_s}},
        {u"chkJobTitle"_s, u"JobTitle"_s, {u"JobTitle"_s}, {u"JobTitle"_s}},
        {u"chkCompany"_s, u"Company"_s, {u"Company"_s}, {}},
        {u"chkPager"_s, u"Pager"_s, {u"Pager"_s}, {u"Pager"_s}},
        {u"chkOtherPhone"_s, u"Other Phone"_s, {u"OtherPhone"_s}, {u"OtherPhone"_s}},
        {u"chkWebsite"_s, u"Website"_s, {u"Website"_s}, {u"Website"_s}},
    };
    for (int i = 1; i <= 5; ++i) {
        // One name serves both levels: i = 1 gives box chkCustom1, caption "Custom 1" and column
        // Custom1.
        const QString column = u"Custom%1"_s.arg(i);
        boxes.append({u"chkCustom%1"_s.arg(i), u"Custom %1"_s.arg(i), {column}, {column}});
    }
    return boxes;
}

} // namespace

const QList<FindBox>& findBoxes(FindEdition edition)
{
    static const QList<FindBox> home = homeBoxes();
    static const QList<FindBox> office = officeBoxes();
    return edition == FindEdition::Office ? office : home;
}

QList<SearchTerm> searchTerms(FindEdition edition, FindLevel level, const QSet<QString>& ticked,
                              QStringView text)
{
    const QString pattern = FindPattern::containing(text);
    QList<SearchTerm> terms;
    const QList<FindBox>& boxes = findBoxes(edition);
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const FindBox& box = boxes[i];
        const QStringList& columns =
            level == FindLevel::Households ? box.householdColumns : box.individualColumns;
        // With only chkCity ticked in the Home edition, a household search gives RoofName with the
        // placeholder pattern, then City with the user's pattern.
        if (i == 0 && !ticked.contains(box.name)) {
            // Without Name the first term keeps its column but finds only
            // the placeholder.
            terms.append({columns.first(), FindPattern::containing(kPlaceholderText)});
            continue;
        }
        if (!ticked.contains(box.name))
            continue;
        for (const QString& column : columns)
            terms.append({column, pattern});
    }
    return terms;
}

SearchStatement searchCondition(const QList<SearchTerm>& terms)
{
    // Neighbouring terms with one pattern share one test of their columns.
    SearchStatement statement;
    QStringList tests;
    for (qsizetype i = 0; i < terms.size();) {
        QStringList columns;
        // The inner loop always takes at least this term, so the outer loop advances. Each test
        // adds one parameter, which keeps the parameters in step with the question marks. Name and
        // Address ticked for Home households give findlike(?, [RoofName], [Address1], [Address2])
        // with one parameter; City alone gives findlike(?, [RoofName]) or findlike(?, [City]) with
        // two.
        const QString& pattern = terms[i].pattern;
        for (; i < terms.size() && terms[i].pattern == pattern; ++i)
            columns.append(u"[%1]"_s.arg(terms[i].column));
        // SQLite has no built-in findlike: the connection running the statement must have it
        // registered, for a varying number of columns.
        tests.append(u"findlike(?, %1)"_s.arg(columns.join(u", "_s)));
        statement.params.append(dao::Value(pattern));
    }
    // Without terms the condition is the constant 0, which is valid SQL and matches no row. The
    // tests are joined without outer parentheses, so a caller adding an "and" must wrap them
    // first.
    statement.sql = tests.isEmpty() ? u"0"_s : tests.join(u" or "_s);
    return statement;
}

SearchStatement searchStatement(FindLevel level, const QList<SearchTerm>& terms)
{
    SearchStatement statement = searchCondition(terms);
    statement.sql = (level == FindLevel::Households ? u"select * from Roof where "_s
                                                    : u"select * from Person where "_s)
                    + statement.sql;
    return statement;
}

} // namespace pendrel
