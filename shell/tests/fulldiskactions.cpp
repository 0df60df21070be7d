// A disk that fills once the program has started: each of the user's
// commands that would write (Add, Change > OK, an import, a report, a print
// to PDF, a move of the database, the custom field headings, labels to the
// preview and to PDF) says so in one box of the program's words naming the
// folder that lacks room, leaves the windows as they were, the database open
// and the databases as they were, and goes through once there is room
// again. Both editions, on the program as it is wired and started.

#include "shell/tests/shellfixture.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/frmcustomfields.h"
#include "addressbook/office/officedisplay.h"
#include "data/folders/databasefolders.h"
#include "data/schema/startingfiles.h"
#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmimport.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "platform/dao/recordset.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "shell/addressbookhost.h"
#include "shell/frmoptions.h"
#include "shell/programwiring.h"
#include "tests/support/childprocess.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 30;

// Every table of a database and every row of each, in stored order: what
// must be as it was after a command that found no room.
QStringList everyRow(dao::Database& database)
{
    QStringList rows;
    dao::Recordset tables = database.openRecordset(
        u"select name from sqlite_master where type = 'table' order by name"_s,
        dao::RecordsetType::Snapshot);
    QStringList names;
    for (; !tables.eof(); tables.moveNext())
        names.append(tables.field(u"name"_s).toString());
    for (const QString& name : names) {
        rows.append(u"table "_s + name);
        dao::Recordset rs = database.openRecordset(
            u"select * from ["_s + name + u"] order by rowid"_s, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (const dao::FieldDef& field : rs.fields()) {
                const dao::Value value = rs.field(field.name);
                values.append(value.isNull() ? u"(null)"_s : value.toString());
            }
            rows.append(values.join(u'|'));
        }
    }
    return rows;
}

qint64 count(const QString& sql)
{
    return MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot)
        .field(u"n"_s)
        .toLongLong();
}

// The box that tells of a full disk once the program has started.
QString noRoomText(const QString& folder)
{
    return u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s + folder
           + u"\r\n\r\nKorvex Pendrel could not finish what you asked, and has kept everything "
             "that was saved before.  Make room on that disk, then try again."_s;
}

// Runs the events already posted: the commands the user gave.
void deliver()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Chooses a menu command as the event loop delivers it.
void choose(const QString& item)
{
    QMetaObject::invokeMethod(frmMDI::instance()->menuItem(item), "trigger", Qt::QueuedConnection);
    deliver();
}

class FullDiskAfterTheStart : public ShellTest
{
public:
    using ShellTest::at;
    bool office = false;

    QString documents() const { return at(u"documents"_s); }
    QString filler() const { return at(u"documents/filler"_s); }
    QString pdfFolder() const { return at(u"documents/Printouts"_s); }
    QString source() const { return at(u"source.mdb"_s); }
    QString moved() const { return at(u"documents/Moved"_s); }
    QString temp() const { return at(u"documents/Temp"_s); }

    // What a command saw in a window of its own before it closed it.
    QStringList seen;

    Form* book() const { return loadedAddressBook(); }
    QWidget* control(const QString& name) const
    {
        if (auto* window = dynamic_cast<AddressBookOE*>(book()))
            return window->control(name);
        if (auto* window = dynamic_cast<AddressBook*>(book()))
            return window->control(name);
        return nullptr;
    }
    // A control of the address book by its name in the running edition.
    QWidget* edition(const QString& home, const QString& officeName) const
    {
        return control(office ? officeName : home);
    }
    void click(QWidget* button) const
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void type(const QString& box, const QString& text) const
    {
        auto* line = qobject_cast<QLineEdit*>(control(box));
        ASSERT_NE(line, nullptr) << box.toStdString();
        line->setText(text);
    }

    // What the address book shows: its title, its name box, its listing.
    QStringList bookState() const
    {
        Form* window = book();
        if (!window)
            return {u"no address book"_s};
        const auto* name = qobject_cast<QLineEdit*>(control(u"txtName"_s));
        const auto* listing = qobject_cast<const QAbstractItemView*>(lstAddressBook(window));
        return {window->windowTitle(), u"visible=%1"_s.arg(window->isVisible()),
                u"name=%1"_s.arg(name ? name->text() : QString()),
                u"rows=%1"_s.arg(listing ? listing->model()->rowCount() : -1)};
    }

    // What the main window shows: the activity, its windows, its pointer,
    // and the database the program holds.
    QStringList screenState() const
    {
        frmMDI* main = frmMDI::instance();
        const Form* report = Forms::find(u"frmAddressRpt"_s);
        const Form* labels = Forms::find(u"frmLabels"_s);
        const Form* preview = frmEnvix::loadedInstance();
        return bookState()
               + QStringList{u"activity=%1"_s.arg(CurrentActivity),
                             u"report=%1"_s.arg(report && report->isVisible()),
                             u"labels=%1"_s.arg(labels && labels->isVisible()),
                             u"preview=%1"_s.arg(preview && preview->isVisible()),
                             u"busy=%1"_s.arg(main->cursor().shape() == Qt::WaitCursor),
                             u"pdfs=%1"_s.arg(QDir(pdfFolder()).entryList(QDir::Files | QDir::Hidden).join(u',')),
                             u"database=%1"_s.arg(MainDatabase.isOpen() ? MainDatabase.path()
                                                                        : u"closed"_s)};
    }

    // Gives a command (`open`) and, once the modal window of that class
    // shows, does what the user does there.
    template <class Window>
    static void whileShows(const QString& name, const std::function<void(Window&)>& act,
                           const std::function<void()>& open)
    {
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* window = qobject_cast<Window*>(Forms::find(name));
            if (!window || !window->isVisible())
                return;
            poll.stop();
            act(*window);
        });
        poll.start();
        open();
    }

    // Chooses Tools > Import and, once its modal window shows, does what
    // the user does there.
    void whileImportShows(const std::function<void(frmImport&)>& act) const
    {
        whileShows<frmImport>(u"frmImport"_s, act, [] { choose(u"mnuImport"_s); });
    }

    // Opens Reports > Labels and Envelopes on every household of the book,
    // the labels' temporary files kept on the small disk.
    void openLabelsOnEveryHousehold() const
    {
        ASSERT_TRUE(QDir().mkpath(temp()));
        qputenv("TMPDIR", QFile::encodeName(temp()));
        setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        // Labels of the household's name and address, without the hints.
        SetNOption(313, 1);
        SetNOption(314, 1);
        SetNOption(906, 0);
        SetNOption(908, 0);
        choose(u"mnuLabels"_s);
        auto* labels = qobject_cast<frmLabels*>(Forms::find(u"frmLabels"_s));
        ASSERT_NE(labels, nullptr);
        labels->cmdLabelsSelect->click();
    }

    // Makes the disk full but for what a write cannot use.
    void fillTheDisk() const
    {
        QFile file(filler());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (file.write(block) == block.size() && file.flush()) {
        }
    }
};

// One command of the user's, in the steps the test takes it through.
struct Action
{
    const char* name;
    // Brings the program to where the command is given, with room left.
    std::function<void(FullDiskAfterTheStart&)> prepare;
    // Queues the answers to the dialogs of the command itself, if any.
    std::function<void(FullDiskAfterTheStart&)> script;
    // Gives the command: the same each time.
    std::function<void(FullDiskAfterTheStart&)> command;
    // The folder that the box names.
    std::function<QString(FullDiskAfterTheStart&)> folder;
    // Checks, once there was room, that the command did its work.
    std::function<void(FullDiskAfterTheStart&)> wentThrough;
    // Queues the answers to what the command says once it goes through.
    std::function<void()> answersOnceThrough = {};
    // Checks, after the command found no room, what it saw in its windows.
    std::function<void(FullDiskAfterTheStart&)> afterNoRoom = {};
    // Once there is room again and before the command is given again: what
    // the user does next goes through.
    std::function<void(FullDiskAfterTheStart&)> goesOn = {};
    // A command of the Office edition alone.
    bool officeOnly = false;
};

void pressOK(FullDiskAfterTheStart& t)
{
    t.click(t.edition(u"cmdOK"_s, u"cmdOK(0)"_s));
}

QString databaseFolder(FullDiskAfterTheStart&)
{
    return QFileInfo(MainDatabase.path()).absolutePath();
}

// The household edited under that name is stored once, and the edit is over.
void expectStored(FullDiskAfterTheStart& t, const QString& name)
{
    EXPECT_EQ(count(u"select count(*) as n from Roof where '%1' in (RoofName, FirstName)"_s.arg(
                  name)),
              1);
    EXPECT_EQ(t.book()->windowTitle(), u"Address Listings"_s);
}

// A household added through the address book is stored.
void addGoesThrough(FullDiskAfterTheStart& t)
{
    scriptedPrompts().asked.clear();
    t.click(t.edition(u"cmdAdd"_s, u"cmdAdd(1)"_s));
    t.type(u"txtName"_s, u"Added Next"_s);
    if (!t.office)
        t.type(u"txtSortName"_s, u"Next, Added"_s);
    pressOK(t);
    expectStored(t, u"Added Next"_s);
    for (const auto& box : scriptedPrompts().asked)
        ADD_FAILURE() << "told: " << box.title.toStdString() << ": " << box.text.toStdString();
}

// Tools > Options > Browse for new Database Location into the folder
// "Moved", then Cancel; what the dialog showed after the Browse is seen.
void browseAndCancel(FullDiskAfterTheStart& t)
{
    t.whileShows<frmOptions>(
        u"frmOptions"_s,
        [&](frmOptions& options) {
            options.btnBrowse->click();
            t.seen = {u"ok=%1"_s.arg(options.cmdOK->isEnabled()),
                      u"cancel=%1"_s.arg(options.cmdCancel->isEnabled()),
                      u"location=%1"_s.arg(options.lblDatabaseLocation->text())};
            options.cmdCancel->click();
        },
        [] { choose(u"mnu_Options"_s); });
}

// Tools > Custom Fields: a heading typed in the first box, then OK; what the
// dialog shows after OK is seen, and Cancel closes a dialog still open.
void typeAHeading(FullDiskAfterTheStart& t)
{
    t.whileShows<frmCustomFields>(
        u"frmCustomFields"_s,
        [&](frmCustomFields& dialog) {
            dialog.boxes.first()->setText(u"Newly Headed"_s);
            QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdOK"_s), Qt::LeftButton);
            const bool open = Forms::find(u"frmCustomFields"_s) != nullptr;
            t.seen = {u"open=%1"_s.arg(open)};
            if (open) {
                t.seen.append(u"typed=%1"_s.arg(dialog.boxes.first()->text()));
                QTest::mouseClick(dialog.findChild<QPushButton*>(u"cmdCancel"_s),
                                  Qt::LeftButton);
            }
        },
        [] { choose(u"mnuEditCustom"_s); });
}

frmLabels* labelWindow()
{
    return qobject_cast<frmLabels*>(Forms::find(u"frmLabels"_s));
}

// The preview's labels printed with the toolbar's Print, OK in the range
// dialog.
void printThePreview(FullDiskAfterTheStart&)
{
    frmMDI* main = frmMDI::instance();
    FullDiskAfterTheStart::whileShows<frmPrint>(
        u"frmPrint"_s, [](frmPrint& dialog) { dialog.cmdOK->click(); },
        [main] {
            QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Print"_s)),
                              Qt::LeftButton);
        });
}

const Action kActions[] = {
    {"Add",
     [](FullDiskAfterTheStart& t) {
         t.click(t.edition(u"cmdAdd"_s, u"cmdAdd(1)"_s));
         t.type(u"txtName"_s, u"Newly Added"_s);
         if (!t.office)
             t.type(u"txtSortName"_s, u"Added, Newly"_s);
     },
     {}, pressOK, databaseFolder,
     [](FullDiskAfterTheStart& t) { expectStored(t, u"Newly Added"_s); }},
    {"Change",
     [](FullDiskAfterTheStart& t) {
         t.click(t.edition(u"cmdChange"_s, u"cmdChange(1)"_s));
         t.type(u"txtName"_s, u"Changed"_s);
     },
     {}, pressOK, databaseFolder,
     [](FullDiskAfterTheStart& t) { expectStored(t, u"Changed"_s); }},
    {"Import",
     [](FullDiskAfterTheStart& t) {
         // Once opened and closed, as in an earlier run: the places of the
         // windows it closes are stored as they are.
         t.whileImportShows([](frmImport& window) { window.CommandCancel->click(); });
         schema::writeStartingMainDatabase(t.source());
         dao::Database source(t.source());
         source.execute(u"delete from Person"_s);
         source.execute(u"delete from Roof"_s);
         for (int key = 1; key <= 5; ++key)
             source.execute(u"insert into Roof (RoofNumber, RoofName, SortName, FirstName, "
                            "LastName) values (?, ?, ?, 'Imported', ?)"_s,
                            {key, u"Imported %1"_s.arg(key), u"Imported %1"_s.arg(key),
                             QString::number(key)});
     },
     {},
     [](FullDiskAfterTheStart& t) {
         t.whileImportShows([&](frmImport& window) {
             window.OptionImportPendrel->click();
             window.TextFileLocation->setText(t.source());
             QTest::mouseClick(window.CommandImport, Qt::LeftButton);
         });
     },
     databaseFolder,
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(count(u"select count(*) as n from Roof where FirstName = 'Imported'"_s), 5);
         ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
         EXPECT_EQ(scriptedPrompts().asked.last().title, u"Import Successful"_s);
         EXPECT_EQ(t.bookState().value(3), u"rows=%1"_s.arg(kHouseholds + 6));
     },
     [] { scriptedPrompts().answer(vbOK); }},
    {"Report",
     [](FullDiskAfterTheStart&) {},
     {},
     [](FullDiskAfterTheStart&) { choose(u"mnuAddress"_s); },
     databaseFolder,
     [](FullDiskAfterTheStart&) {
         const Form* report = Forms::find(u"frmAddressRpt"_s);
         EXPECT_TRUE(report && report->isVisible());
         EXPECT_EQ(CurrentActivity, u"A"_s);
     },
     [] { scriptedPrompts().answer(u"OK"_s); }},   // the report's one-time hint
    {"PrintToPdf",
     [](FullDiskAfterTheStart& t) {
         ASSERT_TRUE(QDir().mkpath(t.pdfFolder()));
         scriptedPrompts().answer(u"OK"_s);   // the report's hint
         choose(u"mnuAddress"_s);
         ASSERT_TRUE(Forms::find(u"frmAddressRpt"_s));
         installPrinters({std::make_shared<PdfPrinter>()});
     },
     [](FullDiskAfterTheStart& t) {
         PrintChoice choice;
         choice.printerName = u"Print to PDF"_s;
         choice.outputFile = t.pdfFolder() + u"/Addresses.pdf"_s;
         scriptedPrompts().answerPrint(choice);
     },
     [](FullDiskAfterTheStart&) { choose(u"mnuPrint"_s); },
     [](FullDiskAfterTheStart& t) { return t.pdfFolder(); },
     [](FullDiskAfterTheStart& t) {
         EXPECT_TRUE(QFileInfo(t.pdfFolder() + u"/Addresses.pdf"_s).size() > 0);
     }},
    {"CommaDelimitedImport",
     [](FullDiskAfterTheStart& t) {
         QFile csv(t.at(u"source.csv"_s));
         ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
         csv.write("Name,Street,City\r\n");
         for (int row = 1; row <= 20; ++row)
             csv.write(u"Imported %1,%1 Elm Street,Springfield\r\n"_s.arg(row).toUtf8());
         csv.close();
         SetNOption(524, 1);   // no question before the window
         // Once opened and closed, as in an earlier run.
         t.whileImportShows([](frmImport& window) { window.CommandCancel->click(); });
     },
     {},
     [](FullDiskAfterTheStart& t) {
         t.whileImportShows([&](frmImport& window) {
             const QPointer<frmImport> self(&window);
             window.OptionImportCD->click();
             window.TextFileLocation->setText(t.at(u"source.csv"_s));
             FullDiskAfterTheStart::whileShows<frmCommaDelimitedImport>(
                 u"frmCommaDelimitedImport"_s,
                 [&](frmCommaDelimitedImport& columns) {
                     t.seen = {u"rows=%1"_s.arg(columns.ListView1->model()->rowCount()),
                               u"columns=%1"_s.arg(columns.ListView1->model()->columnCount())};
                     columns.CommandCancel->click();
                 },
                 [&] { QTest::mouseClick(window.CommandImport, Qt::LeftButton); });
             const bool open = self && self->isVisible();
             t.seen.append(u"import=%1"_s.arg(open));
             if (open)
                 self->CommandCancel->click();
         });
     },
     databaseFolder,
     [](FullDiskAfterTheStart& t) {
         // Cancel there ends the import.
         EXPECT_EQ(t.seen, (QStringList{u"rows=21"_s, u"columns=3"_s, u"import=0"_s}));
     },
     {},
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(t.seen, QStringList{u"import=1"_s}) << "the columns never showed empty";
     }},
    {"CommaDelimitedRowsImported",
     [](FullDiskAfterTheStart& t) {
         QFile csv(t.at(u"source.csv"_s));
         ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
         for (int row = 1; row <= 20; ++row)
             csv.write(u"Imported%1,%1 Elm Street\r\n"_s.arg(row).toUtf8());
         csv.close();
         SetNOption(524, 1);   // no question before the window
         t.whileImportShows([](frmImport& window) { window.CommandCancel->click(); });
     },
     {},
     [](FullDiskAfterTheStart& t) {
         // The disk fills once the rows are listed, as the import begins.
         const bool full = QFile::remove(t.filler());
         t.whileImportShows([&](frmImport& window) {
             const QPointer<frmImport> self(&window);
             window.OptionImportCD->click();
             window.TextFileLocation->setText(t.at(u"source.csv"_s));
             FullDiskAfterTheStart::whileShows<frmCommaDelimitedImport>(
                 u"frmCommaDelimitedImport"_s,
                 [&](frmCommaDelimitedImport& columns) {
                     const QPointer<frmCommaDelimitedImport> open(&columns);
                     // The first column is the last name.
                     FullDiskAfterTheStart::whileShows<frmColumnSelect>(
                         u"frmColumnSelect"_s,
                         [](frmColumnSelect& chooser) {
                             const auto found =
                                 chooser.ListItems->findItems(u"Last Name"_s, Qt::MatchExactly);
                             ASSERT_FALSE(found.isEmpty());
                             chooser.ListItems->setCurrentItem(found.first());
                             chooser.CommandOk->click();
                         },
                         [&] { columns.ListView1_ColumnClick(1); });
                     if (full)
                         t.fillTheDisk();
                     QTest::mouseClick(columns.CommandImport, Qt::LeftButton);
                     if (open)
                         open->CommandCancel->click();
                 },
                 [&] { QTest::mouseClick(window.CommandImport, Qt::LeftButton); });
             if (self && self->isVisible())
                 self->CommandCancel->click();
         });
     },
     databaseFolder,
     [](FullDiskAfterTheStart&) {
         EXPECT_EQ(count(u"select count(*) as n from Roof where LastName like 'Imported%'"_s), 20);
     },
     [] { scriptedPrompts().answer(vbOK); },
     {}, {}, true},
    {"BackUpOntoAnotherDisk",
     [](FullDiskAfterTheStart& t) { ASSERT_TRUE(QDir().mkpath(t.at(u"media"_s))); },
     [](FullDiskAfterTheStart& t) { scriptedPrompts().answerFile(t.at(u"media/Backup.pnd"_s)); },
     [](FullDiskAfterTheStart&) { choose(u"mnuBackUp"_s); },
     databaseFolder,
     [](FullDiskAfterTheStart& t) {
         EXPECT_GT(QFileInfo(t.at(u"media/Backup.pnd"_s)).size(), 0);
         ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
         EXPECT_EQ(scriptedPrompts().asked.last().title, u"Back Up Complete"_s);
     },
     [] { scriptedPrompts().answer(vbNo); },   // no look at the data
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(QDir(t.at(u"media"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{});
     },
     addGoesThrough},
    {"BrowseForNewDatabaseLocation",
     [](FullDiskAfterTheStart& t) { ASSERT_TRUE(QDir().mkpath(t.moved())); },
     [](FullDiskAfterTheStart& t) {
         const QString folder = t.moved();
         setFolderChooser([folder](QWidget*) { return folder; });
     },
     browseAndCancel,
     [](FullDiskAfterTheStart& t) { return t.moved(); },
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(t.seen, (QStringList{u"ok=1"_s, u"cancel=1"_s,
                                        u"location=%1/"_s.arg(t.moved())}));
     },
     {},
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(t.seen, (QStringList{u"ok=1"_s, u"cancel=1"_s,
                                        u"location=%1"_s.arg(
                                            GetOfficeEditionDatabaseLocation())}));
         EXPECT_EQ(QDir(t.moved()).entryList(QDir::Files | QDir::Hidden), QStringList{})
             << "what the Browse began is gone";
     },
     addGoesThrough, true},
    {"CustomFieldHeadings",
     [](FullDiskAfterTheStart&) {},
     {},
     typeAHeading,
     databaseFolder,
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(t.seen, QStringList{u"open=0"_s});
         EXPECT_EQ(GetSOption(customHeadingOptions().first()), u"Newly Headed"_s);
     },
     {},
     [](FullDiskAfterTheStart& t) {
         EXPECT_EQ(t.seen, (QStringList{u"open=1"_s, u"typed=Newly Headed"_s}));
     },
     addGoesThrough, true},
    {"PrintLabels",
     [](FullDiskAfterTheStart& t) { t.openLabelsOnEveryHousehold(); },
     {},
     [](FullDiskAfterTheStart&) { labelWindow()->cmdPrintLabels->click(); },
     databaseFolder,
     [](FullDiskAfterTheStart&) {
         const frmEnvix* preview = frmEnvix::loadedInstance();
         EXPECT_TRUE(preview && preview->isVisible());
     }},
    {"LabelsToPdf",
     [](FullDiskAfterTheStart& t) {
         ASSERT_TRUE(QDir().mkpath(t.pdfFolder()));
         t.openLabelsOnEveryHousehold();
         auto pdf = std::make_shared<PdfPrinter>();
         pdf->setOutputFile(t.pdfFolder() + u"/Labels.pdf"_s);
         installPrinters({pdf});
         labelWindow()->cmdPrintLabels->click();
         const frmEnvix* preview = frmEnvix::loadedInstance();
         ASSERT_TRUE(preview && preview->isVisible());
     },
     {},
     printThePreview,
     [](FullDiskAfterTheStart& t) { return t.pdfFolder(); },
     [](FullDiskAfterTheStart& t) {
         EXPECT_TRUE(QFileInfo(t.pdfFolder() + u"/Labels.pdf"_s).size() > 0);
     }},
};

class EachAction : public FullDiskAfterTheStart,
                   public ::testing::WithParamInterface<std::tuple<bool, int>>
{
protected:
    // In the child that sees the small disk: starts the program, gives the
    // command with the disk full and again with room; 0 when all held.
    int actInTheChild(const Action& action);
};

// With the disk full, the command is told once in the program's words,
// naming the folder without room, and the window and both databases stay as
// they were, font settings included; once room is made, the same command
// goes through.
TEST_P(EachAction, IsToldOnceLeavesAllAsItWasAndGoesThroughOnceThereIsRoom)
{
    office = std::get<0>(GetParam());
    const Action& action = kActions[std::get<1>(GetParam())];
    wireProgram();
    useEdition(office);
    const int result = runOnSmallFileSystem(documents(), 8192, [&] {
        try {
            return actInTheChild(action);
        } catch (...) {
            ADD_FAILURE() << "a failure escaped the program";
            return 14;
        }
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "see the child's report above (10: the first run did not end; 11: "
                            "no address book; 12: not prepared; 13: nothing told; 14: a failure "
                            "escaped)";
}

int EachAction::actInTheChild(const Action& action)
{
    {
        // The households are in the file the first start copies.
        dao::Database shipped(at(u"program/data/pnd10db.shell"_s));
        for (int key = 1000; key < 1000 + kHouseholds; ++key)
            shipped.execute(u"insert into Roof (RoofNumber, RoofName, SortName, FirstName, "
                            "LastName) values (?, ?, ?, ?, 'House')"_s,
                            {key, u"House %1"_s.arg(key), u"House, %1"_s.arg(key),
                             QString::number(key)});
    }
    start();
    deliver();
    if (!book())
        return 11;
    // No question about the name the household is listed by.
    SetNOption(51, 1);
    scriptedPrompts().asked.clear();
    action.prepare(*this);
    if (::testing::Test::HasFailure())
        return 12;
    scriptedPrompts().asked.clear();

    // Every write from here on has to make a file grow.
    for (dao::Database* database : {&MainDatabase, &OptionsDatabase})
        database->execute(u"pragma wal_checkpoint(truncate)"_s);
    const QStringList mainRows = everyRow(MainDatabase);
    const QStringList optionRows = everyRow(OptionsDatabase);
    const QStringList screen = screenState();
    fillTheDisk();

    if (action.script)
        action.script(*this);
    scriptedPrompts().answer(vbOK);
    seen.clear();
    action.command(*this);
    const auto& asked = scriptedPrompts().asked;
    if (asked.isEmpty())
        return 13;
    EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                            [](const auto& box) {
                                return box.kind == ScriptedPrompts::Asked::Kind::Box;
                            }),
              1);
    EXPECT_FALSE(asked.last().isMsgBox2) << "no Abort, Retry or Ignore";
    EXPECT_EQ(asked.last().title, u"Not Enough Room"_s);
    EXPECT_EQ(asked.last().text, noRoomText(action.folder(*this)));
    EXPECT_EQ(screenState(), screen);
    EXPECT_EQ(everyRow(MainDatabase), mainRows);
    EXPECT_EQ(everyRow(OptionsDatabase), optionRows);
    if (action.afterNoRoom)
        action.afterNoRoom(*this);

    QFile::remove(filler());
    if (action.goesOn)
        action.goesOn(*this);
    scriptedPrompts().asked.clear();
    if (action.script)
        action.script(*this);
    if (action.answersOnceThrough)
        action.answersOnceThrough();
    seen.clear();
    action.command(*this);
    for (const auto& box : scriptedPrompts().asked)
        EXPECT_NE(box.title, u"Not Enough Room"_s);
    action.wentThrough(*this);
    scriptedPrompts().asked.clear();
    shutDown();
    return ::testing::Test::HasFailure() ? 1 : 0;
}

// Each command in each edition that has it.
std::vector<std::tuple<bool, int>> commandsOfEachEdition()
{
    std::vector<std::tuple<bool, int>> commands;
    for (const bool office : {false, true})
        for (int i = 0; i < int(std::size(kActions)); ++i)
            if (office || !kActions[i].officeOnly)
                commands.emplace_back(office, i);
    return commands;
}

INSTANTIATE_TEST_SUITE_P(
    Editions, EachAction, ::testing::ValuesIn(commandsOfEachEdition()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Office" : "Home") + "_"
               + kActions[std::get<1>(info.param)].name;
    });

// Browse for new Database Location onto a disk with room for the main
// database but not for the pictures: one box naming the folder, the program
// on the database it had with its pictures where they were, nothing left in
// the folder. With room, the move takes both.
TEST_F(FullDiskAfterTheStart, AMoveWithRoomForTheDatabaseAloneLeavesAllAsItWas)
{
    office = true;
    wireProgram();
    useEdition(true);
    const QString picture = u"Added since the last exit"_s;
    const auto pictures = [&](const QString& images) {
        dao::Database db(images);
        return db.openRecordset(u"select count(*) as n from Image where imagename = ?"_s,
                                dao::RecordsetType::Snapshot, {picture})
            .field(u"n"_s)
            .toLongLong();
    };
    const int result = runOnSmallFileSystem(documents(), 8192, [&] {
        start();
        deliver();
        if (!book())
            return 11;
        const QString images = GetImagesDatabase();
        {
            // A picture of a few hundred kilobytes, as a photograph is.
            dao::Database db(images);
            db.execute(u"insert into Image (imagename, blob, FileSize) values (?, randomblob(300000), "
                       "300000)"_s,
                       {picture});
        }
        if (!QDir().mkpath(moved()))
            return 12;
        setFolderChooser([this](QWidget*) { return moved(); });
        for (dao::Database* database : {&MainDatabase, &OptionsDatabase})
            database->execute(u"pragma wal_checkpoint(truncate)"_s);
        const QString database = MainDatabase.path();
        const QString location = GetSOption(kDatabaseLocationOption);
        const QStringList mainRows = everyRow(MainDatabase);
        const QByteArray imageBytes = [&] {
            QFile file(images);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Room for the copied database and its journal, not for the pictures.
        const qint64 room = QFileInfo(database).size() + 64 * 1024;
        if (fillLeaving(filler(), room) < room)
            return 12;

        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        browseAndCancel(*this);

        const auto& asked = scriptedPrompts().asked;
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.value(0).title, u"Not Enough Room"_s);
        EXPECT_FALSE(asked.value(0).isMsgBox2) << "no Abort, Retry or Ignore";
        EXPECT_EQ(asked.value(0).text, noRoomText(moved()));
        EXPECT_EQ(seen, (QStringList{u"ok=1"_s, u"cancel=1"_s,
                                     u"location=%1"_s.arg(GetOfficeEditionDatabaseLocation())}));
        EXPECT_EQ(QDir(moved()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_TRUE(MainDatabase.isOpen());
        EXPECT_EQ(MainDatabase.path(), database);
        EXPECT_EQ(GetSOption(kDatabaseLocationOption), location);
        EXPECT_EQ(everyRow(MainDatabase), mainRows);
        QFile file(images);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.readAll() == imageBytes)
            << "the pictures are not where they were";
        file.close();

        // With room, the move takes the database and its pictures.
        QFile::remove(filler());
        scriptedPrompts().asked.clear();
        whileShows<frmOptions>(
            u"frmOptions"_s,
            [&](frmOptions& options) {
                options.btnBrowse->click();
                EXPECT_EQ(pictures(moved() + u'/' + kImagesDatabaseName), 1);
                options.cmdCancel->click();
            },
            [] { choose(u"mnu_Options"_s); });
        for (const auto& box : scriptedPrompts().asked)
            ADD_FAILURE() << "told: " << box.title.toStdString();
        shutDown();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "see the child's report above (11: no address book; 12: not prepared)";
}

} // namespace
} // namespace pendrel::test
