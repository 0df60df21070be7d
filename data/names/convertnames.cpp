#include "data/names/convertnames.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "foundation/names/parsename.h"
#include "foundation/names/trimspaces.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"

#include <QHash>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The widest a name field of Roof or Person takes.
constexpr qsizetype kNameFieldSize = 30;

// A field's text with a missing value read as the empty text.
QString textOf(const dao::Recordset& rs, const QString& field)
{
    return rs.field(field).toStringOrEmpty();
}

// Two values that are both present and hold different texts; a missing
// value on either side never counts as different.
bool presentAndDifferent(const dao::Value& a, const dao::Value& b, bool trimmed)
{
    if (a.isNull() || b.isNull())
        return false;
    const QString left = trimmed ? trimSpaces(a.toString()) : a.toString();
    const QString right = trimmed ? trimSpaces(b.toString()) : b.toString();
    return left != right;
}

// True while individuals still belong to the household number.
bool hasIndividuals(const dao::Value& roofNumber)
{
    if (roofNumber.isNull())
        return false;
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select count(*) as n from person where roofnumber = ?"_s, dao::RecordsetType::Snapshot,
        {roofNumber});
    return rs.field(u"n"_s).toLongLong() > 0;
}

// Deletes the current household; its address-type assignments go with it
// once no household of that number is left, so that a later household that
// receives the number again does not inherit them.
void deleteHousehold(dao::Recordset& roof)
{
    const dao::Value roofNumber = roof.field(u"RoofNumber"_s);
    roof.deleteRecord();
    if (roofNumber.isNull())
        return;
    dao::Recordset left = MainDatabase.openRecordset(
        u"select count(*) as n from roof where roofnumber = ?"_s, dao::RecordsetType::Snapshot,
        {roofNumber});
    if (left.field(u"n"_s).toLongLong() == 0)
        MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {roofNumber});
}

// Splits the household's name into its name fields and keeps a differing
// List By in Custom1.
void nameHousehold(dao::Recordset& roof, const ParsedName& parts)
{
    roof.edit();
    const dao::Value sortName = roof.field(u"sortName"_s);
    if (presentAndDifferent(sortName, roof.field(u"RoofName"_s), true)) {
        const QString custom1 = textOf(roof, u"Custom1"_s);
        roof.setField(u"Custom1"_s, custom1.isEmpty()
                                        ? sortName
                                        : dao::Value(custom1 + u"\r\n"_s + sortName.toString()));
    }
    roof.setField(u"Title"_s, dao::Value(parts.title));
    roof.setField(u"FirstName"_s, dao::Value(parts.firstName.left(kNameFieldSize)));
    roof.setField(u"MiddleName"_s, dao::Value(parts.middleName.left(kNameFieldSize)));
    roof.setField(u"LastName"_s, dao::Value(parts.storedLastName.left(kNameFieldSize)));
    roof.update();
}

// A household's name and List By, as the individual pass compares them.
struct HouseholdNames
{
    dao::Value roofName;
    dao::Value sortName;
};

// The name and List By of each household number; where two households share
// a number, the first in table order.
QHash<qint64, HouseholdNames> householdNames()
{
    QHash<qint64, HouseholdNames> names;
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select roofnumber, roofname, sortname from roof"_s, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        const dao::Value number = rs.field(u"roofnumber"_s);
        if (!number.isNull() && !names.contains(number.toLongLong()))
            names.insert(number.toLongLong(), {rs.field(u"roofname"_s), rs.field(u"sortname"_s)});
    }
    return names;
}

// Copies work and WorkPhone of the current individual into Custom1 and
// Office, and gives an empty last name the household's List By.
void convertIndividual(dao::Recordset& person, const QHash<qint64, HouseholdNames>& households)
{
    person.edit();
    person.setField(u"Custom1"_s, dao::Value(textOf(person, u"work"_s)));
    person.setField(u"Office"_s, person.field(u"WorkPhone"_s));

    const dao::Value lastName = person.field(u"LastName"_s);
    const dao::Value roofNumber = person.field(u"RoofNumber"_s);
    if (!lastName.isNull() && lastName.toString().isEmpty() && !roofNumber.isNull()) {
        const auto household = households.constFind(roofNumber.toLongLong());
        if (household != households.cend()
            && presentAndDifferent(household->roofName, household->sortName, false)) {
            person.setField(u"LastName"_s,
                            dao::Value(household->sortName.toString().left(kNameFieldSize)));
        }
    }
    person.update();
}

} // namespace

bool ConvertNamestoOE(NamePasses passes)
{
    bool completed = false;
    runProcedure(u"ConvertNamestoOE", u"MISC", [&](Steps& step) {
        step(10, [&] { message(u"Entered ConvertNamestoOE:  "_s); });

        std::optional<dao::TransactionGuard> transaction;
        step(20, [&] { transaction.emplace(MainDatabase); });
        if (!transaction)
            step.leave();
        // After a failure the engine answered by rolling everything back,
        // going on would convert the rest row by row outside any transaction.
        auto leaveWhenRolledBack = [&] {
            if (!transaction->holds()) {
                message(u"ConvertNamestoOE: the conversion was rolled back by a failure"_s);
                step.leave();
            }
        };

        // Household pass.
        dao::Recordset roof;
        step(30, [&] { roof = MainDatabase.openRecordset(u"select * from roof"_s); });
        for (;;) {
            leaveWhenRolledBack();
            bool more = false;
            step(40, [&] { more = !roof.eof(); });
            if (!more)
                break;
            bool blank = false;
            step(50, [&] {
                blank = trimSpaces(textOf(roof, u"FirstName"_s)).isEmpty()
                        && trimSpaces(textOf(roof, u"LastName"_s)).isEmpty()
                        && trimSpaces(textOf(roof, u"Company"_s)).isEmpty();
            });
            if (blank) {
                // A missing RoofName cannot be read as text (error 94): it is
                // reported, and an answer that goes on leaves the household
                // as it is and turns to the next one.
                step(60, [&] {
                    const QString roofName = roof.field(u"RoofName"_s).toString();
                    if (trimSpaces(roofName).isEmpty()) {
                        // Only the upgrade removes them: the listing's pass deletes nothing.
                        if (passes == NamePasses::All && !hasIndividuals(roof.field(u"RoofNumber"_s)))
                            deleteHousehold(roof);
                        return;
                    }
                    nameHousehold(roof, ParseName(roofName));
                });
            }
            // With its last row deleted the recordset is at its end already.
            step(70, [&] {
                if (!roof.eof())
                    roof.moveNext();
            });
        }
        roof = {};

        if (passes == NamePasses::All) {
            // Individual pass.
            QHash<qint64, HouseholdNames> households;
            step(80, [&] { households = householdNames(); });
            dao::Recordset person;
            step(90, [&] { person = MainDatabase.openRecordset(u"select * from person"_s); });
            for (;;) {
                leaveWhenRolledBack();
                bool more = false;
                step(100, [&] { more = !person.eof(); });
                if (!more)
                    break;
                step(110, [&] { convertIndividual(person, households); });
                step(120, [&] { person.moveNext(); });
            }
        }

        leaveWhenRolledBack();
        step(130, [&] {
            transaction->commit();
            completed = true;
        });
        step(140, [&] { message(u"Exited ConvertNamestoOE"_s); });
    });
    return completed;
}

} // namespace pendrel
