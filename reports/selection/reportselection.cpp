#include "reports/selection/reportselection.h"

#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"
#include "addressbook/types/typestore.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/dao/transactionguard.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Reads the rows of a query into entries named by FormatName.
void readEntries(const QString& sql, const QString& kind, const char16_t* numberColumn,
                 bool negate, QList<SelectionEntry>& entries)
{
    if (!MainDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    const long form = IsThisOfficeEdition() ? 1 : 4;
    dao::Statement rows(*MainDatabase.connection(), sql, dao::SqlContext::Read);
    QStringList names;
    for (int c = 0; c < rows.columnCount(); ++c)
        names.append(rows.columnName(c));
    while (rows.step()) {
        RecordRow row;
        for (int c = 0; c < names.size(); ++c) {
            const dao::Value value = rows.value(c);
            row.set(names[c], value.isNull() ? QVariant() : QVariant(value.toString()));
        }
        const int32_t number = int32_t(field(row, QStringView(numberColumn)).toLongLong());
        entries.append({FormatName(row, form, kind), negate ? -number : number});
    }
}

} // namespace

QList<SelectionEntry> selectionEntries(const QList<int32_t>& types, bool individuals)
{
    QList<SelectionEntry> entries;
    if (types.isEmpty())
        return entries;
    // A household is chosen by a link to a ticked type that is still stored;
    // "No Types Assigned" (0) chooses those without a link to a stored type,
    // links left to a type deleted meanwhile included.
    QStringList numbers;
    for (int32_t type : types)
        if (type != 0)
            numbers.append(QString::number(type));
    QStringList tests;
    if (!numbers.isEmpty())
        tests.append(u"exists (select 1 from rooftypeassignment as chosen inner join rooftype as "
                     "stored on stored.rooftypenumber = chosen.rooftype where chosen.roofnumber = "
                     "roof.roofnumber and chosen.rooftype in ("_s
                     + numbers.join(u", "_s) + u"))"_s);
    if (types.contains(0))
        tests.append(noTypesCondition(u"roof.roofnumber"_s));
    const QString chosen = u"("_s + tests.join(u" or "_s) + u")"_s;
    if (individuals)
        // The columns the names are made of; the person number keeps each
        // individual one row, as the whole person row would.
        readEntries(u"select distinct person.personnumber, person.firstname, "
                    "person.middlename, person.lastname, sortname, roofname from person, roof "
                    "where person.roofnumber = roof.roofnumber and "_s
                        + chosen,
                    u"person"_s, u"PersonNumber", true, entries);
    readEntries(u"select distinct roof.roofnumber, roofname, sortname, firstname, middlename, "
                "lastname, company from roof where "_s
                    + chosen,
                u"roof"_s, u"roofnumber", false, entries);
    // The order of compareText, with each text's base made once rather than
    // at every comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        keys.append({dao::textBase(entries[i].text), i});
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int base = a.first.compare(b.first, Qt::CaseInsensitive);
        if (base != 0)
            return base < 0;
        return dao::compareText(entries[a.second].text, entries[b.second].text) < 0;
    });
    QList<SelectionEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& key : keys)
        sorted.append(std::move(entries[key.second]));
    return sorted;
}

QString selectionCountText(int count)
{
    if (count == 1)
        return u"1 Name Selected"_s;
    return QString::number(count) + u" Names Selected"_s;
}

int reportTitleOption(const QString& code)
{
    static const QString codes = u"APDCBR"_s;
    if (code.size() != 1)
        return 0;
    const qsizetype at = codes.indexOf(code.at(0));
    return at < 0 ? 0 : int(5 + at);
}

bool selectsIndividuals(const QString& code)
{
    return code == u"B" || code == u"R";
}

void storeSelections(const QList<int32_t>& tickedTags, bool individuals)
{
    dao::TransactionGuard transaction(OptionsDatabase);
    OptionsDatabase.execute(u"delete from roofselections"_s);
    if (individuals)
        OptionsDatabase.execute(u"delete from personselections"_s);
    for (int32_t tag : tickedTags) {
        if (tag < 0)
            OptionsDatabase.execute(u"insert into personselections (PersonNumber) values (?)"_s,
                                    {dao::Value(-tag)});
        else
            OptionsDatabase.execute(u"insert into roofselections (RoofNumber) values (?)"_s,
                                    {dao::Value(tag)});
    }
    transaction.commit();
}

} // namespace pendrel
