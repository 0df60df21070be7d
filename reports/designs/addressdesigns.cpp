/*
 * Defines the layouts of the address book reports: standard designs for two papers, two
 * orientations and one to three columns, and two planner designs. The build functions set up
 * queries, parameters and sections, and both share buildBody for the household rows. Values are
 * computed while rendering by lambdas that read the row's columns and look up switches through
 * setting, which takes the globals formula first and a parameter second. A row observer notes the
 * sort names placed on each page, and headers and footers read those notes back. The register
 * functions must run before the registry can supply these designs by name.
 */
#include "reports/designs/addressdesigns.h"

#include "foundation/dates/dates.h"
#include "platform/dao/value.h"
#include "platform/report/rendercontext.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

using report::RenderContext;
using report::ReportDesign;
using report::ReportObject;
using report::Section;

constexpr int kLine = 280;          // a body line at the design's font, twips
constexpr int kHeaderHeight = 620;
constexpr int kFooterHeight = 300;
constexpr int kRowGap = 120;        // space below each household

// The columns of one individual inside the row's "persons" text: records
// are separated by char(30), their fields by char(31).
enum PersonField {
    // These positions index the fields of a parsed record, so their order must match
    // kPersonColumns, from which the query text is made. A new column goes at the same place in
    // both; PFieldCount must stay last because it sizes the array and the padding in individuals.
    PTitle, PFirst, PMiddle, PLast, PJobTitle, PWork, PWorkPhone, PPhone, PCell, PFax,
    POffice, PPager, POther, PEmail, PEmail2, PWebsite, PBirth, PAnniversary, PNotes,
    PCustom1, PCustom2, PCustom3, PCustom4, PCustom5, PFieldCount
};

const char* const kPersonColumns[PFieldCount] = {
    "Title", "FirstName", "MiddleName", "LastName", "JobTitle", "work", "WorkPhone", "Phone",
    "Cell", "Fax", "Office", "Pager", "OtherPhone", "Email", "Email2", "Website", "BirthDate",
    "Anniversary", "Notes", "Custom1", "Custom2", "Custom3", "Custom4", "Custom5",
};

QString householdQuery()
{
    // Makes one SQL expression per individual, with the columns joined by char(31). The coalesce
    // is needed because joining a null with || gives null, and group_concat skips nulls: a single
    // unset column would make the whole individual vanish from the row.
    QStringList parts;
    for (const char* column : kPersonColumns)
        parts.append(u"coalesce(p.%1, '')"_s.arg(QLatin1StringView(column)));
    const QString record = parts.join(u" || char(31) || "_s);
    // The households of one piece of the keys, in their order.
    return u"select r.RoofNumber, r.sortName, r.RoofName, r.Title, r.FirstName, r.MiddleName,"
           " r.LastName, r.Company, r.JobTitle, r.Address1, r.Address2, r.Address3, r.City,"
           " r.State, r.Zip, r.Country, r.Phone, r.Cell, r.Fax, r.Office, r.Pager, r.OtherPhone,"
           " r.Email, r.Email2, r.Website, r.Anniversary, r.Birthdate, r.Notes, r.Custom1,"
           " r.Custom2, r.Custom3, r.Custom4, r.Custom5,"
           " (select group_concat(rec, char(30)) from (select "_s
        + record
        + u" as rec from Person p where p.RoofNumber = r.RoofNumber and p.PersonNumber > 0"
          " order by p.LastName, p.FirstName, p.PersonNumber)) as persons,"
          " (select group_concat(Description, ', ') from (select t.Description from"
          " RoofTypeAssignment a join RoofType t on t.RoofTypeNumber = a.RoofType"
          " where a.RoofNumber = r.RoofNumber order by t.Description)) as types"
          " from temp.ReportKeys c cross join Roof r on r.RoofNumber = c.key"
          " where c.seq between ?1 and ?2 order by c.seq"_s;
}

// The selected households' keys in the report's order. They are read along
// the sort-name index, sorting only households of one sort name by their
// number, so that the whole book is not sorted: the unary plus keeps the
// engine from looking each selected key up instead and sorting them all.
QString householdKeysQuery()
{
    return u"select k.RoofNumber from Roof k where +k.RoofNumber in"
           " (select RoofNumber from RoofSelections.RoofSelections)"
           " order by k.sortName, k.RoofNumber"_s;
}

// ---------------------------------------------------------------------------
// The globals formula, as the build writes it: "global X as type" lines and
// "X = value" lines (Basic syntax). Read once per text.

QVariant basicLiteral(const QString& text)
{
    // Quotes are stripped and doubled quotes inside become single ones, so "The ""Big"" List"
    // gives The "Big" List. Unquoted true and false become booleans in either case; whatever else
    // is found, numbers included, stays a trimmed string.
    const QString value = text.trimmed();
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        return value.mid(1, value.size() - 2).replace(u"\"\""_s, u"\""_s);
    if (value.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return value;
}

const QVariantMap& basicGlobals(const ReportDesign& design)
{
    // One cache serves whichever design asks, keyed only by the formula's text. The returned map
    // is a reference into it, so it is overwritten when a design with another text is read; copy a
    // value out rather than keeping the reference.
    static QString lastText;
    static QVariantMap lastValues;
    const QString text =
        design.FormulaFields().Count() > 0 ? design.FormulaFields().Item(1).Text() : QString();
    if (text != lastText || lastValues.isEmpty()) {
        lastText = text;
        lastValues.clear();
        for (const QString& raw : text.split(u'\n')) {
            const QString line = raw.trimmed();
            if (line.startsWith(u"global "_s, Qt::CaseInsensitive))
                continue;
            // Only the first equals sign splits the line, so a quoted title may contain others. A
            // line without one, or with nothing before it, sets nothing.
            const qsizetype eq = line.indexOf(u'=');
            if (eq <= 0)
                continue;
            // Names are stored in lower case, which is why callers pass lower-case names such as
            // "showtitle" to flag and text. When a name is assigned twice, the later line wins.
            lastValues.insert(line.left(eq).trimmed().toLower(), basicLiteral(line.mid(eq + 1)));
        }
    }
    return lastValues;
}

// The planner designs carry no globals: their switches are parameters of the
// same names.
QString parameterName(const char* global)
{
    // The keys are in lower case like those of the globals. A switch missing here has no parameter
    // to fall back on, and setting then returns an invalid value that flag reads as false and text
    // as an empty string.
    static const QHash<QString, QString> names = {
        {u"showtitle"_s, u"ShowTitle"_s},           {u"showjobtitle"_s, u"ShowJobTitle"_s},
        {u"showpersontitle"_s, u"ShowPersonTitle"_s},
        {u"showpersonjobtitle"_s, u"ShowPersonJobTitle"_s},
        {u"lastnamefirst"_s, u"LastNameFirst"_s},   {u"showaddress"_s, u"ShowAddress"_s},
        {u"showcompany"_s, u"ShowCompany"_s},       {u"showcountry"_s, u"ShowCountry"_s},
        {u"rpttitle"_s, u"ReportTitle"_s}};
    return names.value(QString::fromLatin1(global));
}

QVariant setting(const RenderContext& c, const char* name)
{
    if (!c.design)
        return {};
    const QVariantMap& globals = basicGlobals(*c.design);
    // A global present in the formula wins even when its value is false or empty; the parameter is
    // consulted only when the formula does not assign the name at all.
    const QString key = QString::fromLatin1(name);
    if (globals.contains(key))
        return globals.value(key);
    const QString parameter = parameterName(name);
    return parameter.isEmpty() ? QVariant() : c.parameter(parameter);
}

bool flag(const RenderContext& c, const char* name)
{
    // The mere presence of the ShowPhone parameter marks a planner design, whether it is on or
    // off. The phone report switch is then taken as on, and with every phone switch off the flag
    // text is empty, so no flagged numbers print.
    if (c.design && qstrcmp(name, "phonereport") == 0
        && c.design->ParameterFields().find(u"ShowPhone"_s))
        return true;   // a planner design: its phone switches pick the numbers
    return setting(c, name).toBool();
}

// The phones a planner design prints: those its phone switches turn on, in
// the flags' order.
QString plannerPhoneFlags(const RenderContext& c)
{
    // With ShowPhone and ShowOffice on and the others off this yields "HW", the same form of text
    // the standard designs keep in their phone flag globals. Both can therefore go through
    // flaggedPhones.
    QString flags;
    for (const auto& [letter, parameter] :
         {std::pair{u'H', "ShowPhone"}, {u'C', "ShowCell"}, {u'W', "ShowOffice"},
          {u'F', "ShowFax"}, {u'P', "ShowPager"}, {u'O', "ShowOtherPhone"}})
        if (c.parameter(QString::fromLatin1(parameter)).toBool())
            flags += QChar(letter);
    return flags;
}

QString text(const RenderContext& c, const char* name)
{
    if (!c.design)
        return {};
    const QString key = QString::fromLatin1(name);
    // A planner design uses one set of phone switches for the household and its individuals, so
    // both flag names lead to the same text.
    if ((key == u"roofphoneflags" || key == u"personphoneflags")
        && c.design->ParameterFields().find(u"ShowPhone"_s))
        return plannerPhoneFlags(c);
    return setting(c, name).toString();
}

bool officeEdition(const RenderContext& c)
{
    return c.parameter(u"OE"_s).toBool();
}

// ---------------------------------------------------------------------------
// Values

QString dateText(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    // Empty and unreadable dates both give an empty string, which labelled then turns into no text
    // at all, so a caption never prints without its date.
    const QDateTime when = dao::dateFromStoredText(stored);
    if (!when.isValid())
        return {};
    const QLocale locale;
    // A date in the year 3964 is printed with its month and day only; other years use the short
    // date format of the locale.
    if (when.date().year() == 3964)
        return locale.toString(when.date(), u"MMM d"_s);
    return locale.toString(when.date(), shortDateFormat(locale));
}

QString joinNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept.append(part.trimmed());
    return kept.join(separator);
}

// A name from its parts: "Title First Middle Last" or "Last, Title First
// Middle".
QString personName(const QString& title, const QString& first, const QString& middle,
                   const QString& last, bool showTitle, bool lastFirst)
{
    // The parts are trimmed and empty ones dropped, so a missing middle name leaves no double
    // space. With last name first, a household with only a last name prints it without a comma,
    // and one without a last name falls through to the given part alone.
    const QString given = joinNonEmpty({showTitle ? title : QString(), first, middle}, u" "_s);
    if (lastFirst && !last.trimmed().isEmpty())
        return given.isEmpty() ? last.trimmed() : last.trimmed() + u", "_s + given;
    return joinNonEmpty({given, last}, u" "_s);
}

// The household's name as its edition keeps it. The Home edition's name is
// the free text the user types (RoofName); the name fields there are only
// what a conversion once split from it and go stale when the name changes.
// The Office edition's name is its name fields.
QString householdName(const RenderContext& c)
{
    // Outside the Office edition the free text wins outright. In the Office edition, or when that
    // text is blank, the name fields come first, then RoofName, then the company, so a row that
    // has only a company still gets a heading.
    if (!officeEdition(c) && !c.field(u"RoofName"_s).trimmed().isEmpty())
        return c.field(u"RoofName"_s).trimmed();
    const QString name = personName(c.field(u"Title"_s), c.field(u"FirstName"_s),
                                    c.field(u"MiddleName"_s), c.field(u"LastName"_s),
                                    flag(c, "showtitle"), flag(c, "lastnamefirst"));
    if (!name.isEmpty())
        return name;
    if (!c.field(u"RoofName"_s).trimmed().isEmpty())
        return c.field(u"RoofName"_s).trimmed();
    return c.field(u"Company"_s).trimmed();
}

// The household's phones by letter, in the flags' order.
struct Phone
{
    QChar letter;
    const char* column;
    const char* label;
};
constexpr std::array<Phone, 6> kPhones{{{u'H', "Phone", "Home"},
                                        {u'C', "Cell", "Cell"},
                                        {u'W', "Office", "Work"},
                                        {u'F', "Fax", "Fax"},
                                        {u'P', "Pager", "Pager"},
                                        {u'O', "OtherPhone", "Other"}}};

QString labelled(const char* label, const QString& value)
{
    return value.trimmed().isEmpty() ? QString()
                                     : QString::fromLatin1(label) + u": "_s + value.trimmed();
}

// The phones a flag text names that have a number, each led by its letter
// ("H: 555-0101").
QStringList flaggedPhones(const QString& flags, const std::function<QString(const char*)>& valueOf)
{
    // The flag text sets the order and the table supplies the column. For flags "cH" with both
    // numbers present the result is the "C: " entry, then the "H: " entry. Lower-case flags are
    // accepted, letters not in the table are passed over, and a repeated letter repeats its
    // number.
    QStringList found;
    for (const QChar letter : flags)
        for (const Phone& phone : kPhones)
            if (phone.letter == letter.toUpper()) {
                const QString number = valueOf(phone.column).trimmed();
                if (!number.isEmpty())
                    found.append(QString(phone.letter) + u": "_s + number);
            }
    return found;
}

// The individuals of the row, parsed once per row text.
const QList<QStringList>& individuals(const RenderContext& c)
{
    // Many objects of a row ask for the same individuals, so the split text is kept until a
    // different one arrives. The result refers to this shared list and changes with the next row
    // that differs; use it within the one value call.
    static QString lastText = u"\x01"_s;
    static QList<QStringList> parsed;
    const QString raw = c.field(u"persons"_s);
    if (raw != lastText) {
        lastText = raw;
        parsed.clear();
        if (!raw.isEmpty())
            for (const QString& record : raw.split(QChar(30))) {
                QStringList fields = record.split(QChar(31));
                // Short records are filled with empty strings so that an index taken from
                // PersonField is in range without a check by the callers.
                while (fields.size() < PFieldCount)
                    fields.append(QString());
                // Individuals past kIndividualsShown are left out here. The boxes in buildBody are
                // given that same number of lines, so the two must change together.
                parsed.append(fields);
                if (parsed.size() == kIndividualsShown)
                    break;
            }
    }
    return parsed;
}

// A value per individual, one line each: `aligned` keeps a line for every
// individual (the name and the phone beside it); otherwise only individuals
// with a value get a line, led by their first name.
report::ValueFunction perIndividual(std::function<QString(const RenderContext&, const QStringList&)> value,
                                    bool aligned = false)
{
    // For two individuals of whom only the second has a cell number, the aligned form gives an
    // empty first line and then the number, while the other form gives one line led by the second
    // one's first name. A single individual is not named, since there is nobody to tell apart.
    return [value, aligned](const RenderContext& c) {
        const QList<QStringList>& people = individuals(c);
        QStringList lines;
        for (const QStringList& person : people) {
            const QString line = value(c, person);
            if (aligned)
                lines.append(line);
            else if (!line.isEmpty())
                lines.append(people.size() > 1 && !person[PFirst].trimmed().isEmpty()
                                 ? person[PFirst].trimmed() + u": "_s + line
                                 : line);
        }
        // Only trailing blank lines are removed. Blank lines between individuals must stay, or the
        // aligned phones would slide up beside the wrong name.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines.join(u'\n');
    };
}

report::ValueFunction personField(PersonField field, const char* label = nullptr)
{
    // The label is captured as a bare pointer and read at each rendering, so it must outlive the
    // design; the callers pass string literals. A null label prints the value without a caption.
    return perIndividual([field, label](const RenderContext&, const QStringList& p) {
        return label ? labelled(label, p[field]) : p[field].trimmed();
    });
}

report::ValueFunction personDate(PersonField field, const char* label)
{
    return perIndividual([field, label](const RenderContext&, const QStringList& p) {
        return labelled(label, dateText(p[field]));
    });
}

QString personPhoneColumn(const QStringList& p, const char* column)
{
    // These keys must cover the column names in kPhones, because flaggedPhones asks for those. An
    // unlisted name would get index 0, which is the individual's title.
    static const QHash<QString, int> index = {{u"Phone"_s, PPhone},  {u"Cell"_s, PCell},
                                              {u"Office"_s, POffice}, {u"Fax"_s, PFax},
                                              {u"Pager"_s, PPager},   {u"OtherPhone"_s, POther}};
    return p[index.value(QString::fromLatin1(column))];
}

// What each page shows in its header and footer: the first and last sortName
// on it, noted per laid-out report as the renderer places each row on the
// page it lands on (the design's row observer). Not from a field's value:
// that is also read to measure a row that then moves on to the next page,
// and not at all while the field is hidden.
struct PageNames
{
    QString first;
    QString last;
};
using PageIndex = std::map<int, PageNames>;

std::map<const void*, PageIndex>& pageIndexes()
{
    // One map is shared by all laid-out reports, keyed by the address in the render context's
    // columns and then by page number. notePage fills it, namesOfPage reads it and forgetPageNames
    // empties it.
    static std::map<const void*, PageIndex> indexes;
    return indexes;
}

void notePage(const RenderContext& c)
{
    auto& indexes = pageIndexes();
    // Rows arriving on page 1 while later pages are already noted mean a fresh layout. If pages 1
    // to 4 were noted and page 1 comes again, the old names must go first, or page 1 would keep
    // its former first name.
    if (c.pageNumber == 1 && indexes.count(c.columns) && !indexes[c.columns].empty()
        && indexes[c.columns].rbegin()->first > 1)
        indexes[c.columns].clear();   // the same report laid out again
    // Keeps the map from growing without end: once nine reports are held, a tenth clears them all
    // before it is added. Reports already held are never dropped by their own rows.
    if (indexes.size() > 8 && !indexes.count(c.columns))
        indexes.clear();
    PageNames& names = indexes[c.columns][c.pageNumber];
    const QString sortName = c.field(u"sortName"_s).trimmed();
    // The first non-empty sort name sticks, while the last is replaced by each row. Because the
    // keys query delivers rows in sort-name order, the two mark the range of the page.
    if (names.first.isEmpty())
        names.first = sortName;
    names.last = sortName;
}

PageNames namesOfPage(const RenderContext& c)
{
    // Looks up with find rather than the index operator, so asking about a page without rows adds
    // no empty entry that notePage would later take for a laid-out one.
    const auto found = pageIndexes().find(c.columns);
    if (found == pageIndexes().end())
        return {};
    const auto page = found->second.find(c.pageNumber);
    return page == found->second.end() ? PageNames{} : page->second;
}

// ---------------------------------------------------------------------------
// Building

// While a planner body is built: the planner's name of each body object, or
// an empty name for an object the planner pages do not carry.
const QHash<QString, QString>* gPlannerNames = nullptr;

Section& scratchSection()
{
    // Objects the planner leaves out are still created, here, so that field can hand back a valid
    // reference and buildBody needs no special cases. The section belongs to no design, so nothing
    // placed in it is drawn.
    static Section scratch(u"unused"_s, report::Details);
    return scratch;
}

// The section and name an object of the body goes in.
std::pair<Section*, QString> placed(Section& section, const QString& name)
{
    // There are three outcomes while a planner is built: "fldEmail" is mapped and goes in as
    // "fEmail", "fldPhone" is mapped to an empty name and goes to the scratch section, and
    // "fTitleAndName" is not in the map and keeps its name. Outside a planner build the name
    // always stays.
    if (!gPlannerNames || !gPlannerNames->contains(name))
        return {&section, name};
    const QString renamed = gPlannerNames->value(name);
    if (renamed.isEmpty())
        return {&scratchSection(), name};
    return {&section, renamed};
}

// Whether a body object prints phone numbers, which are never cut unseen: a
// number cut to its box would read as another number.
bool printsPhoneNumbers(const QString& name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* phone :
             {"fFirstPhoneNumber", "fRemainingPhoneNumbers", "fPersonFirstPhone",
              "fPersonRemainingPhone", "fldPhone", "fldCell", "fldFax", "fldOffice", "fldPager",
              "fldOther", "fldPersonPhone", "fldPersonCell", "fldPersonFax", "fldPersonOffice",
              "fldPersonPager", "fldPersonOther", "fldPersonWorkPhone"})
            set.insert(QString::fromLatin1(phone));
        return set;
    }();
    return names.contains(name);
}

ReportObject& field(Section& section, const QString& name, int top, int lines,
                    report::ValueFunction value)
{
    // From here on the object may sit in another section or carry another name than the caller
    // gave. Use the returned reference to adjust it instead of looking it up by the original name.
    auto [target, placedName] = placed(section, name);
    ReportObject& object = target->add(placedName, report::FieldObject);
    object.setTop(top);
    object.setHeight(lines * kLine);
    object.setValue(std::move(value));
    // Tests the name the caller passed, not the planner's: "fldPersonPhone" is in the list but its
    // planner name "fPersonPhone" is not, and its numbers must shrink to fit there as well.
    object.setShrinksToFit(printsPhoneNumbers(name));
    return object;
}

ReportObject& line(Section& section, const QString& name, int top, int width)
{
    // Added directly to the section, without the renaming that field does, so a line keeps its
    // name in planner designs too.
    ReportObject& object = section.add(name, report::LineObject);
    object.setTop(top);
    object.setLeft(0);
    object.setWidth(width);
    object.setHeight(0);
    return object;
}

report::ValueFunction column(const char* name, const char* label = nullptr)
{
    const QString key = QString::fromLatin1(name);
    return [key, label](const RenderContext& c) {
        return label ? labelled(label, c.field(key)) : c.field(key).trimmed();
    };
}

void buildBody(Section& body, int width)
{
    // Running position for the rows of the body. next returns the current top and moves it down by
    // the given number of lines: from 0, next(1) returns 0 and leaves 280. Inserting a row
    // therefore shifts those after it, but an object placed with top minus something depends on
    // directly following its neighbour.
    int top = 0;
    auto next = [&](int lines) {
        const int at = top;
        top += lines * kLine;
        return at;
    };
    field(body, u"fldFirst"_s, next(1), 1, column("sortName"));
    field(body, u"fldChangePerson"_s, next(1), 1, [](const RenderContext&) { return QString(); });
    field(body, u"fTitleAndName"_s, next(1), 1, householdName);
    // Shares the line of the name above it. After three single rows top is 840, so top - kLine is
    // 560, where fTitleAndName was just placed. It must stay directly behind that call.
    field(body, u"fFirstPhoneNumber"_s, top - kLine, 1, [](const RenderContext& c) {
        if (!flag(c, "phonereport"))
            return QString();
        const QStringList phones = flaggedPhones(
            text(c, "roofphoneflags"), [&](const char* col) { return c.field(QString::fromLatin1(col)); });
        return phones.value(0);
    });
    field(body, u"fldCompanyJobTitleAddressCountry"_s, next(6), 6, [](const RenderContext& c) {
        QStringList lines;
        const QString name = householdName(c);
        // The lines are collected by their switches, and the final join drops the blank ones, so a
        // missing second address line leaves no gap.
        if (flag(c, "showjobtitle"))
            lines.append(c.field(u"JobTitle"_s));
        const QString company = c.field(u"Company"_s).trimmed();
        // A household known by its company already prints it as its name; the comparison, which
        // ignores case, keeps it from appearing twice.
        if (flag(c, "showcompany") && company.compare(name, Qt::CaseInsensitive) != 0)
            lines.append(company);
        if (flag(c, "showaddress")) {
            lines << c.field(u"Address1"_s) << c.field(u"Address2"_s) << c.field(u"Address3"_s);
            // Joined in two stages so that the separators fit what is present: city, state and zip
            // give "City, State Zip", and without a state the result is "City Zip" with no stray
            // comma.
            const QString cityState = joinNonEmpty({c.field(u"City"_s), c.field(u"State"_s)}, u", "_s);
            lines.append(joinNonEmpty({cityState, c.field(u"Zip"_s)}, u" "_s));
            if (flag(c, "showcountry"))
                lines.append(c.field(u"Country"_s));
        }
        return joinNonEmpty(lines, u"\n"_s);
    });
    // Starts level with the address block, as the subtraction undoes the six lines just taken.
    // Five lines are enough when each of the six phone letters is flagged once, because the first
    // number stands beside the name.
    field(body, u"fRemainingPhoneNumbers"_s, top - 6 * kLine, 5, [](const RenderContext& c) {
        if (!flag(c, "phonereport"))
            return QString();
        QStringList phones = flaggedPhones(
            text(c, "roofphoneflags"), [&](const char* col) { return c.field(QString::fromLatin1(col)); });
        // The first flagged number is already printed by fFirstPhoneNumber. Both must build the
        // list from the same flags, or a number would be repeated or lost.
        if (!phones.isEmpty())
            phones.removeFirst();
        return phones.join(u'\n');
    });
    field(body, u"fldPhone"_s, next(1), 1, column("Phone", "Home"));
    field(body, u"fldCell"_s, next(1), 1, column("Cell", "Cell"));
    field(body, u"fldFax"_s, next(1), 1, column("Fax", "Fax"));
    field(body, u"fldOffice"_s, next(1), 1, column("Office", "Work"));
    field(body, u"fldPager"_s, next(1), 1, column("Pager", "Pager"));
    field(body, u"fldOther"_s, next(1), 1, column("OtherPhone", "Other"));
    field(body, u"fldEmail"_s, next(1), 1, column("Email", "E-mail"));
    field(body, u"fldEmail2"_s, next(1), 1, column("Email2", "E-mail"));
    field(body, u"fldWebsite"_s, next(1), 1, column("Website", "Web"));
    field(body, u"fldImportantDate"_s, next(1), 1, [](const RenderContext& c) {
        return labelled(officeEdition(c) ? "Anniversary" : "Important Date",
                        dateText(c.field(u"Anniversary"_s)));
    });
    field(body, u"fldBirthday"_s, next(1), 1, [](const RenderContext& c) {
        return labelled("Birthday", dateText(c.field(u"Birthdate"_s)));
    });
    field(body, u"fldNotes"_s, next(3), 3, column("Notes")).setCanGrow(true);
    for (int i = 1; i <= 5; ++i) {
        const QString custom = u"Custom%1"_s.arg(i);
        const QString caption = u"lblCustom%1"_s.arg(i);
        field(body, u"fldCustom%1"_s.arg(i), next(1), 1, [custom, caption](const RenderContext& c) {
            // The caption comes from a parameter the build functions create with ":" as its value.
            // It is printed only with a value behind it, so unused custom fields leave no lone
            // caption.
            const QString value = c.field(custom).trimmed();
            return value.isEmpty() ? QString()
                                   : joinNonEmpty({c.parameter(caption).toString(), value}, u" "_s);
        });
    }
    ReportObject& typeTitle = body.add(u"fldAddressTypeTitle"_s, report::TextObject);
    typeTitle.setTop(next(1));
    typeTitle.setHeight(kLine);
    typeTitle.setText(u"Address Types:"_s);

    // The household's address types, drawn by the subreport in the row's box.
    auto types = std::make_shared<ReportDesign>(u"subAddressTypes"_s);
    types->Database().Tables().add(std::make_unique<report::DatabaseTable>(u"RoofType"_s));
    types->Database().Tables().add(std::make_unique<report::DatabaseTable>(u"RoofTypeAssignment"_s));
    Section& typeSection = types->addSection(u"subAddressTypes_Section5"_s, report::Details, kLine);
    typeSection.setWidth(width);
    // The subreport is given no query here. Its one field reads "types", the comma-separated
    // descriptions that householdQuery already gathers for each household.
    field(typeSection, u"fldTypeDescription"_s, 0, 1, column("types"));
    ReportObject& sub = body.add(u"subAddressTypes"_s, report::SubreportObject);
    sub.setTop(next(1));
    sub.setHeight(kLine);
    sub.setSubreport(types);

    field(body, u"fldPersonTitleAndName"_s, next(kIndividualsShown), kIndividualsShown,
          perIndividual([](const RenderContext& c, const QStringList& p) {
              return personName(p[PTitle], p[PFirst], p[PMiddle], p[PLast],
                                flag(c, "showpersontitle"), flag(c, "lastnamefirst"));
          }, true));
    // Put over the name box by taking back the lines it used. Both are aligned, with one line per
    // individual, so the number on the third line belongs to the name on the third line.
    field(body, u"fPersonFirstPhone"_s, top - kIndividualsShown * kLine, kIndividualsShown,
          perIndividual([](const RenderContext& c, const QStringList& p) {
              if (!flag(c, "phonereport"))
                  return QString();
              return flaggedPhones(text(c, "personphoneflags"),
                                   [&](const char* col) { return personPhoneColumn(p, col); })
                  .value(0);
          }, true));
    field(body, u"fldPersonJobTitle"_s, next(kIndividualsShown), kIndividualsShown,
          perIndividual([](const RenderContext& c, const QStringList& p) {
              return flag(c, "showpersonjobtitle") ? p[PJobTitle].trimmed() : QString();
          }));
    // Shares the band of the job titles. Neither is aligned: each drops individuals without a
    // value and leads with first names where there are several, so their lines need not
    // correspond.
    field(body, u"fPersonRemainingPhone"_s, top - kIndividualsShown * kLine, kIndividualsShown,
          perIndividual([](const RenderContext& c, const QStringList& p) {
              if (!flag(c, "phonereport"))
                  return QString();
              QStringList phones = flaggedPhones(
                  text(c, "personphoneflags"), [&](const char* col) { return personPhoneColumn(p, col); });
              if (!phones.isEmpty())
                  phones.removeFirst();
              // Joined by commas rather than line breaks, so that an individual's further numbers
              // stay on one line behind the first name.
              return phones.join(u", "_s);
          }));
    field(body, u"fldPersonPhone"_s, next(kIndividualsShown), kIndividualsShown, personField(PPhone, "Home"));
    field(body, u"fldPersonCell"_s, next(kIndividualsShown), kIndividualsShown, personField(PCell, "Cell"));
    field(body, u"fldPersonFax"_s, next(kIndividualsShown), kIndividualsShown, personField(PFax, "Fax"));
    field(body, u"fldPersonOffice"_s, next(kIndividualsShown), kIndividualsShown, personField(POffice, "Work"));
    field(body, u"fldPersonPager"_s, next(kIndividualsShown), kIndividualsShown, personField(PPager, "Pager"));
    field(body, u"fldPersonOther"_s, next(kIndividualsShown), kIndividualsShown, personField(POther, "Other"));
    field(body, u"fldPersonWork"_s, next(kIndividualsShown), kIndividualsShown, personField(PWork, "Employer"));
    field(body, u"fldPersonWorkPhone"_s, next(kIndividualsShown), kIndividualsShown, personField(PWorkPhone, "Work"));
    field(body, u"fldPersonEmail"_s, next(kIndividualsShown), kIndividualsShown, personField(PEmail, "E-mail"));
    field(body, u"fldPersonEmail2"_s, next(kIndividualsShown), kIndividualsShown, personField(PEmail2, "E-mail"));
    field(body, u"fldPersonWebsite"_s, next(kIndividualsShown), kIndividualsShown, personField(PWebsite, "Web"));
    field(body, u"fldPersonDOB"_s, next(kIndividualsShown), kIndividualsShown, personDate(PBirth, "Birthday"));
    field(body, u"fldPersonAnniversary"_s, next(kIndividualsShown), kIndividualsShown, personDate(PAnniversary, "Anniversary"));
    field(body, u"fldPersonNotes"_s, next(kIndividualsShown), kIndividualsShown,
          perIndividual([](const RenderContext&, const QStringList& p) {
              return p[PNotes].trimmed();
          }))
        .setCanGrow(true);
    for (int i = 1; i <= 5; ++i) {
        // Relies on the five custom fields following one another in PersonField: i = 3 gives
        // PCustom1 + 2, which is PCustom3.
        const int index = PCustom1 + i - 1;
        const QString caption = u"lblIndCustom%1"_s.arg(i);
        field(body, u"fldPersonCustom%1"_s.arg(i), next(kIndividualsShown), kIndividualsShown,
              perIndividual([index, caption](const RenderContext& c, const QStringList& p) {
                  const QString value = p[index].trimmed();
                  return value.isEmpty()
                      ? QString()
                      : joinNonEmpty({c.parameter(caption).toString(), value}, u" "_s);
              }));
    }
    // By now top is the end of the last row, so the rule falls 60 twips below it, in the middle of
    // the gap, and the section is closed 60 twips further down.
    line(body, u"lnRowEnd"_s, top + kRowGap / 2, width);
    body.setHeight(top + kRowGap);
}

} // namespace

QStringList addressDesignNames()
{
    QStringList names;
    // Yields twelve names, from "OEAddress1Col" to "lA4Address3Col". They must be spelled as
    // addressDesignName spells them, since that is the form under which the designs are
    // registered.
    for (const QString& paper : {u"OE"_s, u"A4"_s})
        for (const QString& turn : {QString(), u"l"_s})
            for (int columns = 1; columns <= 3; ++columns)
                names.append(turn + paper + u"Address%1Col"_s.arg(columns));
    return names;
}

QString addressDesignName(int paperSize, int orientation, int columns)
{
    // A column count out of range is brought to the nearest end: paper 9, orientation 2 and 5
    // columns give "lA4Address3Col". Any paper other than 9 takes the "OE" name, and any
    // orientation other than 1 the "l" prefix.
    columns = std::clamp(columns, 1, 3);
    return (orientation == 1 ? QString() : u"l"_s) + (paperSize == 9 ? u"A4"_s : u"OE"_s)
        + u"Address%1Col"_s.arg(columns);
}

void buildAddressDesign(ReportDesign& design, const report::DesignVariant& variant)
{
    for (const char* table : {"Roof", "Person", "RoofTypeAssignment", "RoofSelections"})
        design.Database().Tables().add(
            std::make_unique<report::DatabaseTable>(QString::fromLatin1(table)));
    design.setKeysQuery(householdKeysQuery());
    design.setQuery(householdQuery());

    // These names are read back while rendering: "OE" by officeEdition, "AlphaBreak" by the page
    // break group. Both start as false until the caller sets them.
    for (const char* name : {"AlphaBreak", "OE"})
        design.addParameter(QString::fromLatin1(name)).AddCurrentValue(false);
    // Households grouped by the sort name's initial; with AlphaBreak on each
    // letter begins a page.
    design.setPageBreakGroup({u"sortName"_s, 1, u"AlphaBreak"_s});
    for (int i = 1; i <= 5; ++i)
        design.addParameter(u"lblCustom%1"_s.arg(i)).AddCurrentValue(u":"_s);
    for (int i = 1; i <= 5; ++i)
        design.addParameter(u"lblIndCustom%1"_s.arg(i)).AddCurrentValue(u":"_s);
    // basicGlobals reads formula item 1, so this one has to remain the first formula of the
    // design. Its text supplies the title and the show switches.
    design.addFormula(u"Globals"_s);

    const int width = int(std::lround(report::printableWidth(design)));
    // The header and footer span the full width, while the body is built for one column. The count
    // is limited to 1 to 3 here, so the division cannot meet a zero.
    const int columnWidth = width / std::clamp(variant.columns, 1, 3);

    Section& header = design.addSection(u"Section2"_s, report::PageHeader, kHeaderHeight);
    header.setWidth(width);
    ReportObject& title = field(header, u"fldReportTitle"_s, 0, 2, [](const RenderContext& c) {
        return text(c, "rpttitle");
    });
    title.setHorAlignment(2);
    // Shows the initial of the first sort name noted on this page, and stays empty for a page on
    // which no row has been noted.
    ReportObject& letter = field(header, u"fAlphaIndex1"_s, 0, 2, [](const RenderContext& c) {
        return namesOfPage(c).first.left(1).toUpper();
    });
    letter.setWidth(1000);
    letter.setLeft(width - 1000);
    letter.setHorAlignment(3);
    line(header, u"lnHeader"_s, kHeaderHeight - 60, width);
    // The letter and the footer's names come from the rows placed on the
    // page, whichever of their objects the report shows.
    design.setRowObserver(notePage);

    // The height of 0 is provisional; buildBody sets the real one once it knows where its last row
    // ends.
    Section& body = design.addSection(u"Section4"_s, report::Details, 0);
    body.setWidth(columnWidth);
    body.setColumns(variant.columns);
    body.setCanShrink(true);
    buildBody(body, columnWidth);

    Section& footer = design.addSection(u"Section7"_s, report::PageFooter, kFooterHeight);
    footer.setWidth(width);
    field(footer, u"fldPrintDate"_s, 0, 1, [](const RenderContext& c) { return c.printDateText(); });
    ReportObject& names = field(footer, u"fldLast"_s, 0, 1, [](const RenderContext& c) {
        const PageNames page = namesOfPage(c);
        // A page without noted rows prints nothing, and a page whose first and last names are
        // equal prints the name once instead of a range.
        if (page.first.isEmpty())
            return QString();
        return page.first == page.last ? page.first : page.first + u" - "_s + page.last;
    });
    names.setHorAlignment(2);
    ReportObject& pages = field(footer, u"fldPageNofM"_s, 0, 1,
                                [](const RenderContext& c) { return c.pageNofM(); });
    pages.setHorAlignment(3);
    // However many pages, the number prints whole; the names give way.
    pages.setKeepsWhole(true);
}

QString plannerDesignName(int plannerPage)
{
    return plannerPage == 1 ? u"OEAddressDayTimer"_s : u"OEAddressDayPortable"_s;
}

void buildPlannerDesign(ReportDesign& design, const report::DesignVariant& variant)
{
    // The orientation in the variant tells the two planner pages apart, so the values in
    // registerPlannerDesigns must agree with this test.
    const bool dayTimer = variant.orientation == 2;
    for (const char* table : {"Roof", "Person", "RoofSelections", "RoofTypeAssignment"})
        design.Database().Tables().add(
            std::make_unique<report::DatabaseTable>(QString::fromLatin1(table)));
    design.setKeysQuery(householdKeysQuery());
    design.setQuery(householdQuery());

    design.addParameter(u"AlphaBreak"_s).AddCurrentValue(false);
    // As in the standard designs, AlphaBreak begins each initial on a page
    // of its own: a planner page then carries one index letter.
    design.setPageBreakGroup({u"sortName"_s, 1, u"AlphaBreak"_s});
    design.addParameter(u"ReportTitle"_s).AddCurrentValue(QString());
    // The spelling must match the values in parameterName and the list in plannerPhoneFlags.
    // ShowPhone must exist even when off, as flag and text recognise a planner design by it.
    for (const char* name : {"LastNameFirst", "ShowTitle", "ShowJobTitle", "ShowPersonTitle",
                             "ShowPersonJobTitle", "ShowAddress", "ShowCountry", "ShowCompany",
                             "ShowPhone", "ShowCell", "ShowFax", "ShowPager", "ShowOffice",
                             "ShowOtherPhone", "OE"})
        design.addParameter(QString::fromLatin1(name)).AddCurrentValue(false);
    for (int i = 1; i <= 5; ++i)
        design.addParameter(u"lblCustom%1"_s.arg(i)).AddCurrentValue(u":"_s);
    for (int i = 1; i <= 5; ++i)
        design.addParameter(u"lblIndCustom%1"_s.arg(i)).AddCurrentValue(u":"_s);
    // Takes the place of formula item 1, where the standard designs keep their globals. While its
    // text assigns nothing, setting falls through to the parameters above.
    design.addFormula(u"Empty"_s);

    // Each planner page is laid out at its own size with its own header and
    // footer. The planner page (5.5 x 8.5) is printed two to a landscape
    // letter sheet, the left and right pages of the spread; the portable page
    // (3.75 x 6.75) is a paper of its own, one page per sheet. The margins
    // are each page's.
    constexpr int kInch = 1440;
    // In twips: half an inch is 720 and a quarter inch is 360. The same inset is used on all four
    // sides.
    const int inset = dayTimer ? kInch / 2 : kInch / 4;
    if (dayTimer)
        design.setPagesPerSheet(2);
    else
        design.setCustomPaper(QSizeF(kInch * 15 / 4, kInch * 27 / 4));
    design.setLeftMargin(inset);
    design.setRightMargin(inset);
    design.setTopMargin(inset);
    design.setBottomMargin(inset);
    // Asked for only after the paper and the margins are set, because the letter, body and footer
    // positions below are all worked out from this width.
    const int bodyWidth = int(std::lround(report::printableWidth(design)));

    // The index letter stands at the page's outer edge: the left page's at
    // its left, the right (and the portable) page's at its right. The "1"
    // objects belong to the left page of a sheet, the "2" objects to the
    // right one.
    auto letterIndex = [&](Section& section, const QString& name, int pageOnSheet, bool outerLeft) {
        ReportObject& letter = field(section, name, 0, 1, [](const RenderContext& c) {
            return namesOfPage(c).first.left(1).toUpper();
        });
        letter.setWidth(600);
        letter.setLeft(outerLeft ? 0 : bodyWidth - 600);
        letter.setHorAlignment(outerLeft ? 1 : 3);
        letter.setPageOnSheet(pageOnSheet);
    };
    // Every row is noted on its page, whichever of its objects a report shows.
    design.setRowObserver(notePage);
    Section& header = design.addSection(u"sPageHeader"_s, report::PageHeader, 2 * kLine);
    header.setWidth(bodyWidth);
    // The first argument pair covers both planners: with two pages per sheet the letter of page 1
    // stands at the left, while the portable page, also page 1 of its sheet, has it at the right.
    letterIndex(header, u"fAlphaIndex1"_s, 1, dayTimer);
    letterIndex(header, u"fAlphaIndex2"_s, 2, false);

    Section& body = design.addSection(u"sRoof"_s, report::Details, 0);
    body.setWidth(bodyWidth);
    body.setCanShrink(true);
    // Translates the names used in buildBody. An empty target drops the object: the household's
    // separate phone rows go, since the flagged numbers cover them, while individuals keep their
    // separate phone rows and lose the flagged ones. The map is static because gPlannerNames holds
    // its address.
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const char* dropped : {"fldFirst", "fldChangePerson", "fldPhone", "fldCell", "fldFax",
                                    "fldOffice", "fldPager", "fldOther", "fPersonFirstPhone",
                                    "fPersonRemainingPhone"})
            map.insert(QString::fromLatin1(dropped), QString());
        for (const auto& [from, to] :
             {std::pair{"fldImportantDate", "fImportantDate"}, {"fldBirthday", "fBirthdate"},
              {"fldEmail", "fEmail"}, {"fldEmail2", "fEmail2"}, {"fldWebsite", "fWebsite"},
              {"fldNotes", "fNotes"}, {"fldPersonTitleAndName", "fPersonTitleAndName"},
              {"fldPersonPhone", "fPersonPhone"}, {"fldPersonCell", "fPersonCell"},
              {"fldPersonFax", "fPersonFax"}, {"fldPersonOffice", "fPersonOffice"},
              {"fldPersonPager", "fPersonPager"}, {"fldPersonOther", "fPersonOther"},
              {"fldPersonEmail", "fPersonEmail"}, {"fldPersonEmail2", "fPersonEmail2"},
              {"fldPersonDOB", "fPersonDOB"}, {"fldPersonAnniversary", "fPersonAnniversary"},
              {"fldPersonNotes", "fPersonNotes"}})
            map.insert(QString::fromLatin1(from), QString::fromLatin1(to));
        for (int i = 1; i <= 5; ++i) {
            map.insert(u"fldCustom%1"_s.arg(i), u"fCustom%1"_s.arg(i));
            map.insert(u"fldPersonCustom%1"_s.arg(i), u"fPersonCustom%1"_s.arg(i));
        }
        return map;
    }();
    gPlannerNames = &names;
    // Clears the pointer on every way out, an exception included. Left set, it would make the next
    // standard design built come out with planner names and without its dropped objects.
    const auto restore = qScopeGuard([] { gPlannerNames = nullptr; });
    buildBody(body, bodyWidth);

    Section& footer = design.addSection(u"sPageFooter"_s, report::PageFooter, kFooterHeight);
    footer.setWidth(bodyWidth);
    // The print date at the outer edge as well.
    for (int page = 1; page <= 2; ++page) {
        ReportObject& date = field(footer, u"fDateFooter%1"_s.arg(page), 0, 1,
                                   [](const RenderContext& c) { return c.printDateText(); });
        date.setWidth(2000);
        const bool outerRight = page == 2;
        // Page 1 has its date at the left edge and page 2 at the right, each in a box of 2000
        // twips. With a single page per sheet only the first one applies.
        date.setLeft(outerRight ? bodyWidth - 2000 : 0);
        date.setHorAlignment(outerRight ? 3 : 1);
        date.setPageOnSheet(page);
    }
}

void registerPlannerDesigns()
{
    // The variant holds paper, orientation and columns in that order. Orientation 2 selects the
    // two-page layout in buildPlannerDesign and 1 the portable one; swapping them would give each
    // name the other's layout.
    report::DesignRegistry::instance().add(u"OEAddressDayTimer"_s, report::DesignVariant{1, 2, 1},
                                           buildPlannerDesign);
    report::DesignRegistry::instance().add(u"OEAddressDayPortable"_s, report::DesignVariant{1, 1, 1},
                                           buildPlannerDesign);
}

void forgetPageNames()
{
    // Drops the notes of every report at once. Headers and footers that use them stay blank until
    // rows are placed again.
    pageIndexes().clear();
}

void registerAddressDesigns()
{
    // Two papers, two orientations and three column counts make twelve designs with one builder.
    // The builder itself reads only the column count from the variant.
    for (int paper : {1, 9})
        for (int orientation : {1, 2})
            for (int columns = 1; columns <= 3; ++columns)
                report::DesignRegistry::instance().add(
                    addressDesignName(paper, orientation, columns),
                    report::DesignVariant{paper, orientation, columns}, buildAddressDesign);
}

} // namespace pendrel
