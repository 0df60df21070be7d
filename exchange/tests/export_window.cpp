// The export window: its options, the format switch, Browse, the checks of
// OK in their order, the replace question and the hand-over to the exports.

#include "exchange/export/frmexport.h"
#include "exchange/exchangewindows.h"
#include "exchange/tests/exportfixture.h"
#include "tests/support/layoutcheck.h"

#include "addressbook/types/ticklist.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "platform/forms/formcatalog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

namespace {

// Starts each test with four households and two types, so that the list of types has three entries
// with the one for households without a type.
class ExportWindow : public HomeExport
{
protected:
    void SetUp() override
    {
        // The base comes first, since the households need the main database to be there.
        HomeExport::SetUp();
        addFourHouseholds();
    }

    frmExport* open() { return Forms::create<frmExport>(); }

    // The tests append a file name directly to this text, so it has to end with a separator.
    static QString documents() { return GetSpecialFolder(nullptr, 5); }
};

} // namespace

// The function cuts four characters without looking for a dot: "names" loses "ames" and becomes
// "n.mdb". Texts of two or three characters have the extension appended, blank ones stay as they
// are, and a name that already ends in the extension keeps its own case.
TEST(FormatFileName, SwitchesTheLastFourCharacters)
{
    struct Case
    {
        QString text;
        QString extension;
        QString expected;
    };
    const Case cases[] = {
        {u"names.txt"_s, u".csv"_s, u"names.csv"_s},
        {u"names.txt"_s, u".mdb"_s, u"names.mdb"_s},
        {u"Names.CSV"_s, u".csv"_s, u"Names.CSV"_s},
        {u"names"_s, u".mdb"_s, u"n.mdb"_s},
        {u"   "_s, u".csv"_s, u"   "_s},
        {u""_s, u".mdb"_s, u""_s},
        {u"ab"_s, u".csv"_s, u"ab.csv"_s},
        {u"abc"_s, u".mdb"_s, u"abc.mdb"_s},
        {u"/home/x/club.csv"_s, u".mdb"_s, u"/home/x/club.mdb"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFileName(c.text, c.extension), c.expected) << c.text.toStdString();
}

// Several rows break more than one rule at once, and the text returned shows which rule comes
// first: empty name, ending, main database name, types, template. An empty text means the choice
// passes.
TEST(ExportChecks, RefuseInTheirOrder)
{
    struct Case
    {
        QString name;
        bool access;
        bool ticked;
        bool templateFound;
        QString text;
    };
    // The third value of a row is whether a type is ticked. With access false neither the ending
    // nor the template matters, but the main database name is refused all the same: qlnpnd.mdb
    // fails and qlnpnd.csv passes.
    const Case cases[] = {
        {u""_s, true, false, false, u"Must enter database name!"_s},
        {u"qlnpnd.csv"_s, true, false, false, u"Database name must end with '.mdb'."_s},
        {u"QlnPnd.MDB"_s, true, false, false, u"Can not use main database name!"_s},
        {u"qlnpnd.mdb"_s, false, true, true, u"Can not use main database name!"_s},
        {u"qlnpnd.csv"_s, false, true, true, u""_s},
        {u"out.mdb"_s, true, false, false, u"Must select at least one address type!"_s},
        {u"out.mdb"_s, true, true, false, u"Export database shell not found. Reinstall Korvex!"_s},
        {u"out.txt"_s, false, true, false, u""_s},
        {u"out"_s, false, true, false, u""_s},
        {u"out.MDB"_s, true, true, true, u""_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkExportChoice(c.name, c.access, c.ticked, c.templateFound).text, c.text)
            << c.name.toStdString();
}

// Formats 2 and 3 open as database, while 0, 1 and no stored value open as comma-delimited. For
// individuals 0 unticks the box; 1, 5 and no value tick it. An empty folder gives way to the
// documents folder.
TEST_F(ExportWindow, OpensWithTheStoredOptionsOrTheirDefaults)
{
    struct Case
    {
        std::optional<int> format;
        std::optional<int> individuals;
        QString folder;
        bool access;
        QString fileName;
        bool ticked;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, u""_s, false, u"Export Names.csv"_s, true},
        {1, 0, u"/lists/"_s, false, u"Export Names.csv"_s, false},
        {0, 1, u""_s, false, u"Export Names.csv"_s, true},
        {2, 0, u"/lists/"_s, true, u"Export Names.mdb"_s, false},
        {3, 5, u""_s, true, u"Export Names.mdb"_s, true},
    };
    for (const Case& c : cases) {
        // Unloading a window stores its options. Without emptying both tables, the second round
        // and those after it would read what the last window left, and a missing value could not
        // be tested.
        MainDatabase.execute(u"delete from NumberOptions"_s);
        MainDatabase.execute(u"delete from StringOptions"_s);
        if (c.format)
            SetNOption(601, QVariant(*c.format));
        if (c.individuals)
            SetNOption(602, QVariant(*c.individuals));
        SetSOption(600, c.folder);
        frmExport* window = open();
        EXPECT_EQ(window->optAccess->isChecked(), c.access);
        EXPECT_EQ(window->optCSV->isChecked(), !c.access);
        EXPECT_EQ(window->txtFileName->text(), c.fileName);
        EXPECT_EQ(window->chkInd->isChecked(), c.ticked);
        EXPECT_EQ(window->Tag, c.folder.isEmpty() ? documents() : c.folder);
        EXPECT_EQ(window->ExportCount, 0);
        // Every type ticked, "No Types Assigned" first.
        EXPECT_EQ(window->tickedTypes(), (QList<int32_t>{0, 7, 3}));
        Forms::unload(window);
    }
}

// Cancel stores the options just as any other unload does. The second window proves that they are
// read back, as it opens with the .mdb name.
TEST_F(ExportWindow, StoresItsOptionsAtEveryUnload)
{
    frmExport* window = open();
    window->optAccess->setChecked(true);
    // Setting a button from code does not send Qt's clicked signal, so the tests call the handler
    // themselves where its effect is wanted.
    window->optAccess_Click();
    window->chkInd->setChecked(false);
    window->cmdCancel_Click();
    EXPECT_EQ(GetNOption(601, -1), 2);
    EXPECT_EQ(GetNOption(602, -1), 0);
    EXPECT_EQ(GetSOption(600), documents());

    window = open();
    EXPECT_EQ(window->txtFileName->text(), u"Export Names.mdb"_s);
    window->optCSV->setChecked(true);
    window->optCSV_Click();
    window->chkInd->setChecked(true);
    Forms::unload(window);
    EXPECT_EQ(GetNOption(601, -1), 1);
    EXPECT_EQ(GetNOption(602, -1), 1);
}

// Select All acts on the list, but the list does not act back on it. OK therefore has to go by the
// types really ticked, not by the state of this box.
TEST_F(ExportWindow, SelectAllTicksAndUnticksEveryType)
{
    frmExport* window = open();
    window->chkSelectAll->setChecked(false);
    window->chkSelectAll_Click();
    EXPECT_TRUE(window->tickedTypes().isEmpty());
    window->chkSelectAll->setChecked(true);
    window->chkSelectAll_Click();
    EXPECT_EQ(window->tickedTypes().size(), 3);

    // Unticking by hand leaves Select All ticked, and OK still refuses.
    window->lstTypes->setAllTicked(false);
    EXPECT_TRUE(window->chkSelectAll->isChecked());
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_EQ(titlesAsked(), QStringList{u"No Address Type Selected"_s});
    EXPECT_EQ(scriptedPrompts().asked[0].style, 48);
    // A refusal leaves the window open so that the user can mend the choice.
    EXPECT_TRUE(window->isFormLoaded());
}

TEST_F(ExportWindow, ABareNameGoesIntoTheStoredFolderOrTheDocuments)
{
    SetSOption(600, mTargets + u'/');
    frmExport* window = open();
    // The blanks around the name must be dropped, as the file is then looked for under club.csv
    // exactly.
    window->txtFileName->setText(u"  club.csv  "_s);
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_TRUE(QFile::exists(target(u"club.csv"_s)));
    EXPECT_FALSE(window->isFormLoaded() && window->isVisible());

    // The stored folder is gone: the documents folder takes the file.
    SetSOption(600, mTargets + u"/gone/"_s);
    // A new window is needed: the folder is read from the options when the window opens and kept
    // in its Tag.
    window = open();
    window->txtFileName->setText(u"club2.csv"_s);
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_TRUE(QFile::exists(documents() + u"club2.csv"_s));
    // This file lies in the documents folder and not among the test's targets, so it is removed by
    // hand.
    QFile::remove(documents() + u"club2.csv"_s);
}

// The name is compared without its folder and without regard to case, so QLNPND.mdb is refused
// even in a folder where no main database lies. The same name with .csv is allowed.
TEST_F(ExportWindow, RefusesTheMainDatabaseNameInAnyFolder)
{
    frmExport* window = open();
    window->optAccess->setChecked(true);
    window->txtFileName->setText(mTargets + u"/QLNPND.mdb"_s);
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_EQ(scriptedPrompts().asked.last().text, u"Can not use main database name!"_s);
    EXPECT_TRUE(filesIn(mTargets).isEmpty());

    window->optCSV->setChecked(true);
    window->txtFileName->setText(mTargets + u"/qlnpnd.csv"_s);
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_EQ(filesIn(mTargets), QStringList{u"qlnpnd.csv"_s});
}

// OK fails for the database format and leaves the window open; the same window then exports after
// a switch of format, which shows that the template is looked for only when it is needed.
TEST_F(ExportWindow, AMissingTemplateBlocksOnlyTheDatabaseFormat)
{
    QFile::remove(mProgram + u"/data/Export.mdb"_s);
    frmExport* window = open();
    window->optAccess->setChecked(true);
    window->txtFileName->setText(target(u"out.mdb"_s));
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_EQ(titlesAsked(), QStringList{u"Export Database Shell Not Found"_s});
    EXPECT_TRUE(window->isFormLoaded());

    window->optCSV->setChecked(true);
    // The handler also turns out.mdb into out.csv in the name box, which is why the file found
    // below has that name.
    window->optCSV_Click();
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_EQ(filesIn(mTargets), QStringList{u"out.csv"_s});
}

// No must leave both the old file and the window as they were. Yes then goes on from the same
// window without anything being entered again.
TEST_F(ExportWindow, AsksBeforeReplacingAFile)
{
    const QString path = target(u"names.mdb"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    frmExport* window = open();
    window->optAccess->setChecked(true);
    window->txtFileName->setText(path);
    scriptedPrompts().answer(vbNo);
    window->cmdOK_Click();
    EXPECT_EQ(fileBytes(path), "old");
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Database Exists"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text, u"File already exists. Do you want to replace it?"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].style, 292);
    ASSERT_TRUE(window->isFormLoaded());

    scriptedPrompts().asked.clear();
    // The order of the answers is the order of the boxes: first the replace question, then the
    // success message.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    window->cmdOK_Click();
    EXPECT_EQ(titlesAsked(), (QStringList{u"Database Exists"_s, u"Export Successful"_s}));
    EXPECT_NE(fileBytes(path), "old");
    EXPECT_EQ(window->ExportCount, 4);   // every type ticked: all four households
}

// Goes through both ways out of the file dialog: a choice that changes name and format together,
// and a cancel that changes neither.
TEST_F(ExportWindow, BrowseProposesThePathAndFollowsTheChosenFilter)
{
    frmExport* window = open();
    window->txtFileName->setText(u"club.csv"_s);
    // The chosen name still ends in .csv while the second filter is the database one. The filter
    // wins, so the name box must end up with club.mdb.
    scriptedPrompts().answerFile(target(u"club.csv"_s), 2);
    window->cmdBrowse_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const FileChoice asked = scriptedPrompts().asked[0].file;
    EXPECT_EQ(asked.title, u"Export To"_s);
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.defaultExt, u"csv"_s);
    // A bare name is proposed with the folder in front, so the dialog starts where OK would put
    // the file.
    EXPECT_EQ(asked.fileName, documents() + u"club.csv"_s);
    EXPECT_EQ(asked.initialFolder, window->Tag);
    // The database filter chosen: the format follows and the name with it.
    EXPECT_TRUE(window->optAccess->isChecked());
    EXPECT_EQ(window->txtFileName->text(), target(u"club.mdb"_s));

    // Browse again proposes that full path; Cancel changes nothing.
    scriptedPrompts().answerFile(std::nullopt);
    window->cmdBrowse_Click();
    EXPECT_EQ(scriptedPrompts().asked[1].file.fileName, target(u"club.mdb"_s));
    // The filter proposed follows the format now set: 1 before the switch, 2 after it.
    EXPECT_EQ(scriptedPrompts().asked[1].file.filterIndex, 2);
    EXPECT_EQ(window->txtFileName->text(), target(u"club.mdb"_s));
    EXPECT_TRUE(window->optAccess->isChecked());
}

TEST_F(ExportWindow, TheCatalogMakesTheWindowByName)
{
    // Registration has to come first, because create finds the window by its name alone.
    registerExchangeWindows();
    Form* window = FormCatalog::create(u"frmExport"_s, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->name(), u"frmExport"_s);
    EXPECT_EQ(window->windowTitle(), u"Export Listings"_s);
    FormCatalog::clear();
}

TEST_F(ExportWindow, ControlsFitTheWindow)
{
    frmExport* window = open();
    // Shown before the check, since Qt settles the sizes and places of the controls when a window
    // is shown.
    window->show();
    EXPECT_EQ(layoutFaults(window), QStringList());
}
