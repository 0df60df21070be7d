#include "exchange/import/databasereaders.h"

#include "data/keys/newkeys.h"
#include "data/opening/openingmessages.h"
#include "exchange/import/sourcedatabase.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/names/parsename.h"
#include "foundation/options/databases.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/prompts/prompts.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <utility>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr QStringView kModule = u"frmImport";

const QString& importErrorTitle()
{
    static const QString title = u"Import Error"_s;
    return title;
}

// The text of a column, the empty text when it is Null or the table has no
// such column.
QString optionalText(const SourceRow& row, const QString& column)
{
    return row.has(column) ? row.text(column) : QString();
}

// What the individuals import writes of a source individual, in this order.
const QStringList& personColumns()
{
    static const QStringList columns{u"FirstName"_s,        u"LastName"_s,       u"work"_s,
                                     u"WorkPhone"_s,        u"BirthDate"_s,      u"BirthMonthNumber"_s,
                                     u"BirthDayNumber"_s,   u"Email"_s,          u"Notes"_s};
    return columns;
}

// Copies individuals into the main database for one run; the layout of the
// main database's Person is read once, and what is copied from a source
// layout worked out once for it.
class IndividualCopier
{
public:
    explicit IndividualCopier(const SourceDatabase& source) : mSource(source) {}

    // False when an individual could not be numbered (already reported).
    bool copy(int32_t sourceRoofNumber, int32_t targetRoofNumber)
    {
        const QList<SourceRow> people =
            mSource.rowsWhere(u"Person"_s, u"RoofNumber"_s, sourceRoofNumber);
        if (people.isEmpty())
            return true;
        readFields();
        for (const SourceRow& person : people)
            if (!copyOne(person, targetRoofNumber))
                return false;
        return true;
    }

    // Counts, in one pass over the source's individuals, those whose texts
    // are longer than the fields they fill. The rows of one table share
    // their columns, and so the texts copied.
    void countLongValues(LongValues& check)
    {
        readFields();
        struct Counted
        {
            int source;
            QString caption;
            int width;
            qint64 rows;
        };
        QList<Counted> counted;
        const auto count = [&](int source, const QString& caption, const dao::FieldDef* field) {
            if (const int width = field ? textWidth(*field) : 0; source >= 0 && width > 0)
                counted.append({source, u"Individual's "_s + caption, width, 0});
        };
        bool planned = false;
        mSource.readRows(u"Person"_s, [&](const SourceRow& person) {
            if (!std::exchange(planned, true)) {
                const Plan& plan = planFor(person.columns());
                for (const Copied& column : plan.copied)
                    count(column.source, column.name, column.field);
                count(plan.work, u"work → Custom1"_s, plan.custom1);
                count(plan.workPhone, u"WorkPhone → Office"_s, plan.office);
            }
            for (Counted& text : counted)
                if (tooLong(textAt(person, text.source), text.width))
                    ++text.rows;
            return true;
        });
        for (const Counted& text : counted)
            check.addNamed(text.caption, text.width, text.rows);
    }

    // The texts stored cut so far.
    qint64 valuesCut() const { return mValuesCut; }

private:
    void readFields()
    {
        if (mFields.isEmpty())
            for (const dao::FieldDef& field : dao::SchemaEditor(MainDatabase).fields(u"Person"_s))
                mFields.insert(field.name.toLower(), field);
    }

    // A column the source and the main database both have.
    struct Copied
    {
        int source;
        QString name;
        const dao::FieldDef* field;
    };

    // What is copied from rows of one source layout.
    struct Plan
    {
        QStringList layout;   // the source's columns it was made for
        QList<Copied> copied;
        int first = -1, last = -1, work = -1, workPhone = -1;
        const dao::FieldDef* custom1 = nullptr;
        const dao::FieldDef* office = nullptr;
        QString update[4], insert[4];   // by the extra columns written (bit 0 Custom1, bit 1 Office)
    };

    const dao::FieldDef* field(const QString& column) const
    {
        const auto found = mFields.constFind(column.toLower());
        return found == mFields.constEnd() ? nullptr : &*found;
    }

    const Plan& planFor(const SourceColumns& columns)
    {
        // Rows of one statement share their list of columns.
        if (mPlan && mPlan->layout == columns.names())
            return *mPlan;
        mPlan = std::make_unique<Plan>();
        Plan& plan = *mPlan;
        plan.layout = columns.names();
        for (const QString& column : personColumns()) {
            const int index = columns.indexOf(column);
            const dao::FieldDef* target = field(column);
            if (index >= 0 && target)
                plan.copied.append({index, column, target});
        }
        plan.first = columns.indexOf(u"FirstName"_s);
        plan.last = columns.indexOf(u"LastName"_s);
        plan.work = columns.indexOf(u"work"_s);
        plan.workPhone = columns.indexOf(u"WorkPhone"_s);
        plan.custom1 = field(u"Custom1"_s);
        plan.office = field(u"Office"_s);
        for (int extra = 0; extra < 4; ++extra) {
            QStringList names;
            for (const Copied& column : plan.copied)
                names.append(dao::quoteName(column.name));
            if (extra & 1)
                names.append(dao::quoteName(u"Custom1"_s));
            if (extra & 2)
                names.append(dao::quoteName(u"Office"_s));
            QStringList sets;
            for (const QString& name : names)
                sets.append(name + u" = ?"_s);
            plan.update[extra] = sets.isEmpty() ? QString()
                                                : u"update Person set "_s + sets.join(u", "_s)
                                                      + u" where rowid = ?"_s;
            const QStringList quoted = QStringList{u"RoofNumber"_s, u"PersonNumber"_s,
                                                   u"PersonListed"_s, u"PersonSelected"_s}
                                       + names;
            plan.insert[extra] = u"insert into Person ("_s + quoted.join(u", "_s)
                                 + u") values ("_s
                                 + QStringList(quoted.size(), u"?"_s).join(u", "_s) + u")"_s;
        }
        return plan;
    }

    // The most characters a text field stores; 0 for any other field.
    static int textWidth(const dao::FieldDef& field)
    {
        return field.type == dao::FieldType::Text ? dao::fieldSize(field.type, field.size) : 0;
    }

    // Whether a text holds more characters than `width` (0: any number).
    static bool tooLong(const QString& text, int width)
    {
        if (width <= 0 || text.size() <= width)
            return false;
        const auto pairs = std::count_if(text.begin(), text.end(),
                                         [](QChar c) { return c.isLowSurrogate(); });
        return text.size() - pairs > width;
    }

    // A source value fit for the main database's column: an empty text
    // where the column takes none is stored as Null, and a text longer than
    // the column is stored cut (and counted).
    dao::Value fitted(const dao::Value& value, const dao::FieldDef& field)
    {
        if (value.isNull())
            return value;
        if (const QString* text = value.textIf(); text && text->isEmpty()
            && (field.type == dao::FieldType::Text || field.type == dao::FieldType::Memo))
            return field.allowZeroLength ? value : dao::Value();
        if (const int width = textWidth(field); width > 0) {
            const QString text = sourceText(value);
            if (tooLong(text, width)) {
                ++mValuesCut;
                return dao::Value(cutText(text, width));
            }
        }
        return dao::valueForField(value, field);
    }

    static QString textAt(const SourceRow& row, int index)
    {
        return index >= 0 ? sourceText(row.valueAt(index)) : QString();
    }

    bool copyOne(const SourceRow& person, int32_t targetRoofNumber)
    {
        const Plan& plan = planFor(person.columns());
        // A name without a value is the empty name, and matches one.
        const QString first = textAt(person, plan.first);
        const QString last = textAt(person, plan.last);
        dao::Statement find(*MainDatabase.connection(),
                            u"select rowid from Person where RoofNumber = ? "
                            u"and (FirstName = ? or (? = '' and FirstName is null)) "
                            u"and (LastName = ? or (? = '' and LastName is null)) limit 1"_s,
                            dao::SqlContext::Read,
                            {dao::Value(targetRoofNumber), dao::Value(first), dao::Value(first),
                             dao::Value(last), dao::Value(last)});
        const qint64 rowId = find.step() ? find.value(0).toLongLong() : 0;

        QList<dao::Value> values;
        values.reserve(plan.copied.size() + 7);
        const bool adding = rowId == 0;
        if (adding)
            values << dao::Value(targetRoofNumber) << dao::Value(0) << dao::Value(false)
                   << dao::Value(false);
        for (const Copied& column : plan.copied)
            values.append(fitted(person.valueAt(column.source), *column.field));
        // A work place or phone also shows in the Office edition's columns.
        int extra = 0;
        const auto alsoInto = [&](int from, const dao::FieldDef* to, int bit) {
            const QString text = textAt(person, from);
            if (to && !text.trimmed().isEmpty()) {
                values.append(fitted(dao::Value(text), *to));
                extra |= bit;
            }
        };
        alsoInto(plan.work, plan.custom1, 1);
        alsoInto(plan.workPhone, plan.office, 2);

        if (!adding) {
            if (plan.update[extra].isEmpty())
                return true;
            values.append(dao::Value(rowId));
            MainDatabase.execute(plan.update[extra], values);
            return true;
        }
        const QString& sql = plan.insert[extra];
        const int32_t key = NextPerson([&](int32_t newKey) {
            values[1] = dao::Value(newKey);
            MainDatabase.execute(sql, values);
        });
        return key != 0;
    }

    const SourceDatabase& mSource;
    QHash<QString, dao::FieldDef> mFields;
    std::unique_ptr<Plan> mPlan;
    qint64 mValuesCut = 0;
};

QString notValidText(const QString& kind)
{
    return u"This file does not appear to be a valid "_s + kind + u".  Import was cancelled."_s;
}

// Reads one listing of a database of this program. Sources above 3.1 carry
// the Office edition's columns.
ImportRecord readListing(const SourceRow& row, bool officeColumns)
{
    ImportRecord record;
    if (row.has(u"RoofNumber"_s)) {
        const dao::Value key = row.value(u"RoofNumber"_s);
        record.RoofNumber = key.isNull() ? 0 : int32_t(key.toLongLong());
    }
    const auto read = [&](QString ImportRecord::*field, const QString& column) {
        record.*field = optionalText(row, column);
    };
    read(&ImportRecord::RoofName, u"RoofName"_s);
    read(&ImportRecord::sortName, u"sortName"_s);
    read(&ImportRecord::Address1, u"Address1"_s);
    read(&ImportRecord::Address2, u"Address2"_s);
    read(&ImportRecord::City, u"City"_s);
    read(&ImportRecord::State, u"State"_s);
    read(&ImportRecord::Zip, u"Zip"_s);
    read(&ImportRecord::Email, u"Email"_s);
    read(&ImportRecord::Phone, u"Phone"_s);
    read(&ImportRecord::Cell, u"Cell"_s);
    read(&ImportRecord::Country, u"Country"_s);
    read(&ImportRecord::Anniversary, u"Anniversary"_s);
    read(&ImportRecord::Notes, u"Notes"_s);
    read(&ImportRecord::Fax, u"Fax"_s);
    if (!officeColumns)
        return record;
    read(&ImportRecord::Company, u"Company"_s);
    read(&ImportRecord::Title, u"Title"_s);
    read(&ImportRecord::JobTitle, u"JobTitle"_s);
    read(&ImportRecord::FirstName, u"FirstName"_s);
    read(&ImportRecord::MiddleName, u"MiddleName"_s);
    read(&ImportRecord::LastName, u"LastName"_s);
    read(&ImportRecord::Address3, u"Address3"_s);
    read(&ImportRecord::Office, u"Office"_s);
    read(&ImportRecord::Pager, u"Pager"_s);
    read(&ImportRecord::OtherPhone, u"OtherPhone"_s);
    read(&ImportRecord::Email2, u"Email2"_s);
    read(&ImportRecord::Website, u"Website"_s);
    read(&ImportRecord::Custom1, u"Custom1"_s);
    read(&ImportRecord::Custom2, u"Custom2"_s);
    read(&ImportRecord::Custom3, u"Custom3"_s);
    read(&ImportRecord::Custom4, u"Custom4"_s);
    read(&ImportRecord::Custom5, u"Custom5"_s);
    const QString birthdate = optionalText(row, u"Birthdate"_s);
    if (importedDate(birthdate))
        record.Birthdate = birthdate;
    return record;
}

// A listing without names as the answer to the name-type question makes it:
// an individual's names parsed from its name, or a business of that name.
void applyNameType(ImportRecord& record, const QString& tag)
{
    if (tag == u"person"_s) {
        const ParsedName name = ParseName(record.RoofName);
        record.FirstName = name.firstName;
        record.MiddleName = name.middleName;
        record.LastName = name.storedLastName;
        record.Title = name.title;
        record.Company.clear();
    } else if (tag == u"business"_s) {
        record.FirstName.clear();
        record.LastName.clear();
        record.MiddleName.clear();
        record.Title.clear();
        record.Company = record.RoofName;
    }
}

// Whether the Office edition asks the name-type question about a listing.
bool namelessListing(const ImportRecord& record)
{
    return record.FirstName.isEmpty() && record.LastName.isEmpty() && record.Company.isEmpty();
}

// The names that either answer to the name-type question would store cut
// (a listing's name longer than the last name or the company it becomes),
// counted before the run with the other long values, since the answer is
// not known until the listing comes.
class NameTypeCuts
{
public:
    void add(const ImportRecord& record)
    {
        for (Answer& answer : mAnswers) {
            ImportRecord made = record;
            applyNameType(made, answer.tag);
            for (Count& count : answer.counts)
                if (const int width = mWidths.width(count.field);
                    width > 0 && (made.*count.field).size() > width)
                    ++count.rows;
        }
    }

    void addTo(LongValues& check) const
    {
        for (const Answer& answer : mAnswers)
            for (const Count& count : answer.counts)
                check.addNamed(answer.caption + LongValues::fieldCaption(count.field),
                               mWidths.width(count.field), count.rows);
    }

private:
    struct Count
    {
        LongValues::Field field;
        qint64 rows = 0;
    };
    struct Answer
    {
        QString tag;
        QString caption;
        QList<Count> counts;
    };
    LongValues mWidths;
    QList<Answer> mAnswers = {
        {u"person"_s, u"Name as an individual → "_s,
         {{&ImportRecord::Title}, {&ImportRecord::FirstName}, {&ImportRecord::MiddleName},
          {&ImportRecord::LastName}}},
        {u"business"_s, u"Name as a business → "_s, {{&ImportRecord::Company}}},
    };
};

// The address types of one source listing as numbers of the main database:
// matched by description or created. No type gives the single type 0.
// Returns false when a new type could not be numbered.
bool listingTypes(const SourceDatabase& source, const QHash<qint64, QString>& sourceTypes,
                  QList<ImportTypeChoice>& types, ImportRecord& record)
{
    record.RoofTypes.clear();
    for (const SourceRow& assignment :
         source.rowsWhere(u"RoofTypeAssignment"_s, u"RoofNumber"_s, record.RoofNumber)) {
        const dao::Value type = assignment.value(u"RoofType"_s);
        if (type.isNull())
            continue;
        const qint64 number = type.toLongLong();
        // An assignment to a type the source does not describe is not one.
        const auto described = sourceTypes.constFind(number);
        if (described == sourceTypes.constEnd())
            continue;
        if (number == 0) {
            record.RoofTypes.append(0);
            continue;
        }
        const QString description = described->trimmed();
        int32_t found = -1;
        for (const ImportTypeChoice& choice : types)
            if (choice.description.trimmed().compare(description, Qt::CaseInsensitive) == 0) {
                found = choice.number;
                break;
            }
        if (found < 0) {
            found = NextRoofTypeNumber([&](int32_t key) {
                MainDatabase.execute(
                    u"insert into RoofType (RoofTypeNumber, Description) values (?, ?)"_s,
                    {dao::Value(key), dao::Value(description)});
            });
            if (found == 0)
                return false;
            types.append({description, found});
        }
        record.RoofTypes.append(found);
    }
    if (record.RoofTypes.isEmpty())
        record.RoofTypes.append(0);
    return true;
}

// The first value of a table's column; Null when the table has no rows or
// no such column.
dao::Value firstValue(const SourceDatabase& source, const QString& table, const QString& column)
{
    dao::Value value;
    source.readRows(table, [&](const SourceRow& row) {
        if (row.has(column))
            value = row.value(column);
        return false;
    });
    return value;
}

// The phone of a person: the home phone, or the work phone when the home
// phone holds nothing but blanks.
QString homeOrWorkPhone(const QString& home, const SourceRow& row)
{
    return home.trimmed().isEmpty() ? row.text(u"WorkPhone"_s) : home;
}

// Reads a source table's rows as records before the run and asks about the
// texts longer than their fields; `sourceNames` names the source columns
// that differ from the fields they fill. True when the run may start.
bool confirmLongValues(const SourceDatabase& source, const QString& table,
                       const std::function<bool(const SourceRow&, ImportRecord&)>& read,
                       const QList<std::pair<LongValues::Field, QString>>& sourceNames = {},
                       const std::function<void(LongValues&)>& countMore = {})
{
    LongValues check;
    source.readRows(table, [&](const SourceRow& row) {
        ImportRecord record;
        if (read(row, record))
            check.add(record);
        return true;
    });
    if (countMore)
        countMore(check);
    return check.confirm(u"database"_s, [&](LongValues::Field field) {
        QString theirs = LongValues::fieldName(field);
        for (const auto& [named, column] : sourceNames)
            if (named == field)
                theirs = column;
        const QString ours = LongValues::fieldCaption(field);
        return theirs.compare(ours, Qt::CaseInsensitive) == 0 ? ours : theirs + u" → "_s + ours;
    });
}

// The name and address of a player or a person, whose first name is
// `first`.
void readNameAndAddress(const SourceRow& row, const QString& first, ImportRecord& record)
{
    const QString last = row.text(u"LastName"_s);
    record.RoofName = first + u' ' + last;
    record.sortName = last + u", "_s + first;
    record.FirstName = first;
    record.LastName = last;
    record.Address1 = row.text(u"Address1"_s);
    record.Address2 = row.text(u"Address2"_s);
    record.City = row.text(u"City"_s);
    record.State = row.text(u"State"_s);
    record.Zip = row.text(u"Zip"_s);
}

// A player of a tournament file as a listing of type `type`.
ImportRecord playerListing(const SourceRow& row, int32_t type)
{
    ImportRecord record;
    record.RoofTypes = {type};
    readNameAndAddress(row, row.text(u"FirstName"_s), record);
    record.Country = row.text(u"Country"_s);
    record.Email = row.text(u"Email"_s);
    record.Phone = homeOrWorkPhone(row.text(u"homephone"_s), row);
    record.Anniversary = row.text(u"dob"_s);
    record.Notes = row.text(u"Notes"_s);
    return record;
}

// A person of a sports-product database as a listing of type `type`; false
// for the team's opponents, kept as a person of their own.
bool personListing(const SourceRow& row, int32_t type, ImportRecord& record)
{
    const QString first = row.text(u"FirstName"_s);
    if (first == u"OPPONENTS"_s)
        return false;
    readNameAndAddress(row, first, record);
    record.Email = row.text(u"emailaddress"_s);
    // A home phone without a value gives no phone; one that holds only
    // blanks gives the work phone.
    const dao::Value home = row.value(u"homephone"_s);
    record.Phone = home.isNull() ? QString() : homeOrWorkPhone(sourceText(home), row);
    record.Country = row.text(u"Country"_s);
    record.Anniversary = row.text(u"BirthDate"_s);
    record.Notes = row.text(u"Notes"_s);
    record.Fax.clear();
    record.RoofTypes = {type};
    return true;
}

// The source columns of a player's or person's name and phone.
QList<std::pair<LongValues::Field, QString>> sportsSourceNames(const QString& email)
{
    return {{&ImportRecord::RoofName, u"FirstName + LastName"_s},
            {&ImportRecord::sortName, u"LastName + FirstName"_s},
            {&ImportRecord::Phone, u"homephone"_s},
            {&ImportRecord::Email, email}};
}

} // namespace

QString nameTypeListing(const QString& roofName, const QString& address1,
                        const QString& address2, const QString& city, const QString& state,
                        const QString& zip)
{
    QString cityLine = city;
    if (!state.isEmpty()) {
        if (!cityLine.isEmpty())
            cityLine += u", "_s;
        cityLine += state;
    }
    if (!zip.isEmpty())
        cityLine += u' ' + zip;
    return roofName + u"\r\n"_s + address1 + u"\r\n"_s + address2 + u"\r\n"_s
           + cityLine.trimmed();
}

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(
        u"^[ \\t]*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"_s);
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

bool ImportIndividual(const SourceDatabase& source, int32_t sourceRoofNumber,
                      int32_t targetRoofNumber)
{
    return IndividualCopier(source).copy(sourceRoofNumber, targetRoofNumber);
}

void ImportPND(const QString& path, QList<ImportTypeChoice>& types, const ImportSeams& seams,
               const AskNameType& askNameType)
{
    runProcedure(u"ImportPND", kModule, [&](Steps& step) {
        std::unique_ptr<SourceDatabase> source;
        step(10, [&] {
            try {
                source = SourceDatabase::open(path.trimmed(), LegacyFileOf::ThisProgram);
            } catch (const dao::ReadingCopyRefused& refusal) {
                reportNoRoomForReadingCopy(refusal);
            }
        });
        if (!source)
            return;
        bool hasListings = false;
        step(20, [&] { hasListings = source->hasTable(u"Roof"_s); });
        if (step.errorNumber() != 0)
            return;
        if (!hasListings) {
            MsgBox(notValidText(u"Pendrel database"_s), vbOKOnly, importErrorTitle());
            return;
        }
        // The stored version is a single-precision number, and is compared
        // as one.
        float version = 0;
        qint64 total = 0;
        QHash<qint64, QString> sourceTypes;
        step(30, [&] {
            if (source->hasTable(u"ProgramVersion"_s)) {
                const dao::Value stored =
                    firstValue(*source, u"ProgramVersion"_s, u"ProgramVersion"_s);
                version = stored.isNull() ? 0.0f : float(stored.toDouble());
            }
            total = source->rowCount(u"Roof"_s);
            if (version >= 3.0f && source->hasTable(u"RoofType"_s)
                && source->hasTable(u"RoofTypeAssignment"_s))
                source->readRows(u"RoofType"_s, [&](const SourceRow& row) {
                    const dao::Value number = row.value(u"RoofTypeNumber"_s);
                    if (!number.isNull())
                        sourceTypes.insert(number.toLongLong(), row.text(u"Description"_s));
                    return true;
                });
        });
        if (step.errorNumber() != 0)
            return;
        const bool readTypes = version >= 3.0f;
        const bool officeColumns = version > 3.1f;
        const bool office = IsThisOfficeEdition();
        const bool hasIndividuals = source->hasTable(u"Person"_s);

        IndividualCopier individuals(*source);
        bool go = false;
        step(35, [&] {
            NameTypeCuts nameTypeCuts;
            go = confirmLongValues(
                *source, u"Roof"_s,
                [&](const SourceRow& row, ImportRecord& record) {
                    record = readListing(row, officeColumns);
                    if (office && namelessListing(record))
                        nameTypeCuts.add(record);
                    return true;
                },
                {},
                [&](LongValues& check) {
                    nameTypeCuts.addTo(check);
                    if (hasIndividuals)
                        individuals.countLongValues(check);
                });
        });
        if (!go)
            return;

        ImportRun* current = nullptr;
        ImportSeams runSeams = seams;
        if (hasIndividuals)
            runSeams.importIndividuals = [&](int32_t sourceRoofNumber, ImportRecord& record) {
                if (!individuals.copy(sourceRoofNumber, record.RoofNumber) && current)
                    current->fail();
            };
        ImportRun run(runSeams);
        current = &run;
        NameTypeAnswer answer;
        bool read = false;
        step(40, [&] {
            // A failed reading is not read again: the run is over.
            if (std::exchange(read, true))
                return run.fail();
            int32_t listing = 0;
            source->readRows(u"Roof"_s, [&](const SourceRow& row) {
                ++listing;
                ImportRecord record = readListing(row, officeColumns);
                // The progress shows whenever no question is asked for the
                // listing, and from the listing whose answer ticked "treat
                // remaining names the same" on.
                int32_t rowIndex = listing;
                if (office && namelessListing(record)) {
                    if (!answer.always) {
                        // Nothing stays locked while the question waits.
                        run.commitWritten();
                        answer = askNameType ? askNameType(nameTypeListing(
                                                   record.RoofName, record.Address1,
                                                   record.Address2, record.City, record.State,
                                                   record.Zip))
                                             : NameTypeAnswer{};
                        if (!answer.always)
                            rowIndex = 0;
                    }
                    if (answer.tag == u"cancel"_s) {
                        run.stop();
                        return false;
                    }
                    applyNameType(record, answer.tag);
                }
                if (readTypes) {
                    if (!listingTypes(*source, sourceTypes, types, record)) {
                        run.fail();
                        return false;
                    }
                }
                run.ImportPNDRecord(record, rowIndex, int32_t(total));
                return run.Status != importstatus::Cancel;
            });
        });
        if (step.errorNumber() != 0)
            run.fail();
        run.ValuesCut += individuals.valuesCut();
        run.finishAndReport();
    });
}

void ImportFX(const QString& path, int32_t type, const ImportSeams& seams)
{
    runProcedure(u"ImportFX", kModule, [&](Steps& step) {
        std::unique_ptr<SourceDatabase> source;
        step(10, [&] { source = SourceDatabase::open(path.trimmed()); });
        if (!source)
            return;
        QString versionTable;
        bool hasPlayers = false;
        double version = 0;
        qint64 total = 0;
        step(20, [&] {
            for (const QString& table : {u"options"_s, u"option"_s})
                if (source->hasTable(table)) {
                    versionTable = table;
                    break;
                }
            if (versionTable.isEmpty())
                return;
            version = leadingNumber(
                sourceText(firstValue(*source, versionTable, u"Version"_s)));
            hasPlayers = source->hasTable(u"Player"_s);
            if (hasPlayers)
                total = source->rowCount(u"Player"_s);
        });
        if (step.errorNumber() != 0)
            return;
        if (versionTable.isEmpty()) {
            MsgBox(notValidText(u"Fixturon file"_s), vbOKOnly, importErrorTitle());
            return;
        }
        if (version < 4) {
            MsgBox(u"Pendrel can only import Fixturon data from version 4 or later"_s, vbOKOnly,
                   importErrorTitle());
            return;
        }
        if (!hasPlayers) {
            MsgBox(notValidText(u"Fixturon file"_s), vbOKOnly, importErrorTitle());
            return;
        }
        bool go = false;
        step(25, [&] {
            go = confirmLongValues(
                *source, u"Player"_s,
                [&](const SourceRow& row, ImportRecord& record) {
                    record = playerListing(row, type);
                    return true;
                },
                sportsSourceNames(u"Email"_s));
        });
        if (!go)
            return;
        ImportRun run(seams);
        bool read = false;
        step(30, [&] {
            // A failed reading is not read again: the run is over.
            if (std::exchange(read, true))
                return run.fail();
            int32_t rowIndex = 0;
            source->readRows(u"Player"_s, [&](const SourceRow& row) {
                ++rowIndex;
                ImportRecord record = playerListing(row, type);
                run.ImportPNDRecord(record, rowIndex, int32_t(total));
                return run.Status != importstatus::Cancel;
            });
        });
        if (step.errorNumber() != 0)
            run.fail();
        run.finishAndReport();
    });
}

void ImportKorvex(const QString& path, int32_t type, const ImportSeams& seams)
{
    runProcedure(u"ImportKorvex", kModule, [&](Steps& step) {
        std::unique_ptr<SourceDatabase> source;
        step(10, [&] { source = SourceDatabase::open(path.trimmed()); });
        if (!source)
            return;
        bool hasPeople = false;
        qint64 total = 0;
        step(20, [&] {
            hasPeople = source->hasTable(u"people"_s);
            if (hasPeople)
                total = source->rowCount(u"people"_s);
        });
        if (step.errorNumber() != 0)
            return;
        if (!hasPeople) {
            MsgBox(notValidText(u"Korvex database"_s), vbOKOnly, importErrorTitle());
            return;
        }
        bool go = false;
        step(25, [&] {
            go = confirmLongValues(
                *source, u"people"_s,
                [&](const SourceRow& row, ImportRecord& record) {
                    return personListing(row, type, record);
                },
                sportsSourceNames(u"emailaddress"_s));
        });
        if (!go)
            return;
        ImportRun run(seams);
        bool read = false;
        step(30, [&] {
            // A failed reading is not read again: the run is over.
            if (std::exchange(read, true))
                return run.fail();
            int32_t rowIndex = 0;
            ImportRecord record;
            source->readRows(u"people"_s, [&](const SourceRow& row) {
                if (!personListing(row, type, record))
                    return true;
                ++rowIndex;
                run.ImportPNDRecord(record, rowIndex, int32_t(total));
                return run.Status != importstatus::Cancel;
            });
        });
        if (step.errorNumber() != 0)
            run.fail();
        run.finishAndReport();
    });
}

} // namespace pendrel
