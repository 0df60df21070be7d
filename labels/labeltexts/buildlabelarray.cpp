/*
 * Turns a list of signed record ids into label texts: a positive id asks for a household, a
 * negative one for an individual. BuildLabelArray reads the options, runs one joined select over
 * the households and their individuals, has LabelWriter make a text for each wanted record found,
 * and then walks the ids again to place the texts in the order asked for. Labels count from 1 in
 * both output arrays. gBuilding keeps a second build out while DoEvents lets events in, and
 * BuildEnd trims the arrays and clears that flag however the build ends.
 */
#include "labels/labeltexts/labelrun.h"

#include "addressbook/names/addressblock.h"
#include "addressbook/records/row.h"
#include "foundation/dates/dates.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/helpers/growingarrays.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/statement.h"
#include "platform/forms/forms.h"

#include <QHash>
#include <QSet>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel {

// One run shared by all callers, made at the first call and kept until the program ends.
LabelRun& labelRun()
{
    static LabelRun run;
    return run;
}

namespace {

// True from the start of a build until BuildEnd's destructor. A plain bool stops re-entry on one
// thread; it is no lock between threads.
bool gBuilding = false;

// The columns of the joined read, in select order. Columns that both tables
// have carry a table prefix in their alias.
enum Col : int {
    // A name's position is its column index in the statement, so a column added or moved here must
    // be added or moved in joinedSelect as well. The five custom columns of each table must stay
    // consecutive, because they are reached as the first one plus i.
    RoofNumber, RoofName, SortName, Address1, Address2, Address3, City, State, Zip, Country,
    Company, RoofTitle, RoofFirst, RoofMiddle, RoofLast, RoofJobTitle, RoofPhone, RoofCell,
    RoofFax, RoofOffice, RoofPager, RoofOther, RoofEmail, RoofEmail2, RoofWebsite,
    RoofAnniversary, RoofBirthdate, RoofCustom1, RoofCustom2, RoofCustom3, RoofCustom4,
    RoofCustom5, RoofNotes,
    PersonNumber, PersonTitle, PersonFirst, PersonMiddle, PersonLast, PersonJobTitle,
    PersonPhone, PersonCell, PersonFax, PersonWork, PersonWorkPhone, PersonOffice, PersonPager,
    PersonOther, PersonEmail, PersonEmail2, PersonWebsite, PersonAnniversary, PersonBirthdate,
    PersonCustom1, PersonCustom2, PersonCustom3, PersonCustom4, PersonCustom5, PersonNotes,
    ColumnCount
};

// The joined read of every household, with its individuals, in the order
// of their RoofNumber; `where` (when not empty) narrows it.
QString joinedSelect(const QString& where)
{
    // The left join keeps a household that has no individuals: it comes as a single row whose
    // person columns are null.
    static const QString select = u"select roof.RoofNumber as roof_roofnumber, roof.RoofName, "
        "roof.sortName, roof.Address1, roof.Address2, roof.Address3, roof.City, roof.State, "
        "roof.Zip, roof.Country, roof.Company, roof.Title as roof_title, "
        "roof.FirstName as roof_firstname, roof.MiddleName as roof_middlename, "
        "roof.LastName as roof_lastname, roof.JobTitle as roof_jobtitle, "
        "roof.Phone as roof_phone, roof.Cell as roof_cell, roof.Fax as roof_fax, "
        "roof.Office as roof_office, roof.Pager as roof_pager, "
        "roof.OtherPhone as roof_otherphone, roof.Email as roof_email, "
        "roof.Email2 as roof_email2, roof.Website as roof_website, "
        "roof.Anniversary as roof_anniversary, roof.Birthdate as roof_birthdate, "
        "roof.Custom1 as roof_custom1, roof.Custom2 as roof_custom2, "
        "roof.Custom3 as roof_custom3, roof.Custom4 as roof_custom4, "
        "roof.Custom5 as roof_custom5, roof.Notes as roof_notes, "
        "person.PersonNumber as person_personnumber, person.Title as person_title, "
        "person.FirstName as person_firstname, person.MiddleName as person_middlename, "
        "person.LastName as person_lastname, person.JobTitle as person_jobtitle, "
        "person.Phone as person_phone, person.Cell as person_cell, person.Fax as person_fax, "
        "person.work as person_work, person.WorkPhone as person_workphone, "
        "person.Office as person_office, person.Pager as person_pager, "
        "person.OtherPhone as person_otherphone, person.Email as person_email, "
        "person.Email2 as person_email2, person.Website as person_website, "
        "person.Anniversary as person_anniversary, person.BirthDate as person_birthdate, "
        "person.Custom1 as person_custom1, person.Custom2 as person_custom2, "
        "person.Custom3 as person_custom3, person.Custom4 as person_custom4, "
        "person.Custom5 as person_custom5, person.Notes as person_notes "
        "from roof left join person on roof.RoofNumber = person.RoofNumber "_s;
    // The order brings the rows of one household together, which the reading loop and the writer's
    // address cache both depend on. `where` has to bring its own keyword; the select ends in a
    // blank so that it can follow directly.
    return select + where + u" order by roof.RoofNumber"_s;
}

// One row of the joined read.
struct JoinedRow
{
    // Indexed by Col. A column that no switched-on line reads holds a default value instead of the
    // stored one.
    std::array<dao::Value, ColumnCount> values;

    const dao::Value& operator[](int column) const { return values[size_t(column)]; }
    // Null and a text without characters count as empty. A text of blanks does not, nor does a
    // value for which textIf gives no text.
    bool empty(int column) const
    {
        const dao::Value& v = values[size_t(column)];
        if (v.isNull())
            return true;
        const QString* text = v.textIf();
        return text && text->isEmpty();
    }
    QString text(int column) const { return values[size_t(column)].toStringOrEmpty(); }
    // Null becomes 0, so the person number of a household without individuals reads as 0.
    int32_t number(int column) const
    {
        const dao::Value& v = values[size_t(column)];
        return v.isNull() ? 0 : int32_t(v.toLongLong());
    }
};

// The address columns of a row, as the address block reads them.
RecordRow addressRow(const JoinedRow& row)
{
    // A null column is passed on as an invalid QVariant, distinct from a stored empty text.
    auto variant = [&](int column) {
        return row[column].isNull() ? QVariant() : QVariant(row.text(column));
    };
    return RecordRow{{u"Address1"_s, variant(Address1)}, {u"Address2"_s, variant(Address2)},
                     {u"Address3"_s, variant(Address3)}, {u"City"_s, variant(City)},
                     {u"State"_s, variant(State)},       {u"Zip"_s, variant(Zip)}};
}

QVariant dateVariant(const dao::Value& value)
{
    return QVariant(value.toDateTime());
}

// The label options, read once per build.
struct LabelOptions
{
    bool office = false;
    // At 1 an individual's text carries the company and address lines; at 2 the individuals are
    // listed inside their household's label. With any other value neither happens.
    int32_t individuals = -1;   // option 93
    bool usps = false;
    bool uk = false;
    bool mexico = false;
    // Indexed by option number. Only the entries that readOptions fills can be true.
    std::array<bool, 600> on{};

    // A number outside 0 to 599 reads as off instead of running past the array.
    bool operator()(int option) const { return option >= 0 && option < 600 && on[size_t(option)]; }
};

// Cuts toward zero, so a value of 1.9 counts as 1 and -0.5 as 0.
int32_t wholeOption(int option, int32_t fallback)
{
    return int32_t(std::trunc(GetNOption(option, fallback)));
}

LabelOptions readOptions()
{
    LabelOptions o;
    o.office = IsThisOfficeEdition();
    o.individuals = wholeOption(93, -1);
    // A ReturnActivity that is not empty overrides option 93: individuals then get their address
    // lines and are not listed under households.
    if (!ReturnActivity.isEmpty())
        o.individuals = 1;
    // Only a value of 1 switches a line on. Option 321 falls back to 1, so the names of
    // individuals appear unless it is set otherwise; the others fall back to -1 and stay off.
    for (int option = 313; option <= 346; ++option)
        o.on[size_t(option)] = wholeOption(option, option == 321 ? 1 : -1) == 1;
    for (int option = 383; option <= 392; ++option)
        o.on[size_t(option)] = wholeOption(option, -1) == 1;
    o.on[515] = wholeOption(515, -1) == 1;
    o.usps = wholeOption(518, 0) == 1;
    o.uk = wholeOption(522, 0) == 1;
    o.mexico = wholeOption(523, 0) == 1;
    return o;
}

// The columns that the switched-on lines read; the others are not converted.
std::array<bool, ColumnCount> neededColumns(const LabelOptions& o)
{
    // This table has to agree with LabelWriter: a line that reads a column not named here under
    // its option would not see the stored value. A new line in the writer therefore needs an entry
    // here too.
    std::array<bool, ColumnCount> needed{};
    auto need = [&](bool on, std::initializer_list<int> columns) {
        if (on)
            for (int column : columns)
                needed[size_t(column)] = true;
    };
    need(true, {RoofNumber, PersonNumber, RoofName, SortName});
    need(o(313), {RoofFirst, RoofMiddle, RoofLast});
    need(o(313) && o(334), {RoofTitle});
    need(o(314), {Address1, Address2, Address3, City, State, Zip});
    need(o(327), {Country});
    need(o(335), {Company});
    need(o(328), {RoofJobTitle});
    need(o(315), {RoofPhone});
    need(o(316), {RoofCell});
    need(o(317), {RoofFax});
    need(o(322), {RoofOffice});
    need(o(331), {RoofPager});
    need(o(333), {RoofOther});
    need(o(318), {RoofEmail, RoofEmail2});
    need(o(332), {RoofWebsite});
    need(o(319), {RoofAnniversary});
    need(o(342), {RoofBirthdate});
    need(o(320), {RoofNotes});
    need(o(321), {PersonFirst, PersonMiddle, PersonLast});
    need(o(321) && o(338), {PersonTitle});
    need(o(336), {PersonJobTitle});
    need(o(345), {PersonPhone});
    need(o(339), {PersonCell});
    need(o(340), {PersonFax});
    need(o(337), {PersonWork});
    need(o(323), {PersonWorkPhone, PersonOffice});
    need(o(341), {PersonPager});
    need(o(343), {PersonOther});
    need(o(325), {PersonEmail, PersonEmail2});
    need(o(346), {PersonWebsite});
    need(o(344), {PersonAnniversary});
    need(o(324), {PersonBirthdate});
    need(o(326), {PersonNotes});
    for (int i = 0; i < 5; ++i) {
        // For i = 2 this pairs option 385 with RoofCustom3, and the next line pairs option 390
        // with PersonCustom3.
        need(o(383 + i), {RoofCustom1 + i});
        need(o(388 + i), {PersonCustom1 + i});
    }
    return needed;
}

// Makes the text of one record from one joined row, ending its lines with a carriage return. The
// methods are const but share a mutable buffer, a date cache and the last address block, so one
// writer must not be used from two threads at once. readCaptions has to run before the first text,
// or the custom lines have no captions.
class LabelWriter
{
public:
    LabelWriter(const LabelOptions& options) : o(options) {}

    // The captions of the custom field lines, read once per build: they lie
    // in the main database and nothing changes them while a build runs.
    void readCaptions()
    {
        for (int i = 0; i < 5; ++i) {
            // A caption is read only when its line is on. For i = 2, option 385 takes its caption
            // from 502 and option 390 from 512.
            if (o(383 + i))
                mRoofCaptions[i] = GetSOption(500 + i);
            if (o(388 + i))
                mPersonCaptions[i] = GetSOption(510 + i);
        }
    }

    // Writes the household's own lines in a fixed order and leaves out those that are switched
    // off; most value lines also drop out when their column is empty. `types` may be empty, and
    // then the heading for address types is left out too.
    QString household(const JoinedRow& row, const QStringList& types) const
    {
        // Lines go into one buffer kept across labels; each label takes an
        // exact copy, which spares the allocator the work of growing strings.
        QString& t = mBuffer;
        // resize(0) keeps the room already allocated, which clear() would give up.
        t.resize(0);
        auto line = [&](const QString& text) {
            t += text;
            t += u'\r';
        };
        auto valueLine = [&](int option, int column, const QString& caption = {}) {
            if (o(option) && !row.empty(column)) {
                t += caption;
                line(row.text(column));
            }
        };
        // These lines exist in the office edition only; elsewhere their options have no effect
        // here.
        auto officeValueLine = [&](int option, int column, const QString& caption = {}) {
            if (o.office)
                valueLine(option, column, caption);
        };
        auto dateLine = [&](int option, int column, const QString& caption) {
            if (o(option) && !row[column].isNull())
                line(caption + formatDate(row[column]));
        };

        // The office edition joins the name's parts with blanks and trims the ends: title "Dr" and
        // first name "Ann" with nothing else make "Dr Ann " and then "Dr Ann". If no part is left
        // the line is dropped. Otherwise RoofName is written as stored.
        if (o(313)) {
            if (o.office) {
                QString name;
                if (o(334) && !row.text(RoofTitle).trimmed().isEmpty())
                    name += row.text(RoofTitle) + u' ';
                for (int column : {RoofFirst, RoofMiddle, RoofLast})
                    if (!row.empty(column))
                        name += row.text(column) + u' ';
                name = trimBlanks(name);
                if (!name.isEmpty())
                    line(name);
            } else {
                line(row.text(RoofName));
            }
        }
        officeValueLine(328, RoofJobTitle);
        officeValueLine(335, Company);
        // The block goes in as BuildRoofAddress returned it; no indent or line end is added here.
        if (o(314))
            t += address(row);
        valueLine(327, Country);
        valueLine(315, RoofPhone, o.office ? u"Home: "_s : u"Phone: "_s);
        valueLine(316, RoofCell, u"Cell: "_s);
        valueLine(317, RoofFax, u"Fax: "_s);
        officeValueLine(322, RoofOffice, u"Work: "_s);
        officeValueLine(331, RoofPager, u"Pager: "_s);
        officeValueLine(333, RoofOther, u"Other: "_s);
        valueLine(318, RoofEmail);
        valueLine(318, RoofEmail2);
        officeValueLine(332, RoofWebsite);
        dateLine(319, RoofAnniversary, o.office ? u"Anniversary: "_s : u"Imp Date: "_s);
        if (o.office) {
            dateLine(342, RoofBirthdate, u"Birthday: "_s);
            for (int i = 0; i < 5; ++i)
                valueLine(383 + i, RoofCustom1 + i, mRoofCaptions[i] + u": "_s);
        }
        valueLine(320, RoofNotes);
        if (o(515) && !types.isEmpty()) {
            line(u"Address Types:"_s);
            for (const QString& type : types)
                line(u"  "_s + type);
        }
        // Building from the raw characters gives the label storage of its own. Returning `t`
        // itself would share the buffer, and the next label's first write would have to allocate
        // anew.
        return QString(t.constData(), t.size());
    }

    // `indent` is two blanks when the lines go under a household's label and empty when the
    // individual has a label of its own. The same buffer as in household() is reused, which works
    // because both return a separate copy.
    QString individual(const JoinedRow& row, const QString& indent) const
    {
        QString& t = mBuffer;
        t.resize(0);
        auto line = [&](bool indented, const QString& text) {
            if (indented)
                t += indent;
            t += text;
            t += u'\r';
        };
        auto valueLine = [&](int option, int column, const QString& caption = {}) {
            if (o(option) && !row.empty(column)) {
                t += indent;
                t += caption;
                // The indent already stands before the caption, so the value is added without a
                // second one.
                line(false, row.text(column));
            }
        };
        auto officeValueLine = [&](int option, int column, const QString& caption = {}) {
            if (o.office)
                valueLine(option, column, caption);
        };
        auto dateLine = [&](int option, int column, const QString& caption) {
            if (o(option) && !row[column].isNull())
                line(true, caption + formatDate(row[column]));
        };

        if (o(321)) {
            QString name;
            // A title of blanks alone is left out, whereas the name parts below are only tested
            // for being empty.
            if (o.office && o(338) && !row.text(PersonTitle).trimmed().isEmpty())
                name += row.text(PersonTitle) + u' ';
            if (!row.empty(PersonFirst))
                name += row.text(PersonFirst) + u' ';
            if (o.office && !row.empty(PersonMiddle))
                name += row.text(PersonMiddle) + u' ';
            if (!row.empty(PersonLast)) {
                name += row.text(PersonLast) + u' ';
            } else if (!o.office && !row[SortName].isNull() && !row[RoofName].isNull()
                       && row.text(SortName) != row.text(RoofName)) {
                // A Home individual without a last name takes the household's.
                if (!row.empty(SortName))
                    name += row.text(SortName) + u' ';
            }
            name = trimBlanks(name);
            if (!name.isEmpty())
                line(true, name);
        }
        // These lines take no indent and need none: BuildLabelArray passes an indent only when
        // option 93 is 2, and this branch runs only when it is 1.
        if (o.individuals == 1) {
            if (o.office && o(335) && !row.empty(Company))
                line(false, row.text(Company));
            if (o(314)) {
                t += address(row);
                if (o(327) && !row.empty(Country))
                    line(false, row.text(Country));
            }
        }
        officeValueLine(336, PersonJobTitle);
        officeValueLine(345, PersonPhone, u"Home: "_s);
        officeValueLine(339, PersonCell, u"Cell: "_s);
        officeValueLine(340, PersonFax, u"Fax: "_s);
        if (!o.office)
            valueLine(337, PersonWork);
        // Option 323 reads a different column in each edition, PersonOffice with a caption or
        // PersonWorkPhone without one, which is why neededColumns asks for both.
        if (o.office)
            valueLine(323, PersonOffice, u"Work: "_s);
        else
            valueLine(323, PersonWorkPhone);
        officeValueLine(341, PersonPager, u"Pager: "_s);
        officeValueLine(343, PersonOther, u"Other: "_s);
        if (o(325)) {
            if (!row.empty(PersonEmail))
                line(true, row.text(PersonEmail));
            if (o.office && !row.text(PersonEmail2).trimmed().isEmpty())
                line(true, row.text(PersonEmail2));
        }
        officeValueLine(346, PersonWebsite);
        if (o.office)
            dateLine(344, PersonAnniversary, u"Anniversary: "_s);
        dateLine(324, PersonBirthdate, u"Birthday: "_s);
        if (o.office)
            for (int i = 0; i < 5; ++i)
                valueLine(388 + i, PersonCustom1 + i, mPersonCaptions[i] + u": "_s);
        valueLine(326, PersonNotes);
        return QString(t.constData(), t.size());
    }

    // Trims spaces at both ends and nothing else.
    static QString trimBlanks(const QString& text)
    {
        // Both loops stop where the ends meet, so a text of blanks gives an empty one. Tabs and
        // carriage returns stay: "  A\r " becomes "A\r".
        qsizetype first = 0;
        qsizetype last = text.size();
        while (first < last && text[first] == u' ')
            ++first;
        while (last > first && text[last - 1] == u' ')
            --last;
        return text.mid(first, last - first);
    }

private:
    // A stored date as FormatDate shows it; the same stored text is converted
    // once per build, as conversions to local time are slow.
    QString formatDate(const dao::Value& value) const
    {
        // The stored text is the cache key. A value not held as text has no such key and is
        // formatted each time.
        const QString* stored = value.textIf();
        if (!stored)
            return FormatDate(dateVariant(value));
        auto known = mDates.constFind(*stored);
        if (known == mDates.constEnd())
            known = mDates.insert(*stored, FormatDate(dateVariant(value)));
        return *known;
    }

    // The household's address block, made once for the rows of one household.
    QString address(const JoinedRow& row) const
    {
        // Rows arrive sorted by RoofNumber, so remembering the last household is enough: a
        // household label and four individuals from its rows need one call. A number of 0 never
        // reuses the block, because two such rows need not belong to one household.
        const int32_t roof = row.number(RoofNumber);
        if (roof == 0 || roof != mAddressRoof) {
            mAddress = BuildRoofAddress(addressRow(row), o.office, o.usps, o.uk, o.mexico);
            mAddressRoof = roof;
        }
        return mAddress;
    }

    // Held by reference, so the options must outlive the writer; BuildLabelArray declares them
    // before it.
    const LabelOptions& o;
    std::array<QString, 5> mRoofCaptions;
    std::array<QString, 5> mPersonCaptions;
    mutable QHash<QString, QString> mDates;
    mutable QString mBuffer;
    // The household that mAddress belongs to; 0 means that no block can be reused.
    mutable int32_t mAddressRoof = 0;
    mutable QString mAddress;
};

// The address types of the wanted households, in the order of their
// descriptions; households without a joined type are absent.
QHash<int32_t, QStringList> readAddressTypes(dao::Connection& connection,
                                             const QSet<int32_t>& households,
                                             const QString& narrowing)
{
    QHash<int32_t, QStringList> types;
    dao::Statement rows(connection,
                        u"select RoofTypeAssignment.RoofNumber, Description "
                        "from RoofTypeAssignment, rooftype "
                        "where rooftypeassignment.rooftype = rooftype.rooftypenumber "_s
                            + (narrowing.isEmpty()
                                   ? QString()
                                   : u" and RoofTypeAssignment.RoofNumber"_s + narrowing)
                            + u" order by RoofTypeAssignment.RoofNumber, description"_s,
                        dao::SqlContext::Read);
    while (rows.step()) {
        const dao::Value number = rows.value(0);
        // An assignment without a household cannot be matched to a label.
        if (number.isNull())
            continue;
        const int32_t roof = int32_t(number.toLongLong());
        // Tested here even when the statement was narrowed, since the narrowing also lets in
        // households that were only needed for their individuals. The statement sorts by
        // description, so appending keeps the order promised above.
        if (households.contains(roof))
            types[roof].append(rows.value(1).toStringOrEmpty());
    }
    return types;
}

// " in (...)" of the RoofNumbers whose rows a build reads (the households
// asked for and those of the individuals asked for) when they are few
// beside the households stored, else empty: a label or two is looked up by
// its keys, while a build of many labels reads every household in one
// pass, which costs less than as many look-ups.
QString fewHouseholds(dao::Connection& connection, const QSet<int32_t>& households,
                      const QSet<int32_t>& individuals)
{
    dao::Statement count(connection, u"select count(*) from Roof"_s, dao::SqlContext::Read);
    const qint64 stored = count.step() ? count.value(0).toLongLong() : 0;
    // Few means less than a quarter of the stored households. With 1000 stored, 249 ids give 996
    // and are narrowed, while 250 give 1000 and lead to a read of everything. The sum is taken in
    // qint64 so that the product cannot overflow.
    if (4 * (qint64(households.size()) + qint64(individuals.size())) >= stored)
        return {};
    QList<int32_t> numbers(households.cbegin(), households.cend());
    // The joined read can only be narrowed by RoofNumber, so individuals are first traced to the
    // households they belong to. A household may end up in the list twice, which makes no
    // difference to `in`.
    if (!individuals.isEmpty()) {
        QStringList people;
        for (int32_t person : individuals)
            people.append(QString::number(person));
        dao::Statement owners(connection,
                              u"select distinct RoofNumber from Person where RoofNumber is not null"
                              " and PersonNumber in ("_s
                                  + people.join(u',') + u')',
                              dao::SqlContext::Read);
        while (owners.step())
            numbers.append(int32_t(owners.value(0).toLongLong()));
    }
    QStringList list;
    list.reserve(numbers.size());
    for (int32_t number : numbers)
        list.append(QString::number(number));
    return u" in ("_s + list.join(u',') + u')';
}

// Cuts both arrays to the labels built, also when the build is left early,
// so that no label of an older build survives, and ends the build.
struct BuildEnd
{
    // Both members are references, so the destructor sees the count as it stands when the build
    // ends, not as it was at the start.
    LabelRun& run;
    int32_t& count;

    ~BuildEnd()
    {
        // The extra element is position 0, which holds no label: 3 labels leave 4 elements.
        // Without labels each array is reduced to that one element.
        if (count > 0) {
            run.LabelTextArray.resize(count + 1);
            run.LabelIdArray.resize(count + 1);
        } else {
            run.LabelTextArray = QStringList{QString()};
            run.LabelIdArray = QList<int32_t>{0};
        }
        // Cleared after the arrays are cut, so a new build cannot be let in while they still have
        // their working size.
        gBuilding = false;
    }
};

} // namespace

// Also true for code that runs from within DoEvents while a build waits for it.
bool labelBuildRunning()
{
    return gBuilding;
}

// Fills the arrays of `run` from its LabelSourceIds. A call during a running build returns at once
// and leaves `run` alone, with no result to tell the caller so.
void BuildLabelArray(LabelRun& run)
{
    // A click let in by the yield below must not start a second build over
    // the same arrays.
    if (gBuilding)
        return;
    gBuilding = true;
    int32_t count = 0;
    // Created only after the re-entry test, so a refused call cannot clear the flag of the build
    // in progress. It must also come after `count`, which it refers to in its destructor.
    BuildEnd end{run, count};

    runProcedure(u"BuildLabelArray", u"MISC", [&](Steps& step) {
        message(u"In BuildLabelArray"_s);
        LabelOptions options;
        step(10, [&] { options = readOptions(); });
        LabelWriter writer(options);
        step(20, [&] { writer.readCaptions(); });

        // The wanted records: what the ids ask for, so that the read keeps
        // the texts of those alone.
        const QList<int32_t> ids = run.LabelSourceIds;
        QSet<int32_t> households;
        QSet<int32_t> individuals;
        // Ids count from 1, and an id of 0 asks for nothing. The sets drop repeats: 7, -12, 7
        // gives household 7 and individual 12, and step 40 still makes a label for each 7.
        for (qsizetype i = 1; i < ids.size(); ++i) {
            if (ids[i] > 0)
                households.insert(ids[i]);
            else if (ids[i] < 0)
                individuals.insert(-ids[i]);
        }

        // One joined read; each record's text is made from its row once and
        // found again by key.
        QHash<int32_t, QString> householdTexts;
        QHash<int32_t, QString> individualTexts;
        step(30, [&] {
            householdTexts.clear();
            individualTexts.clear();
            householdTexts.reserve(households.size());
            individualTexts.reserve(individuals.size());
            // With nothing wanted the step ends before the database is touched, so it need not be
            // open.
            if (households.isEmpty() && individuals.isEmpty())
                return;
            if (!MainDatabase.isOpen())
                dao::raiseDao(dao::ObjectInvalid);
            dao::Connection& connection = *MainDatabase.connection();
            const QString narrowing = fewHouseholds(connection, households, individuals);
            QHash<int32_t, QStringList> types;
            // The second read is made only when the address types will be shown on a household's
            // label.
            if (options(515) && !households.isEmpty())
                types = readAddressTypes(connection, households, narrowing);

            const std::array<bool, ColumnCount> needed = neededColumns(options);
            dao::Statement rows(connection,
                                joinedSelect(narrowing.isEmpty()
                                                 ? QString()
                                                 : u"where roof.RoofNumber"_s + narrowing),
                                dao::SqlContext::Read);
            JoinedRow row;
            // These two carry over from row to row: a household's first row sets them, and its
            // later rows rely on them.
            int32_t currentRoof = 0;
            bool collecting = false;   // individuals go into the current household's label
            while (rows.step()) {
                for (int c = 0; c < ColumnCount; ++c)
                    row.values[size_t(c)] = needed[size_t(c)] ? rows.value(c) : dao::Value();
                const int32_t roof = row.number(RoofNumber);
                const int32_t person = row.number(PersonNumber);
                // A changed number marks the first row of a household. Rows numbered 0 cannot be
                // grouped, so each counts as a first row and none yields a household text.
                const bool firstOfRoof = roof != currentRoof || roof == 0;
                if (firstOfRoof) {
                    currentRoof = roof;
                    collecting = false;
                    if (roof != 0 && households.contains(roof)
                        && !householdTexts.contains(roof)) {
                        householdTexts.insert(roof, writer.household(row, types.value(roof)));
                        // The person test fails for a household without individuals, whose only
                        // row has a null PersonNumber.
                        collecting = options.individuals == 2 && person > 0;
                    }
                }
                // The first row holds the first individual as well as the household, so it passes
                // here too. For household 7 with individuals 12 and 15, the first row writes the
                // household and 12, and the second appends 15.
                if (collecting)
                    householdTexts[roof] += writer.individual(row, u"  "_s);
                // Independent of the branch above: an individual can be listed under a household
                // and have a label of its own, where the lines take no indent.
                if (person != 0 && individuals.contains(person)
                    && !individualTexts.contains(person))
                    individualTexts.insert(person, writer.individual(row, QString()));
            }
        });

        step(40, [&] {
            // Room for every label at once: the steps of 1000 then grow in place.
            run.LabelTextArray.reserve(ids.size() + 1000);
            run.LabelIdArray.reserve(ids.size() + 1000);
            // The walk goes over the local copy of the ids, so code that DoEvents lets in can
            // replace run.LabelSourceIds without upsetting it.
            for (qsizetype i = 1; i < ids.size(); ++i) {
                const int32_t id = ids[i];
                if (id == 0)
                    continue;
                const auto& texts = id > 0 ? householdTexts : individualTexts;
                const auto found = texts.constFind(id > 0 ? id : -id);
                // An id whose record the read did not find gives no label and leaves no gap.
                if (found == texts.constEnd())
                    continue;
                // The slot is taken first and given back below if the text turns out blank, so the
                // next label overwrites it. For ids 7, 8 and 9 with a blank text for 8, the labels
                // 7 and 9 land in slots 1 and 2.
                ++count;
                if (count >= run.LabelTextArray.size())
                    CheckSizeString(run.LabelTextArray, count);
                if (count >= run.LabelIdArray.size())
                    CheckSizeLong(run.LabelIdArray, count);
                run.LabelIdArray[count] = id;
                run.LabelTextArray[count] = *found;
                // Only blanks count as no text; a lone carriage return still makes a label.
                const bool kept = !LabelWriter::trimBlanks(*found).isEmpty();
                if (!kept)
                    --count;
                // Every 100th label; a record that gives no label is no step.
                if (kept && count % 100 == 0)
                    DoEvents();
                // Works on the placed text, so the one in the hash stays unchanged for a repeated
                // id. "St. Paul, MN" becomes "ST PAUL MN". The reference is taken after DoEvents,
                // as it would not survive a reallocation of the array.
                if (kept && options.usps) {
                    QString& text = run.LabelTextArray[count];
                    text = text.toUpper();
                    text.remove(u',');
                    text.remove(u'.');
                }
            }
        });
    });
}

} // namespace pendrel
