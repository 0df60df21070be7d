// The stored address types of households: replacing a household's rows,
// deleting a type with its assignments, assigning and removing types on
// many households, each in one transaction. Replacing and deleting keep
// every household with a row and type 0 alone; assigning and removing change
// only the pairs chosen and leave the type-0 rows to the start-up repair.

#include "types_fixture.h"

#include "addressbook/types/typestore.h"
#include "platform/errors/apperror.h"

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// The three types are added on top of those of the base fixture. 40000 is above 32767, so a type
// number squeezed into a signed 16-bit value on its way to or from the database would fail these
// tests.
class TypeStore : public test::TypesDatabase
{
protected:
    void SetUp() override
    {
        TypesDatabase::SetUp();
        addType(3, u"Friends"_s);
        addType(7, u"Work"_s);
        addType(40000, u"Clients"_s);
    }
};

TEST_F(TypeStore, ReplaceWritesTheTypesOrTheSingleTypeZeroRow)
{
    struct Case
    {
        QList<int32_t> before;
        QList<int32_t> ticked;
        QList<int32_t> after;
    };
    // In the last case the ticks {40000, 3, 40000} are expected back as {3, 40000}: the result
    // follows neither the order of the ticks nor their repeats. The two cases with no ticks both
    // end at the single type 0, whatever was stored before.
    const Case cases[] = {
        {{0}, {}, {0}},
        {{3, 7}, {}, {0}},
        {{0}, {3}, {3}},
        {{3}, {7, 40000}, {7, 40000}},
        {{7}, {40000, 3, 40000}, {3, 40000}},   // a repeat is written once
    };
    // Each case gets its own household, numbered from 1, so rows left by one case can't affect the
    // next and the checks after the loop can still read them.
    int roof = 1;
    for (const Case& c : cases) {
        addRoof(roof, {}, c.before);
        replaceHouseholdTypes(MainDatabase, roof, c.ticked);
        EXPECT_EQ(typesOf(roof), c.after) << "household " << roof;
        ++roof;
    }
    // Household 4 holds the result of the fourth case, {7, 40000}. Household 99 was not added and
    // gives an empty text, unlike household 1, whose type 0 is written as "0".
    EXPECT_EQ(currentTypesText(MainDatabase, 4), u"7,40000"_s);
    EXPECT_EQ(currentTypesText(MainDatabase, 1), u"0"_s);
    EXPECT_EQ(currentTypesText(MainDatabase, 99), QString());
    expectTypeRule();
}

TEST_F(TypeStore, FailedReplaceKeepsTheOldRows)
{
    // Type 7 is in both the old and the new list, so it is the return of 3 that shows the old rows
    // were restored and not just partly replaced.
    addRoof(1, {}, {3, 7});
    failInsertsOf(40000);
    EXPECT_THROW(replaceHouseholdTypes(MainDatabase, 1, {7, 40000}), AppError);
    EXPECT_EQ(typesOf(1), (QList<int32_t>{3, 7}));
    // A depth of 0 shows that the failed call closed its transaction and didn't leave it open for
    // the next statement.
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);
}

TEST_F(TypeStore, DeleteTypeTakesItsAssignmentsAndRepairsTheHouseholds)
{
    addRoof(1, {}, {40000});          // only the deleted type: gets type 0
    addRoof(2, {}, {3, 40000});       // keeps its other type
    addRoof(3, {}, {7});              // untouched
    EXPECT_EQ(countAssignments(MainDatabase, 40000), 2);

    deleteRoofType(MainDatabase, 40000);

    EXPECT_EQ(description(40000), QString());
    EXPECT_EQ(countAssignments(MainDatabase, 40000), 0);
    EXPECT_EQ(typesOf(1), QList<int32_t>{0});
    EXPECT_EQ(typesOf(2), QList<int32_t>{3});
    EXPECT_EQ(typesOf(3), QList<int32_t>{7});
    expectTypeRule();

    // A type row already gone: its assignments still go.
    MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (3, 99)"_s);
    deleteRoofType(MainDatabase, 99);
    EXPECT_EQ(typesOf(3), QList<int32_t>{7});
}

TEST_F(TypeStore, FailedDeleteChangesNothing)
{
    // Type 3 is the household's only type, so deleting it calls for a new type-0 row. That insert
    // comes after work already done, and the checks below show that work undone: both the
    // description and the assignment are still there.
    addRoof(1, {}, {3});
    failInsertsOf(0);   // the repair of household 1 fails
    EXPECT_THROW(deleteRoofType(MainDatabase, 3), AppError);
    EXPECT_EQ(description(3), u"Friends"_s);
    EXPECT_EQ(typesOf(1), QList<int32_t>{3});
}

TEST_F(TypeStore, AssignAndRemoveOverSeveralHouseholds)
{
    struct Case
    {
        const char* name;
        bool assign;
        QList<int32_t> roofs;
        QList<int32_t> types;
        // Indexed by household number minus one; an empty inner list means the household has no
        // row at all.
        QList<QList<int32_t>> after;   // households 1 to 4
    };
    // In the first case household 1 goes from {0} to {0, 3, 7}, household 2 already has 3 and
    // gains 7, and household 4 is not selected and stays at {0}. In the third case household 2
    // loses its only type, 3, and ends with no row.
    const Case cases[] = {
        {"assign adds missing pairs, keeps type 0", true, {1, 2, 3}, {3, 7},
         {{0, 3, 7}, {3, 7}, {3, 7, 40000}, {0}}},
        {"assign of nothing", true, {1, 2}, {}, {{0}, {3}, {40000}, {0}}},
        {"remove present pairs only, adds no type 0", false, {2, 3, 4}, {3, 7},
         {{0}, {}, {40000}, {0}}},
        {"remove all types leaves no row", false, {1, 2, 3}, {3, 7, 40000},
         {{0}, {}, {}, {0}}},
        {"no household selected", false, {}, {3, 7, 40000}, {{0}, {3}, {40000}, {0}}},
    };
    for (const Case& c : cases) {
        // Every case starts again from the same four households, so the expected lists don't
        // depend on the order of the cases. The types added in SetUp stay.
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
        addRoof(1, {}, {0});
        addRoof(2, {}, {3});
        addRoof(3, {}, {40000});
        addRoof(4, {}, {0});
        applyTypeMaintenance(MainDatabase, c.roofs, c.types, c.assign);
        for (int roof = 1; roof <= 4; ++roof)
            EXPECT_EQ(typesOf(roof), c.after.at(roof - 1)) << c.name << ", household " << roof;
    }
}

TEST_F(TypeStore, FailedMaintenanceChangesNothing)
{
    addRoof(1, {}, {0});
    addRoof(2, {}, {3});
    failInsertsOf(40000);
    // Type 7 could be inserted for either household. That neither has it afterwards shows that one
    // transaction covers all pairs, not one per household.
    EXPECT_THROW(applyTypeMaintenance(MainDatabase, {1, 2}, {7, 40000}, true), AppError);
    EXPECT_EQ(typesOf(1), QList<int32_t>{0});
    EXPECT_EQ(typesOf(2), QList<int32_t>{3});
}

TEST_F(TypeStore, AddRenameAndPrompt)
{
    // The new number is one above the highest, 40000. Blanks at both ends are cut, while the
    // double blank inside the text is kept.
    const int32_t added = addRoofType(u"  Holiday  cards "_s);
    EXPECT_EQ(added, 40001);
    EXPECT_EQ(description(added), u"Holiday  cards"_s);
    EXPECT_EQ(addRoofType(u"Work"_s), 40002);   // a description may repeat

    renameRoofType(MainDatabase, 40000, u" Customers "_s);
    EXPECT_EQ(description(40000), u"Customers"_s);
    // The exception is caught by hand because EXPECT_THROW would check its type but not its
    // number.
    try {
        renameRoofType(MainDatabase, 12, u"Gone"_s);
        ADD_FAILURE() << "renaming a missing type succeeded";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 3021);
    }

    EXPECT_EQ(deleteTypePrompt(1),
              u"Are you sure?  1 database entry will have this address type removed!"_s);
    EXPECT_EQ(deleteTypePrompt(12),
              u"Are you sure?  12 database entries will have this address type removed!"_s);
}

} // namespace
} // namespace pendrel
