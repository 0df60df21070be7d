#include "shell/startuprepair.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/transactionguard.h"
#include "platform/forms/keeppainting.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The name under which the main database is attached to the options
// connection while the selections are copied.
constexpr auto kMainAlias = "pendrel_main";

// The main database attached to the options connection for as long as this
// lives, so that rows pass from one file to the other inside SQLite without
// a round trip per row.
class AttachedMainDatabase
{
public:
    void attach()
    {
        if (!MainDatabase.isOpen())
            dao::raiseDao(dao::ObjectInvalid);
        OptionsDatabase.execute(u"ATTACH DATABASE ? AS "_s + QLatin1StringView(kMainAlias),
                                {MainDatabase.path()});
        mAttached = true;
    }
    ~AttachedMainDatabase()
    {
        if (!mAttached || !OptionsDatabase.isOpen())
            return;
        try {
            OptionsDatabase.execute(u"DETACH DATABASE "_s + QLatin1StringView(kMainAlias));
        } catch (...) {
            // Closing the options database detaches it as well.
        }
    }

private:
    bool mAttached = false;
};

} // namespace

void FixRoofTypes()
{
    // Statements over every household: the windows paint as they go.
    const PaintingWhileQuerying painting(MainDatabase);
    runProcedure(u"FixRoofTypes", u"frmMDI", [&](Steps& step) {
        // Both changes in one transaction: a household is never left with
        // its type-0 row added and the duplicate not yet dropped.
        std::optional<dao::TransactionGuard> transaction;
        step(10, [&] { transaction.emplace(MainDatabase); });
        step(20, [&] {
            MainDatabase.execute(
                u"insert into RoofTypeAssignment (RoofNumber, RoofType) "
                "select roofnumber, 0 from roof where roofnumber not in "
                "(select roofnumber from rooftypeassignment)"_s);
        });
        step(90, [&] {
            MainDatabase.execute(
                u"delete from rooftypeassignment where rooftype = 0"
                " and roofnumber in (select roofnumber from rooftypeassignment where rooftype > 0)"_s);
        });
        step(100, [&] {
            if (transaction)   // none when its beginning failed and was ignored
                transaction->commit();
        });
    });
}

void LoadSelections()
{
    // A row for every household and individual: the windows paint as they
    // are written.
    const PaintingWhileQuerying painting(OptionsDatabase);
    runProcedure(u"LoadSelections", u"frmMDI", [&](Steps& step) {
        // The tables are emptied and refilled in one transaction: a failure
        // that leaves the procedure rolls back to the earlier selections
        // rather than leaving a half-filled table.
        AttachedMainDatabase source;
        step(5, [&] { source.attach(); });
        std::optional<dao::TransactionGuard> transaction;
        step(8, [&] { transaction.emplace(OptionsDatabase); });
        step(10, [&] { OptionsDatabase.execute(u"delete from roofselections"_s); });
        step(20, [&] { OptionsDatabase.execute(u"delete from personselections"_s); });
        step(60, [&] {
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) select roofnumber from "_s
                                    + QLatin1StringView(kMainAlias) + u".roof"_s);
        });
        step(110, [&] {
            OptionsDatabase.execute(
                u"insert into PersonSelections (PersonNumber) select personnumber from "_s
                + QLatin1StringView(kMainAlias) + u".person where personnumber > 0"_s);
        });
        step(130, [&] {
            if (transaction)   // none when its beginning failed and was ignored
                transaction->commit();
        });
    });
}

} // namespace pendrel
