// The label text builder: which lines each option writes in both editions,
// the individuals' place, the postal formats and the address types, and the
// arrays a build leaves.

#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "labels/labeltexts/labelrun.h"
#include "tests/support/addressbookfixture.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Test fixture laid over a database fixture. A test adds rows and sets options, then calls
// build(), which fills the shared labelRun() and hands back the texts; ids() reads the numbers
// from that same run. Both are therefore only meaningful for the latest build.
template <class Base>
class LabelBuilder : public Base
{
protected:
    // The base comes first because the databases belong to it. ReturnActivity and the label run
    // are globals that outlive a test: a leftover "B" would make the builder read option 93 at 2
    // as 1, and a leftover run would offer old labels.
    void SetUp() override
    {
        Base::SetUp();
        ReturnActivity.clear();
        labelRun() = LabelRun{};
    }
    // Undoes SetUp in reverse: the globals are reset before the base takes its part down, so the
    // next test, whichever fixture it uses, starts without this one's labels.
    void TearDown() override
    {
        ReturnActivity.clear();
        labelRun() = LabelRun{};
        Base::TearDown();
    }

    // Builds for the ids (index 0 is added) and returns the label texts, with
    // each carriage return shown as "|".
    static QStringList build(std::initializer_list<int32_t> ids)
    {
        LabelRun& run = labelRun();
        // The run counts its entries from 1, so a 0 fills index 0: build({17}) stores {0, 17}.
        run.LabelSourceIds = QList<int32_t>{0} + QList<int32_t>(ids);
        BuildLabelArray(run);
        // The two arrays are read by the same index everywhere, so a difference in length would
        // pair texts with the wrong ids.
        EXPECT_EQ(run.LabelTextArray.size(), run.LabelIdArray.size());
        QStringList texts;
        // Starts at 1 to leave out the filler at index 0. A build without labels has arrays of
        // size 1 and gives an empty list here.
        for (qsizetype i = 1; i < run.LabelTextArray.size(); ++i)
            texts.append(QString(run.LabelTextArray[i]).replace(u'\r', u'|'));
        return texts;
    }
    // Reads the ids of the latest build, so call it after build(). A positive id is a household, a
    // negative one an individual.
    static QList<int32_t> ids()
    {
        return labelRun().LabelIdArray.mid(1);
    }
    // Adds to what is already set and turns nothing off. A loop over cases has to call
    // clearOptions() first, or the options of earlier cases stay on.
    static void options(std::initializer_list<int> on)
    {
        for (int option : on)
            SetNOption(option, 1);
    }
    // Deletes the rows instead of storing 0, so that each number option falls back to its default,
    // which is not "off" for all of them: the individual's name line is on without a row. Text
    // options such as the custom captions are not touched, so a test can set them once before its
    // loop.
    static void clearOptions()
    {
        MainDatabase.execute(u"delete from NumberOptions"_s);
        OptionsDatabase.execute(u"delete from NumberOptions"_s);
    }
};

class OfficeLabels : public LabelBuilder<OfficeDatabase>
{
protected:
    // An Office household 17 with every field, and its individual 4.
    static void addOfficeHousehold()
    {
        // The gaps are deliberate: there is no Address2, so "Suite 5" must follow "1 Main St."
        // directly, and no Custom1, so its option must write nothing. The birthdate's year 3964
        // leads to "3/14" without a year, while the anniversary in 2001 prints in full.
        addRoof(17, {{u"RoofName"_s, text("Ann Lee")},
                                     {u"sortName"_s, text("Lee")},
                                     {u"Title"_s, text("Dr")},
                                     {u"FirstName"_s, text("Ann")},
                                     {u"LastName"_s, text("Lee")},
                                     {u"JobTitle"_s, text("Dean")},
                                     {u"Company"_s, text("Acme Inc.")},
                                     {u"Address1"_s, text("1 Main St.")},
                                     {u"Address3"_s, text("Suite 5")},
                                     {u"City"_s, text("Springfield")},
                                     {u"State"_s, text("IL")},
                                     {u"Zip"_s, text("62701")},
                                     {u"Country"_s, text("USA")},
                                     {u"Phone"_s, text("555-1000")},
                                     {u"Cell"_s, text("555-1001")},
                                     {u"Fax"_s, text("555-1002")},
                                     {u"Office"_s, text("555-1003")},
                                     {u"Pager"_s, text("555-1004")},
                                     {u"OtherPhone"_s, text("555-1005")},
                                     {u"Email"_s, text("ann@lee.org")},
                                     {u"Email2"_s, text("dean@acme.com")},
                                     {u"Website"_s, text("lee.org")},
                                     {u"Anniversary"_s, date(2001, 6, 9)},
                                     {u"Birthdate"_s, date(3964, 3, 14)},
                                     {u"Custom2"_s, text("blue")},
                                     {u"Notes"_s, text("gate code 12")}});
        // Asked for as -4. Its second email is nothing but spaces, its employer is filled although
        // an Office label does not write it, and Custom1 is filled where the household has
        // Custom2, so the two caption options can be told apart.
        addPerson(17, 4, {{u"Title"_s, text("Mr")},
                                          {u"FirstName"_s, text("Bo")},
                                          {u"MiddleName"_s, text("Q")},
                                          {u"LastName"_s, text("Lee")},
                                          {u"JobTitle"_s, text("Pilot")},
                                          {u"Phone"_s, text("555-2000")},
                                          {u"Cell"_s, text("555-2001")},
                                          {u"Fax"_s, text("555-2002")},
                                          {u"Office"_s, text("555-2003")},
                                          {u"Pager"_s, text("555-2004")},
                                          {u"OtherPhone"_s, text("555-2005")},
                                          {u"work"_s, text("Air Co")},
                                          {u"WorkPhone"_s, text("555-2006")},
                                          {u"Email"_s, text("bo@lee.org")},
                                          {u"Email2"_s, text("   ")},
                                          {u"Website"_s, text("bo.lee.org")},
                                          {u"Anniversary"_s, date(2001, 6, 9)},
                                          {u"BirthDate"_s, date(1970, 1, 2)},
                                          {u"Custom1"_s, text("red")},
                                          {u"Notes"_s, text("likes tea")}});
    }
};
using HomeLabels = LabelBuilder<HomeDatabase>;

// One row of a table test: the options to set to 1, the id to build and the one label expected,
// with "|" for each carriage return.
struct LineCase
{
    // The numbers live in a hidden array whose lifetime is tied to the table the row was written
    // in, so the loops read the rows by reference while the table is in scope.
    std::initializer_list<int> on;
    int32_t id;
    const char* text;   // "" for no label
};

// Each row starts from default options, so a line can come from nothing but the options the row
// names. The pair 313 and 334 shows a dependency: the title goes in front of the name, and 334
// without the name line gives no label.
TEST_F(OfficeLabels, EachContentOptionWritesItsLineAlone)
{
    addOfficeHousehold();
    // Caption 501 belongs to the household's second custom field and 510 to the individual's
    // first. They are text options, so clearOptions() in the loop leaves them in place.
    SetSOption(501, u"Colour"_s);
    SetSOption(510, u"Hat"_s);
    const LineCase cases[] = {
        {{}, 17, ""},
        {{313}, 17, "Ann Lee|"},
        {{313, 334}, 17, "Dr Ann Lee|"},
        {{334}, 17, ""},
        {{328}, 17, "Dean|"},
        {{335}, 17, "Acme Inc.|"},
        {{314}, 17, "1 Main St.|Suite 5|Springfield, IL 62701|"},
        {{327}, 17, "USA|"},
        {{315}, 17, "Home: 555-1000|"},
        {{316}, 17, "Cell: 555-1001|"},
        {{317}, 17, "Fax: 555-1002|"},
        {{322}, 17, "Work: 555-1003|"},
        {{331}, 17, "Pager: 555-1004|"},
        {{333}, 17, "Other: 555-1005|"},
        {{318}, 17, "ann@lee.org|dean@acme.com|"},
        {{332}, 17, "lee.org|"},
        {{319}, 17, "Anniversary: 6/9/2001|"},
        {{342}, 17, "Birthday: 3/14|"},
        {{383}, 17, ""},                      // custom 1 is empty
        {{384}, 17, "Colour: blue|"},
        {{320}, 17, "gate code 12|"},
        // The individual: the name line is on by default.
        {{}, -4, "Bo Q Lee|"},
        {{338}, -4, "Mr Bo Q Lee|"},
        {{336}, -4, "Bo Q Lee|Pilot|"},
        {{345}, -4, "Bo Q Lee|Home: 555-2000|"},
        {{339}, -4, "Bo Q Lee|Cell: 555-2001|"},
        {{340}, -4, "Bo Q Lee|Fax: 555-2002|"},
        {{323}, -4, "Bo Q Lee|Work: 555-2003|"},
        {{341}, -4, "Bo Q Lee|Pager: 555-2004|"},
        {{343}, -4, "Bo Q Lee|Other: 555-2005|"},
        {{337}, -4, "Bo Q Lee|"},             // the employer is a Home line
        {{325}, -4, "Bo Q Lee|bo@lee.org|"},  // a blank second address is left out
        {{346}, -4, "Bo Q Lee|bo.lee.org|"},
        {{344}, -4, "Bo Q Lee|Anniversary: 6/9/2001|"},
        {{324}, -4, "Bo Q Lee|Birthday: 1/2/1970|"},
        {{388}, -4, "Bo Q Lee|Hat: red|"},
        {{326}, -4, "Bo Q Lee|likes tea|"},
        // Household lines only on an individual's own label (option 93 at 1).
        {{335, 314, 327}, -4, "Bo Q Lee|"},
    };
    for (const LineCase& c : cases) {
        // Without this the lines of the earlier rows would pile up in the later labels.
        clearOptions();
        options(c.on);
        const QStringList texts = build({c.id});
        const QString expected = QString::fromUtf8(c.text);
        // A label without a single line gets no entry at all, so the expected result is an empty
        // list and not a list holding an empty text.
        if (expected.isEmpty())
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'/').toStdString();
        else
            EXPECT_EQ(texts, QStringList{expected}) << "first option " << *c.on.begin();
    }
}

// With each content option on, the label shows the order of the lines, which the one-option cases
// cannot. Option 93 has no row in the first build, so the household's label carries no
// individuals.
TEST_F(OfficeLabels, AllOptionsKeepTheLineOrder)
{
    addOfficeHousehold();
    for (int option = 313; option <= 346; ++option)
        SetNOption(option, 1);
    EXPECT_EQ(build({17}),
              QStringList{u"Dr Ann Lee|Dean|Acme Inc.|1 Main St.|Suite 5|Springfield, IL 62701|"
                          "USA|Home: 555-1000|Cell: 555-1001|Fax: 555-1002|Work: 555-1003|"
                          "Pager: 555-1004|Other: 555-1005|ann@lee.org|dean@acme.com|lee.org|"
                          "Anniversary: 6/9/2001|Birthday: 3/14|gate code 12|"_s});
    // At 1 the individual's label takes the household's company, address and country. They go
    // between the name and the job title, so "Acme Inc." stands before "Pilot".
    SetNOption(93, 1);
    EXPECT_EQ(build({-4}),
              QStringList{u"Mr Bo Q Lee|Acme Inc.|1 Main St.|Suite 5|Springfield, IL 62701|USA|"
                          "Pilot|Home: 555-2000|Cell: 555-2001|Fax: 555-2002|Work: 555-2003|"
                          "Pager: 555-2004|Other: 555-2005|bo@lee.org|bo.lee.org|"
                          "Anniversary: 6/9/2001|Birthday: 1/2/1970|likes tea|"_s});
}

// Runs the same rows through the values of option 93: 2 writes the individuals inside the
// household's label, 1 gives their own labels the household's company and address, and -1 does
// neither.
TEST_F(OfficeLabels, IndividualsOwnInsideOrNeither)
{
    addOfficeHousehold();
    addPerson(17, 5, {{u"FirstName"_s, text("Cy")}, {u"LastName"_s, text("Lee")}});
    // A household with no individuals, company or address: the options that are on add nothing to
    // it, and its label is just "Di Fox|".
    addRoof(18, {{u"FirstName"_s, text("Di")}, {u"LastName"_s, text("Fox")}});
    options({313, 314, 335});

    // Inside: indented individual lines, no company or address for them.
    SetNOption(93, 2);
    EXPECT_EQ(build({17, 18}),
              (QStringList{u"Ann Lee|Acme Inc.|1 Main St.|Suite 5|Springfield, IL 62701|"
                           "  Bo Q Lee|  Cy Lee|"_s,
                           u"Di Fox|"_s}));

    // Own labels carry the household's company and address.
    SetNOption(93, 1);
    EXPECT_EQ(build({-5}),
              QStringList{u"Cy Lee|Acme Inc.|1 Main St.|Suite 5|Springfield, IL 62701|"_s});

    // Neither: an individual's label has the name alone.
    SetNOption(93, -1);
    EXPECT_EQ(build({-5}), QStringList{u"Cy Lee|"_s});

    // The date report's run takes 2 as 1.
    SetNOption(93, 2);
    ReturnActivity = u"B"_s;
    EXPECT_EQ(build({17}),
              QStringList{u"Ann Lee|Acme Inc.|1 Main St.|Suite 5|Springfield, IL 62701|"_s});
    EXPECT_EQ(build({-5}),
              QStringList{u"Cy Lee|Acme Inc.|1 Main St.|Suite 5|Springfield, IL 62701|"_s});
}

TEST_F(OfficeLabels, IdsZeroMissingAndDeletedLeaveNoGap)
{
    addOfficeHousehold();
    // Household 20 is added and then deleted, so its number was once valid, unlike 99999, which
    // has no row from the start. Both must be skipped in the same way.
    addRoof(20, {{u"FirstName"_s, text("Gone")}});
    options({313});
    MainDatabase.execute(u"delete from Roof where RoofNumber = 20"_s);
    // Of six ids two give labels: 0, the unknown 99999, the deleted 20 and the unknown individual
    // -777 take no place, so -4 moves up to index 2.
    EXPECT_EQ(build({17, 0, 99999, 20, -4, -777}), (QStringList{u"Ann Lee|"_s, u"Bo Q Lee|"_s}));
    EXPECT_EQ(ids(), (QList<int32_t>{17, -4}));
}

// A few labels out of many households are built from those households'
// rows alone; each reads as it does in a build of everyone, whichever way
// the individuals are placed: missing and repeated ids, an individual
// without its household asked for, and the address types too.
TEST_F(OfficeLabels, AFewLabelsReadAsInABuildOfEveryone)
{
    addType(1, u"Friends"_s);
    QList<int32_t> everyone;
    // Household i has i % 3 individuals, numbered from 100 * i: household 2 has 200 and 201,
    // household 3 none and household 31 just 3100. Odd households also have type 1, so option 515
    // adds a block to some labels and not to others. That makes 40 households and 40 individuals.
    for (int i = 1; i <= 40; ++i) {
        addRoof(i, {{u"FirstName"_s, dao::Value(u"Ann%1"_s.arg(i))}, {u"LastName"_s, text("Lee")},
                    {u"Company"_s, text("Acme")}, {u"Address1"_s, dao::Value(u"%1 Elm St"_s.arg(i))},
                    {u"City"_s, text("Troy")}},
                i % 2 ? QList<int>{0, 1} : QList<int>{0});
        everyone.append(i);
        for (int p = 0; p < i % 3; ++p) {
            const int person = 100 * i + p;
            addPerson(i, person, {{u"FirstName"_s, dao::Value(u"Kid%1"_s.arg(person))},
                                  {u"LastName"_s, text("Lee")}});
            everyone.append(-person);
        }
    }
    options({313, 314, 335, 515});
    // Holds 7 twice, the missing 999 and -777, and individual 3100 without its household 31, whose
    // company and address must still be found when placement 1 asks for them.
    const std::initializer_list<int32_t> few{7, -3100, 999, 30, 7, -201, -777};
    for (int placement : {1, 2, -1}) {
        SCOPED_TRACE(placement);
        SetNOption(93, placement);
        LabelRun& run = labelRun();
        run.LabelSourceIds = QList<int32_t>{0} + everyone;
        BuildLabelArray(run);
        // Keyed by id, which works because each id occurs once in the full list. The texts have to
        // be copied out here, as the next build refills the same run.
        QHash<int32_t, QString> whole;
        for (qsizetype i = 1; i < run.LabelIdArray.size(); ++i)
            whole.insert(run.LabelIdArray[i], run.LabelTextArray[i].replace(u'\r', u'|'));
        // Guards the comparison: if the full build dropped a label, value() would give an empty
        // text for it further down. It also shows that individuals asked for by id keep their own
        // labels under each placement, 2 included.
        ASSERT_EQ(whole.size(), everyone.size());

        const QStringList texts = build(few);
        // The two missing ids drop out, while the repeated 7 stays twice and in its place.
        EXPECT_EQ(ids(), (QList<int32_t>{7, -3100, 30, 7, -201}));
        QStringList expected;
        for (int32_t id : ids())
            expected.append(whole.value(id));
        EXPECT_EQ(texts, expected);
    }
}

TEST_F(OfficeLabels, EmptyInputLeavesTheSingleIndexZero)
{
    addOfficeHousehold();
    options({313});
    // Leaves two labels in the run first, so the checks below show that they are removed and not
    // that the run was empty anyway.
    build({17, -4});
    // Two forms of "nothing to build": a list without even the filler, and the filler alone. Both
    // must end with the one empty entry at index 0.
    for (const QList<int32_t>& input : {QList<int32_t>{}, QList<int32_t>{0}}) {
        labelRun().LabelSourceIds = input;
        BuildLabelArray(labelRun());
        EXPECT_EQ(labelRun().LabelTextArray, QStringList{QString()});
        EXPECT_EQ(labelRun().LabelIdArray, QList<int32_t>{0});
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(OfficeLabels, NullFieldsAndBlankTextsGiveNoLabel)
{
    // Household 30 and its individual 8 are Null throughout, household 31 has texts of spaces
    // alone. The builder has to treat both kinds as no text.
    addRoof(30, {});
    addRoof(31, {{u"FirstName"_s, text("   ")}, {u"Title"_s, text("  ")}});
    addPerson(30, 8, {});
    for (int option = 313; option <= 346; ++option)
        SetNOption(option, 1);
    SetNOption(515, 1);
    SetNOption(93, 1);
    // The loop above also sets 321 to 1, so this line has to come after it to take effect.
    SetNOption(321, -1);
    // Blank names give no name line, and nothing else is there.
    EXPECT_TRUE(build({30, 31, -8}).isEmpty());
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// Checks how city, state and zip are joined. In the plain format the comma appears only between a
// city and a state: "Rome, NY 13440", but "Rome 13440" without the state and "NY" without the
// city.
TEST_F(OfficeLabels, PostalFormatsOfTheAddressBlock)
{
    struct Case
    {
        const char* city;
        const char* state;
        const char* zip;
        int format;   // 0 plain, 518 USPS, 522 UK, 523 Mexico
        const char* text;
    };
    const Case cases[] = {
        {"Rome", "", "", 0, "1 A St|Rome|"},
        {"", "NY", "", 0, "1 A St|NY|"},
        {"Rome", "", "13440", 0, "1 A St|Rome 13440|"},
        {"Rome", "NY", "13440", 0, "1 A St|Rome, NY 13440|"},
        {"Rome", "NY", "13440", 518, "1 A ST|ROME NY 13440|"},
        {"Rome", "NY", "13440", 522, "1 A St|Rome|NY|13440|"},
        {"Rome", "NY", "13440", 523, "1 A St|13440 Rome NY|"},
        // The address block's own rule: the Mexico line is always written.
        {"", "", "", 523, "1 A St||"},
    };
    // Each case adds a household of its own, 40 to 47, because the rows of earlier cases stay in
    // the table.
    int number = 40;
    for (const Case& c : cases) {
        // Removes the previous case's format; otherwise 518 would still be on when 522 is tested.
        clearOptions();
        options({314});
        // Format 0 sets no option at all, which is what selects the plain layout.
        if (c.format)
            SetNOption(c.format, 1);
        // Empty columns are Null: the table takes no zero-length text there.
        auto value = [](const char* v) { return *v ? text(v) : dao::Value(); };
        addRoof(number, {{u"Address1"_s, text("1 A St")}, {u"City"_s, value(c.city)},
                         {u"State"_s, value(c.state)}, {u"Zip"_s, value(c.zip)}});
        EXPECT_EQ(build({number}), QStringList{QString::fromUtf8(c.text)}) << c.format;
        ++number;
    }
}

TEST_F(OfficeLabels, UspsCapitalisesAndStripsPunctuationEverywhere)
{
    addOfficeHousehold();
    options({313, 314, 315, 318, 319, 518});
    EXPECT_EQ(build({17}),
              QStringList{u"ANN LEE|1 MAIN ST|SUITE 5|SPRINGFIELD IL 62701|HOME: 555-1000|"
                          "ANN@LEEORG|DEAN@ACMECOM|ANNIVERSARY: 6/9/2001|"_s});
}

TEST_F(OfficeLabels, AddressTypesBlockInDescriptionOrder)
{
    // The numbers run against the alphabet, Friends 1 and Clients 2, so the expected order can
    // come from the descriptions alone.
    addType(1, u"Friends"_s);
    addType(2, u"Clients"_s);
    // Type 0 has no description row and adds no line here; with nothing but type 0, as in
    // household 51, the heading is left out as well.
    addRoof(50, {{u"FirstName"_s, text("Al")}}, {0, 1, 2});
    addRoof(51, {{u"FirstName"_s, text("Bea")}}, {0});
    options({313, 515});
    EXPECT_EQ(build({50, 51}),
              (QStringList{u"Al|Address Types:|  Clients|  Friends|"_s, u"Bea|"_s}));
}

// The caption and the ": " are joined without a check for an empty caption: with "Colour" stored
// the line reads "Colour: blue", without it ": blue".
TEST_F(OfficeLabels, CustomCaptionNeverSetLeavesTheColon)
{
    addOfficeHousehold();
    options({384});
    EXPECT_EQ(build({17}), QStringList{u": blue|"_s});
}

TEST_F(HomeLabels, HomeLinesAndCaptions)
{
    // Address3 and Company are filled on purpose, so their absence from the Home labels comes from
    // the edition and not from empty columns.
    addRoof(17, {{u"RoofName"_s, text("John and Mary Smith")},
                 {u"sortName"_s, text("Smith")},
                 {u"Address1"_s, text("9 Elm")},
                 {u"City"_s, text("Troy")},
                 {u"Address3"_s, text("not printed at home")},
                 {u"Phone"_s, text("555-3000")},
                 {u"Company"_s, text("Office only")},
                 {u"Anniversary"_s, date(3964, 12, 24)},
                 {u"Notes"_s, text("dog")}});
    // Has no last name of its own. Office and Email2 are filled to show that Home passes them
    // over: option 323 takes WorkPhone here, and without a caption.
    addPerson(17, 4, {{u"FirstName"_s, text("John")},
                      {u"work"_s, text("Mill")},
                      {u"WorkPhone"_s, text("555-3001")},
                      {u"Office"_s, text("office phone")},
                      {u"Email"_s, text("j@x.org")},
                      {u"Email2"_s, text("second@x.org")}});
    const LineCase cases[] = {
        {{313}, 17, "John and Mary Smith|"},
        {{314}, 17, "9 Elm|Troy|"},
        {{315}, 17, "Phone: 555-3000|"},
        {{319}, 17, "Imp Date: 12/24|"},
        {{335, 328, 332, 342}, 17, ""},
        {{320}, 17, "dog|"},
        // The last name comes from the household's sort name.
        {{}, -4, "John Smith|"},
        {{337}, -4, "John Smith|Mill|"},
        {{323}, -4, "John Smith|555-3001|"},
        {{325}, -4, "John Smith|j@x.org|"},
        {{345, 339, 336}, -4, "John Smith|"},
    };
    for (const LineCase& c : cases) {
        // As in the Office table, each row must start from the defaults, under which the
        // individual's name line is on.
        clearOptions();
        options(c.on);
        const QStringList texts = build({c.id});
        const QString expected = QString::fromUtf8(c.text);
        if (expected.isEmpty())
            EXPECT_TRUE(texts.isEmpty()) << texts.join(u'/').toStdString();
        else
            EXPECT_EQ(texts, QStringList{expected}) << "first option " << *c.on.begin();
    }
}

// Three households for one rule: an individual gets the household's sort name as last name when it
// differs from RoofName. "Smith" equals "Smith" and gives "John"; "J Smith" differs from "smith"
// and gives "Jo smith", with the case kept as stored.
TEST_F(HomeLabels, SortNameRuleAndEmptyRoofName)
{
    addRoof(1, {{u"RoofName"_s, text("Smith")}, {u"sortName"_s, text("Smith")}});
    addPerson(1, 11, {{u"FirstName"_s, text("John")}});
    addRoof(2, {{u"RoofName"_s, text("J Smith")}, {u"sortName"_s, text("smith")}});
    addPerson(2, 12, {{u"FirstName"_s, text("Jo")}});
    addRoof(3, {{u"sortName"_s, text("Doe")}});
    addPerson(3, 13, {{u"FirstName"_s, text("Al")}});
    options({313});
    // Equal names give the first name alone; a Null RoofName counts as equal.
    EXPECT_EQ(build({-11, -12, -13}),
              (QStringList{u"John|"_s, u"Jo smith|"_s, u"Al|"_s}));
    // An empty RoofName still writes its (empty) name line.
    EXPECT_EQ(build({3}), QStringList{u"|"_s});
}

TEST_F(OfficeLabels, SecondBuildDuringTheYieldReturnsAtOnce)
{
    // Enough households for the build to let events through on its way; the timer below can run
    // nowhere else before the checks.
    for (int i = 1; i <= 150; ++i)
        addRoof(i, {{u"FirstName"_s, dao::Value(u"Name %1"_s.arg(i))}});
    options({313});
    bool nestedSawRunning = false;
    QList<int32_t> input{0};
    for (int i = 1; i <= 150; ++i)
        input.append(i);
    // A click that lands while the build yields asks for another build.
    QTimer::singleShot(0, [&] {
        nestedSawRunning = labelBuildRunning();
        LabelRun& run = labelRun();
        // The nested call shares the run with the build that is under way, so its input is put
        // back afterwards. Had the nested build really run, the arrays would hold one label
        // instead of 150.
        const QList<int32_t> saved = run.LabelSourceIds;
        run.LabelSourceIds = {0, 1};
        BuildLabelArray(run);
        run.LabelSourceIds = saved;
    });
    labelRun().LabelSourceIds = input;
    BuildLabelArray(labelRun());
    // True only if the timer fired inside the build, which shows that the test met the situation
    // it is about. The flag must be down again once the outer build has returned.
    EXPECT_TRUE(nestedSawRunning);
    EXPECT_FALSE(labelBuildRunning());
    EXPECT_EQ(labelRun().labelCount(), 150);
    // Read straight from the run, so the line end is the real carriage return and not the "|" that
    // build() puts in.
    EXPECT_EQ(labelRun().LabelTextArray[150], u"Name 150\r"_s);
}

TEST_F(OfficeLabels, AFailedBuildKeepsNoOlderLabel)
{
    addOfficeHousehold();
    options({313});
    // The same id three times gives three labels. They are what the failed build must not leave
    // behind.
    build({17, 17, 17});
    ASSERT_EQ(labelRun().labelCount(), 3);
    // With the database closed the next build runs into an error. The answer has to be queued
    // beforehand, as the error prompt appears inside BuildLabelArray.
    MainDatabase.close();
    scriptedPrompts().answer(u"Ignore"_s);
    labelRun().LabelSourceIds = {0, 17};
    BuildLabelArray(labelRun());
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_TRUE(scriptedPrompts().asked.first().title.contains(u"BuildLabelArray"_s));
    // After the failure the run looks as it does after an empty build: one empty text and one 0,
    // with none of the three older labels.
    EXPECT_EQ(labelRun().LabelTextArray, QStringList{QString()});
    EXPECT_EQ(labelRun().LabelIdArray, QList<int32_t>{0});
}

} // namespace
} // namespace pendrel::test
