// A Home edition database taken into the Office edition, by the first start
// of the Office edition and by File > Restore: the Office pages show what the
// Home edition's users typed (work text, work phone, last names, households
// named by a title alone), and further loads of the address book and further
// starts change nothing and ask nothing.

#include "shell/tests/shellfixture.h"
#include "shell/tests/findwait.h"

#include "addressbook/office/addressbookoe.h"
#include "data/schema/schema.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "tests/support/childprocess.h"
#include "tests/support/killedwriter.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// How the Home database comes into the Office edition.
enum class Way { FirstStart, Restore };

class HomeDatabaseInOffice : public ShellTest, public ::testing::WithParamInterface<Way>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBookRoom();
        useEdition(true);
    }

    void TearDown() override
    {
        shutDown();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }

    // A Home edition database at that path: households named by a title
    // alone and one named in full, individuals with work texts, work phones
    // and empty last names (as older versions stored them).
    void writeHomeDatabase(const QString& path) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        schema::writeStartingMainDatabase(path);
        dao::Database db(path);
        dao::SchemaEditor editor(db);
        editor.deleteField(u"Person"_s, u"LastName"_s);
        editor.addField(u"Person"_s, {u"LastName"_s, dao::FieldType::Text, 30, false, true});
        db.execute(u"delete from Roof"_s);
        db.execute(u"delete from RoofTypeAssignment"_s);
        const std::pair<const char16_t*, const char16_t*> households[] = {
            {u"Dr", u"Doctor"},          {u"Rev", u"Pastor"}, {u"Miss", u"Piano Teacher"},
            {u"Mr. and Mrs.", u"Nguyen"}, {u"Maria Garcia", u"Garcia"},
        };
        int number = 0;
        for (const auto& [name, listBy] : households) {
            ++number;
            db.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (?, ?, ?)"_s,
                       {number, QString::fromUtf16(name), QString::fromUtf16(listBy)});
            db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 0)"_s,
                       {number});
        }
        const struct
        {
            int roof;
            const char* first;
            const char* last;
            const char* work;
            const char* workPhone;
        } individuals[] = {
            {5, "Maria", "", "Garcia Bakery", "555-0101"},
            {5, "Luis", "Garcia", "City Hospital", nullptr},
            {1, "Sam", "", nullptr, "555-0103"},
            {4, "Linh", "", "Nguyen Tailors", "555-0104"},
        };
        number = 0;
        for (const auto& person : individuals) {
            const auto text = [](const char* value) {
                return value ? dao::Value(QString::fromUtf8(value)) : dao::Value();
            };
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, work, "
                       "WorkPhone, PersonListed, PersonSelected) values (?, ?, ?, ?, ?, ?, 0, 0)"_s,
                       {person.roof, ++number, text(person.first), text(person.last),
                        text(person.work), text(person.workPhone)});
        }
    }

    // Brings the Home database into the Office edition the way under test;
    // the program is running afterwards, its address book shown.
    frmMDI* takeHomeDatabaseIn()
    {
        if (GetParam() == Way::FirstStart) {
            writeHomeDatabase(at(u"documents/"_s + ProductName + u"/Data/qlnpnd.mdb"_s));
            scriptedPrompts().answer(vbYes);
            frmMDI* main = start();
            EXPECT_EQ(asked(), QStringList{u"Confirm Database Copy"_s});
            return main;
        }
        frmMDI* main = start();
        EXPECT_TRUE(asked().isEmpty());
        const QString backup = at(u"media/Home.pnd"_s);
        writeHomeDatabase(backup);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answerFile(backup);
        scriptedPrompts().answer(vbYes);
        scriptedPrompts().answer(vbOK);
        main->menuItem(u"mnuRestore"_s)->trigger();
        EXPECT_EQ(asked(), (QStringList{u"Restore Database"_s, u"Restoring Database"_s,
                                        u"Restore Complete"_s}));
        showAddressBookAgain(main);
        return main;
    }

    // The Home button, after a report: the address book loaded afresh.
    static void showAddressBookAgain(frmMDI* main)
    {
        CurrentActivity = u"A"_s;
        main->SetMenuOptions(u"Report"_s);
        main->PNOToolbar_ButtonClick(u"Home"_s);
        QCoreApplication::processEvents();
    }

    // Exits the program as the user does and starts it again.
    frmMDI* restart()
    {
        EXPECT_TRUE(shutDown());
        setProgramEnding(false);
        ShuttingDown = false;
        Forms::clear();
        frmMDI* main = start();
        QCoreApplication::processEvents();
        return main;
    }

    // The titles of the boxes and dialogs shown since the last clear.
    static QStringList asked()
    {
        QStringList titles;
        for (const auto& box : scriptedPrompts().asked)
            titles.append(box.kind == ScriptedPrompts::Asked::Kind::OpenFile ? box.file.title
                                                                            : box.title);
        return titles;
    }

    static AddressBookOE* book()
    {
        return dynamic_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
    }

    static QStringList lines(const AddressBookOE* book)
    {
        QStringList texts;
        for (int row = 0; row < book->listing->count(); ++row)
            texts.append(book->listing->entry(row).text);
        return texts;
    }

    // The lines Find (Edit > Find) lists for the text among the households'
    // names.
    static QStringList findNames(frmMDI* main, const QString& text)
    {
        main->menuItem(u"mnuSearch"_s)->trigger();
        auto* find = dynamic_cast<Form*>(Forms::find(u"frmSearchOE"_s));
        if (!find)
            return {u"<no Find window>"_s};
        find->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(text);
        find->findChild<QCheckBox*>(u"chkName"_s)->setChecked(true);
        find->findChild<QCheckBox*>(u"chkHouseholds"_s)->setChecked(true);
        find->findChild<QPushButton*>(u"cmdSearch"_s)->click();
        if (!waitForFind(find))
            return {u"<search without end>"_s};
        QStringList lines;
        const auto* list = find->findChild<QListWidget*>(u"lstFind"_s);
        for (int row = 0; list && row < list->count(); ++row)
            lines.append(list->item(row)->text());
        find->findChild<QPushButton*>(u"cmdClose"_s)->click();
        QCoreApplication::processEvents();
        return lines;
    }

    // Every name and work field of the households and individuals, one line
    // a row.
    static QStringList stored()
    {
        QStringList rows;
        const QString sql[] = {
            u"select RoofNumber, Title, FirstName, MiddleName, LastName, Company, Custom1 "
            "from Roof order by RoofNumber"_s,
            u"select PersonNumber, FirstName, LastName, work, WorkPhone, Custom1, Office "
            "from Person order by PersonNumber"_s,
        };
        for (const QString& query : sql) {
            dao::Recordset rs = MainDatabase.openRecordset(query, dao::RecordsetType::Snapshot);
            const QList<dao::FieldDef> fields = rs.fields();
            for (; !rs.eof(); rs.moveNext()) {
                QStringList values;
                for (const dao::FieldDef& field : fields) {
                    const dao::Value value = rs.field(field.name);
                    values.append(value.isNull() ? u"<null>"_s : value.toString());
                }
                rows.append(values.join(u" | "_s));
            }
        }
        return rows;
    }

    // The individual's Individuals page once its household and it are chosen.
    static void showIndividual(AddressBookOE* book, int roofNumber, const QString& firstName)
    {
        book->SelectListing(book->listing->rowOfRoof(roofNumber));
        for (int row = 0; row < book->lstPersons->count(); ++row)
            if (book->lstPersons->item(row)->text().contains(firstName))
                book->lstPersons->setCurrentRow(row);
        QCoreApplication::processEvents();
    }
};

TEST_P(HomeDatabaseInOffice, OfficePagesShowWhatTheHomeEditionHeldOnceAndForAll)
{
    frmMDI* main = takeHomeDatabaseIn();
    ASSERT_TRUE(main->isFormLoaded());
    AddressBookOE* office = book();
    ASSERT_NE(office, nullptr);

    // Every household has a line of its own, those named by a title alone
    // under their List By.
    QStringList listed = lines(office);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QStringList{u"Doctor"_s, u"Garcia, Maria"_s, u"Nguyen"_s, u"Pastor"_s,
                                   u"Piano Teacher"_s}));

    // Find finds them by that name.
    for (const QString& name : {u"Doctor"_s, u"Pastor"_s, u"Piano Teacher"_s, u"Nguyen"_s}) {
        SCOPED_TRACE(name.toStdString());
        QStringList found = findNames(main, name);
        EXPECT_TRUE(found.contains(name)) << found.join(u", "_s).toStdString();
    }
    // Find's window hands the address book over loaded anew.
    office = book();
    ASSERT_NE(office, nullptr);

    struct Shown
    {
        int roof;
        const char* first;
        const char* last;
        const char* work;   // the Work box: the work phone
        const char* custom1;   // the work text
    };
    const Shown shown[] = {
        {5, "Maria", "Garcia", "555-0101", "Garcia Bakery"},
        {5, "Luis", "Garcia", "", "City Hospital"},
        {1, "Sam", "Doctor", "555-0103", ""},
        {4, "Linh", "Nguyen", "555-0104", "Nguyen Tailors"},
    };
    for (const Shown& person : shown) {
        SCOPED_TRACE(person.first);
        showIndividual(office, person.roof, QString::fromUtf8(person.first));
        EXPECT_EQ(office->textOf(u"txtIndFirstName"_s), QString::fromUtf8(person.first));
        EXPECT_EQ(office->textOf(u"txtIndLastName"_s), QString::fromUtf8(person.last));
        EXPECT_EQ(office->textOf(u"txtIndWork"_s), QString::fromUtf8(person.work));
        EXPECT_EQ(office->textOf(u"txtIndCustom1"_s), QString::fromUtf8(person.custom1));
    }

    // What the Office user types since stays as typed: Maria's work text
    // taken away, Luis's replaced and his work phone given.
    for (const auto& [first, custom1, work] :
         {std::tuple{"Maria", u""_s, u"555-0101"_s},
          std::tuple{"Luis", u"Typed at the office"_s, u"555-0202"_s}}) {
        showIndividual(office, 5, QString::fromUtf8(first));
        office->cmdIndChange_Click();
        office->setTextOf(u"txtIndCustom1"_s, custom1);
        office->setTextOf(u"txtIndWork"_s, work);
        office->cmdIndOK_Click();
    }
    const QStringList after = stored();
    scriptedPrompts().asked.clear();

    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        showAddressBookAgain(main);
        ASSERT_NE(book(), nullptr);
        EXPECT_EQ(stored(), after);
    }
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        ASSERT_NE(book(), nullptr);
        EXPECT_EQ(stored(), after);
    }
    EXPECT_TRUE(asked().isEmpty()) << asked().join(u", "_s).toStdString();

    office = book();
    showIndividual(office, 5, u"Maria"_s);
    EXPECT_EQ(office->textOf(u"txtIndCustom1"_s), QString());
    showIndividual(office, 5, u"Luis"_s);
    EXPECT_EQ(office->textOf(u"txtIndCustom1"_s), u"Typed at the office"_s);
    EXPECT_EQ(office->textOf(u"txtIndWork"_s), u"555-0202"_s);
}

class HomeSaveUnfinished : public ShellTest
{
protected:
    void TearDown() override
    {
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }
};

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The Office edition's first start, answered Yes to copying the Home
// database, where another program left a save to that database unfinished
// and the Home folder may only be read: the copy cannot roll the save back
// there, so one box says why, and the start goes on with the Office
// edition's own database to its address book. The Home files stay as they
// were.
TEST_F(HomeSaveUnfinished, IsToldInOneBoxAndTheStartGoesOn)
{
    registerAddressBookRoom();
    useEdition(true);
    const QString folder = at(u"documents/"_s + ProductName + u"/Data"_s);
    const QString home = folder + u"/qlnpnd.mdb"_s;
    QDir().mkpath(folder);
    schema::writeStartingMainDatabase(home);
    ASSERT_TRUE(killWriterMidSave(
        home, "insert into Roof (RoofNumber, RoofName, SortName) values (500, 'Saved', 'Saved')",
        "with recursive n(i) as (select 1000 union all select i + 1 from n where i < 4000) "
        "insert into Roof (RoofNumber, RoofName, SortName) select i, printf('%.40c', 'u'), "
        "'Unsaved' from n"));
    openToEveryone(at(QString()));
    for (const QString& file : {home, home + u"-journal"_s})
        ::chmod(QFile::encodeName(file).constData(), 0644);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QByteArray database = bytesOf(home);
    const QByteArray journal = bytesOf(home + u"-journal"_s);

    const int result = runAsOrdinaryUser(at(u"documents"_s), [&] {
        QStringList titles;
        scriptedPrompts().onAsk = [&] {
            const auto& asked = scriptedPrompts().asked.last();
            titles.append(asked.title);
            // An error box is left with Abort, so that a loop of them ends.
            if (asked.isMsgBox2)
                scriptedPrompts().answer(u"Abort"_s);
            else
                scriptedPrompts().answer(asked.title == u"Confirm Database Copy"_s ? vbYes : vbOK);
        };
        try {
            start();
            QCoreApplication::processEvents();
        } catch (const ProgramEnd&) {
            return 3;
        }
        scriptedPrompts().onAsk = {};
        if (titles != QStringList{u"Confirm Database Copy"_s, u"Unfinished Save"_s}) {
            ADD_FAILURE() << "told: " << titles.join(u", "_s).toStdString();
            return 1;
        }
        if (!MainDatabase.isOpen() || !Forms::find(u"AddressBookOE"_s))
            return 2;
        shutDown();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_NE(result, -1) << "no ordinary user's process could be started";
    EXPECT_EQ(result, 0) << "1: other boxes than the two; 2: no database or address book after "
                            "them; 3: the start ended";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_EQ(bytesOf(home), database);
    EXPECT_EQ(bytesOf(home + u"-journal"_s), journal);
}

INSTANTIATE_TEST_SUITE_P(Ways, HomeDatabaseInOffice,
                         ::testing::Values(Way::FirstStart, Way::Restore),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return info.param == Way::FirstStart ? "FirstStart" : "Restore";
                         });

} // namespace
} // namespace pendrel::test
