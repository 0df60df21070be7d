#include "exchange/export/csvexport.h"

#include "addressbook/types/typestore.h"
#include "exchange/export/csvfile.h"
#include "foundation/dates/dates.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/fielddef.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/statement.h"
#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kModule = u"frmExport"_s;

// Appends one value between quotes, its quotes doubled. The line is a plain
// buffer: a file of many lines spends most of its own time here.
void appendQuoted(std::string& line, QByteArrayView value)
{
    line.push_back('"');
    qsizetype from = 0;
    for (qsizetype quote = value.indexOf('"'); quote >= 0; quote = value.indexOf('"', from)) {
        line.append(value.data() + from, size_t(quote + 1 - from));
        line.push_back('"');
        from = quote + 1;
    }
    if (from < value.size())
        line.append(value.data() + from, size_t(value.size() - from));
    line.push_back('"');
}

// The lines written for the current household, so that each is written
// once. Kept in one buffer that keeps its room from one household to the
// next: a household has a line or a few, and a set made and freed for each
// cost more than the lines themselves.
class HouseholdLines
{
public:
    void clear()
    {
        mText.clear();
        mLines.clear();
    }

    // Keeps the line; false when the household has it already.
    bool add(QByteArrayView line)
    {
        const size_t hash = qHash(line);
        for (const Line& kept : mLines)
            if (kept.hash == hash
                && QByteArrayView(mText.data() + kept.start, kept.size) == line)
                return false;
        mLines.push_back({hash, mText.size(), size_t(line.size())});
        mText.append(line.data(), size_t(line.size()));
        return true;
    }

private:
    struct Line
    {
        size_t hash;
        size_t start;
        size_t size;
    };
    std::string mText;
    std::vector<Line> mLines;
};

// The mouse pointer over the main window is the hourglass while an export
// works.
class BusyPointer
{
public:
    BusyPointer() { mainwindow::setBusyPointer(true); }
    ~BusyPointer() { restore(); }
    void restore()
    {
        if (mBusy)
            mainwindow::setBusyPointer(false);
        mBusy = false;
    }

private:
    bool mBusy = true;
};

} // namespace

QString chosenHouseholds(qsizetype typeCount)
{
    // Every link of a household without a stored type counts as "No Types
    // Assigned" (0), also one left to a type deleted since.
    return u"(select link.RoofNumber from RoofTypeAssignment as link where (case when %1 "
           u"then 0 else link.RoofType end) in (%2))"_s.arg(
               noTypesCondition(u"link.RoofNumber"_s), typeParameterMarks(typeCount));
}

QString typeParameterMarks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks.append(u"?"_s);
    return marks.join(u", "_s);
}

QList<dao::Value> typeParameters(const QList<int32_t>& types)
{
    QList<dao::Value> params;
    for (int32_t type : types)
        params.append(dao::Value(type));
    return params;
}

QString csvHouseholdsSql(bool office, qsizetype typeCount)
{
    const QString columns =
        office ? u"RoofNumber as ListingIndex, Title as Title, FirstName as FirstName, "
                 u"MiddleName as MiddleName, LastName as LastName, Company as Company, "
                 u"Address1 as Address1, Address2 as Address2, Address3 as Address3, "
                 u"City as City, State as State, Zip as Zip, Country as Country, "
                 u"JobTitle as JobTitle, Cell as Cell, Office as WorkPhone, Phone as HomePhone, "
                 u"Fax as Fax, Pager as Pager, OtherPhone as OtherPhone, Email as Email, "
                 u"Email2 as Email2, Website as Website, Birthdate as Birthdate, "
                 u"Anniversary as Anniversary, Notes as Notes, Custom1 as Custom1, "
                 u"Custom2 as Custom2, Custom3 as Custom3, Custom4 as Custom4, "
                 u"Custom5 as Custom5"_s
               : u"RoofNumber as ListingIndex, RoofName as Roofname, sortName as Listby, "
                 u"Address1 as Address1, Address2 as Address2, City as City, State as State, "
                 u"Zip as Zip, Country as Country, Cell as Cell, Phone as Phone, Fax as Fax, "
                 u"Email as Email, Anniversary as ImportantDate, '' as Firstname, "
                 u"'' as Lastname, '' as Work, '' as WorkPhone, '' as BirthDate, "
                 u"Notes as Notes"_s;
    return u"select %1 from Roof where RoofNumber in %2 order by ListingIndex"_s.arg(
        columns, chosenHouseholds(typeCount));
}

QString csvIndividualsSql(bool office, qsizetype typeCount)
{
    const QString columns =
        office ? u"p.RoofNumber as ListingIndex, p.Title as Title, p.FirstName as FirstName, "
                 u"p.MiddleName as MiddleName, p.LastName as LastName, r.Company as Company, "
                 u"r.Address1 as Address1, r.Address2 as Address2, r.Address3 as Address3, "
                 u"r.City as City, r.State as State, r.Zip as Zip, r.Country as Country, "
                 u"p.JobTitle as JobTitle, p.Cell as Cell, p.Office as WorkPhone, "
                 u"p.Phone as HomePhone, p.Fax as Fax, p.Pager as Pager, "
                 u"p.OtherPhone as OtherPhone, p.Email as Email, p.Email2 as Email2, "
                 u"p.Website as Website, p.BirthDate as Birthdate, "
                 u"p.Anniversary as Anniversary, p.Notes as Notes, p.Custom1 as Custom1, "
                 u"p.Custom2 as Custom2, p.Custom3 as Custom3, p.Custom4 as Custom4, "
                 u"p.Custom5 as Custom5"_s
               : u"p.RoofNumber as ListingIndex, '' as Roofname, '' as Listby, "
                 u"r.Address1 as Address1, r.Address2 as Address2, r.City as City, "
                 u"r.State as State, r.Zip as Zip, r.Country as Country, '' as Cell, "
                 u"'' as Phone, '' as Fax, p.Email as Email, '' as ImportantDate, "
                 u"p.FirstName as Firstname, p.LastName as Lastname, p.work as Work, "
                 u"p.WorkPhone as WorkPhone, p.BirthDate as BirthDate, p.Notes as Notes"_s;
    return u"select %1 from Roof r join Person p on p.RoofNumber = r.RoofNumber "
           u"where r.RoofNumber in %2 order by p.RoofNumber, p.PersonNumber"_s.arg(
               columns, chosenHouseholds(typeCount));
}

QString csvDateText(const QDateTime& value)
{
    const QLocale locale;
    QString text = locale.toString(value.date(), shortDateFormat(locale));
    if (value.time() != QTime(0, 0))
        text += u' ' + locale.toString(value.time(), timeOfDayFormat(locale));
    return text;
}

namespace {

// The file's text of stored dates, worked out once for each date met: an
// address book holds few distinct dates compared with its rows.
class DateTexts
{
public:
    QByteArray textOf(QByteArrayView stored)
    {
        const auto found = mTexts.constFind(stored.toByteArray());
        if (found != mTexts.cend())
            return *found;
        const QDateTime date = dao::dateFromStoredText(QString::fromUtf8(stored));
        // What is not a stored date is written as it is.
        const QByteArray text = date.isValid() ? csvDateText(date).toUtf8() : stored.toByteArray();
        mTexts.insert(stored.toByteArray(), text);
        return text;
    }

private:
    QHash<QByteArray, QByteArray> mTexts;
};

} // namespace

QString csvClosingText(int32_t count, const QString& path)
{
    return QString::number(count) + u" records successfully exported to: \r\n\r\n"_s + path;
}

bool SavetoCSV(const QString& sql, const QList<dao::Value>& params, CsvFile& file,
               bool withHeader, int32_t& ExportCount)
{
    bool written = false;
    const qint64 start = file.mark();
    const int32_t countAtStart = ExportCount;
    runProcedure(u"SavetoCSV", kModule, [&](Steps& step) {
        step(10, [&] {
            // A retry starts the pass again from its first line.
            file.rewind(start);
            ExportCount = countAtStart;
            if (!MainDatabase.isOpen())
                dao::raiseDao(dao::ObjectInvalid);
            dao::Statement rows(*MainDatabase.connection(), sql, dao::SqlContext::Read, params);
            if (!rows.step()) {
                written = true;   // no rows: the file is neither created nor opened
                return;
            }
            const int columns = rows.columnCount();
            std::vector<bool> isDate(size_t(columns), false);
            for (int column = 0; column < columns; ++column)
                isDate[size_t(column)] =
                    dao::typeFromDeclared(rows.declaredType(column)) == dao::FieldType::DateTime;

            DateTexts dates;
            // Lines alike in every value are written once. Each line starts
            // with its household's number and the rows come by that number,
            // so only the lines of the current household can repeat.
            HouseholdLines householdLines;
            std::string household;
            std::string line;
            if (withHeader) {
                for (int column = 0; column < columns; ++column) {
                    if (column > 0)
                        line.push_back(',');
                    line.append(rows.columnName(column).toUtf8().toStdString());
                }
                line.append("\r\n");
                file.append(QByteArrayView(line.data(), qsizetype(line.size())));
            }
            do {
                line.clear();   // keeps its room for the next row
                for (int column = 0; column < columns; ++column) {
                    if (column > 0)
                        line.push_back(',');
                    const QByteArrayView value = rows.utf8(column);
                    if (isDate[size_t(column)] && !value.isNull())
                        appendQuoted(line, dates.textOf(value));
                    else
                        appendQuoted(line, value);
                }
                line.append("\r\n");
                const QByteArrayView number = rows.utf8(0);
                if (number != QByteArrayView(household.data(), qsizetype(household.size()))) {
                    household.assign(number.data(), size_t(number.size()));
                    householdLines.clear();
                }
                const QByteArrayView written(line.data(), qsizetype(line.size()));
                if (!householdLines.add(written))
                    continue;
                file.append(written);
                ++ExportCount;
            } while (rows.step());
            written = true;
        });
    });
    return written;
}

bool ExportCSV(const QString& path, const QList<int32_t>& types, bool includeIndividuals,
               int32_t& ExportCount)
{
    bool finished = false;
    runProcedure(u"ExportCSV", kModule, [&](Steps& step) {
        BusyPointer busy;
        CsvFile file(path);
        const bool office = IsThisOfficeEdition();
        const QList<dao::Value> params = typeParameters(types);
        if (!SavetoCSV(csvHouseholdsSql(office, types.size()), params, file, true, ExportCount))
            step.leave();
        if (includeIndividuals
            && !SavetoCSV(csvIndividualsSql(office, types.size()), params, file, false,
                          ExportCount))
            step.leave();
        bool committed = false;
        step(30, [&] {
            file.commit();
            committed = true;
        });
        if (!committed)
            step.leave();
        busy.restore();
        finished = true;
        step(40, [&] {
            MsgBox(csvClosingText(ExportCount, path), vbInformation, u"Export Successful"_s);
        });
    });
    return finished;
}

} // namespace pendrel
