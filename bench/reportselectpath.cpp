// The report selection as the user reaches it in the program as it starts:
// the address report chosen from the menu, then its Select button, timed
// from the click until the report selection takes a key (Escape, which
// closes it). Beside it, in the same run, the address book's own refill of
// the same book (the listing filled anew, as a save or a return from Find
// did it, up to the window taking the next key). Both editions at 150,000
// and 600,000 households.
//
// Goal: the report selection takes input no later than the listing's
// refill ("vs_refill" at most 1), and stays linear in the households (the
// same "us_per_household" at both sizes).

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "data/datastate.h"
#include "data/schema/startingfiles.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/programend.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/shellfolders.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/selection/frmselect.h"
#include "shell/frmmdi.h"
#include "shell/programwiring.h"
#include "shell/shellglobals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// Answers every question with its first button: the report's one-time hint
// among them.
class FirstButton : public Prompts
{
public:
    QString msgBox2(const QString&, const QString& buttons, const QString&, int, bool&) override
    {
        return buttons.section(u',', 0, 0);
    }
    int msgBox(const QString&, int, const QString&) override { return vbOK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }
};

// Households numbered 1 to count with the name fields of both editions, one
// or two individuals each; every third also carries one of two stored
// address types, the others none. One transaction, straight through SQLite.
void addHouseholds(const QString& path, int count)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    dao::registerTextFunctions(db);
    sqlite3_exec(db,
                 "DELETE FROM Person; DELETE FROM RoofTypeAssignment; DELETE FROM Roof;"
                 "DELETE FROM RoofType; INSERT INTO RoofType (RoofTypeNumber, Description) "
                 "VALUES (1, 'Friends'), (2, 'Business'); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* roof = nullptr;
    sqlite3_stmt* person = nullptr;
    sqlite3_stmt* type = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Roof (RoofNumber, RoofName, sortName, FirstName, MiddleName, "
                       "LastName, Company, Address1, City, State, Zip) VALUES (?, ?, ?, ?, 'Q', "
                       "?, ?, ?, 'Springfield', 'IL', '62704')",
                       -1, &roof, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO Person (RoofNumber, PersonNumber, FirstName, LastName) "
                       "VALUES (?, ?, ?, ?)",
                       -1, &person, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RoofTypeAssignment (RoofNumber, RoofType) VALUES (?, ?)",
                       -1, &type, nullptr);
    static const char* const lastNames[] = {"Smith", "Jones", "Müller", "O'Brien", "Nguyen",
                                            "Abbott", "Zimmer", "Larsen", "Young", "Évora"};
    static const char* const firstNames[] = {"John", "Ann", "Maria", "Chris", "Émile", "Li"};
    auto text = [](sqlite3_stmt* statement, int index, const std::string& value) {
        sqlite3_bind_text(statement, index, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
    };
    int personNumber = 0;
    for (int i = 1; i <= count; ++i) {
        const std::string last = std::string(lastNames[i % 10]) + std::to_string(i % 997);
        const std::string first = firstNames[i % 6];
        sqlite3_bind_int(roof, 1, i);
        text(roof, 2, "The " + last + " Family");
        text(roof, 3, last);
        text(roof, 4, first + std::to_string(i));
        text(roof, 5, last);
        if (i % 7 == 0)
            text(roof, 6, "Acme " + std::to_string(i));
        else
            sqlite3_bind_null(roof, 6);
        text(roof, 7, std::to_string(i) + " Oak Street");
        sqlite3_step(roof);
        sqlite3_reset(roof);
        for (int p = 0; p < 1 + i % 2; ++p) {
            sqlite3_bind_int(person, 1, i);
            sqlite3_bind_int(person, 2, ++personNumber);
            text(person, 3, first);
            text(person, 4, last);
            sqlite3_step(person);
            sqlite3_reset(person);
        }
        sqlite3_bind_int(type, 1, i);
        sqlite3_bind_int(type, 2, i % 3 == 0 ? 1 + i % 2 : 0);
        sqlite3_step(type);
        sqlite3_reset(type);
    }
    sqlite3_finalize(roof);
    sqlite3_finalize(person);
    sqlite3_finalize(type);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QString cacheFolder()
{
    const QString folder = QString::fromUtf8(qgetenv("PENDREL_BENCH_CACHE"));
    return folder.isEmpty() ? QStringLiteral(PENDREL_BENCH_CACHE) : folder;
}

// A starting main database with that many households, made once in
// PENDREL_BENCH_CACHE (the build folder's bench-cache) under a temporary name,
// renamed when whole and kept for later runs.
QString madeBook(int households)
{
    const QString path = QDir(cacheFolder()).filePath(u"selectpath%1.mdb"_s.arg(households));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(cacheFolder());
    const QString part = path + u".part"_s;
    QFile::remove(part);
    schema::writeStartingMainDatabase(part);
    addHouseholds(part, households);
    QFile::rename(part, path);
    return path;
}

// The folders of one user of an edition with a main database of that many
// households: the Home edition's data folder, or the Office edition's (its
// marker in the program folder).
class UserFolders
{
public:
    UserFolders(bool office, int households) : mOffice(office)
    {
        for (const auto& shell : kShellFolders)
            QDir().mkpath(mRoot.filePath(QString::fromLatin1(shell.second)));
        QDir().mkpath(mRoot.filePath(u"program/data"_s));
        schema::writeStartingMainDatabase(mRoot.filePath(u"program/data/pnd10db.shell"_s));
        schema::writeStartingOptionsDatabase(mRoot.filePath(u"program/data/options.shell"_s));
        schema::writeStartingImagesDatabase(mRoot.filePath(u"program/data/images.mdb"_s));
        const QString data = mRoot.filePath(office ? u"documents/Korvex Pendrel OE/Data"_s
                                                   : u"documents/Korvex Pendrel/Data"_s);
        QDir().mkpath(data);
        QFile::copy(madeBook(households), data + u"/qlnpnd.mdb"_s);
    }

    // Points the program's folders here, with the edition's marker.
    void use() const
    {
        for (const auto& shell : kShellFolders)
            setShellFolderPath(shell.first, mRoot.filePath(QString::fromLatin1(shell.second)));
        setProgramFolder(mRoot.filePath(u"program"_s));
        const QString marker = mRoot.filePath(u"program/oe.INI"_s);
        if (mOffice)
            QFile(marker).open(QIODevice::WriteOnly);
        else
            QFile::remove(marker);
    }

private:
    static constexpr std::pair<int, const char*> kShellFolders[] = {
        {CSIDL_PERSONAL, "documents"},       {CSIDL_APPDATA, "appdata"},
        {CSIDL_COMMON_APPDATA, "allusers"},  {CSIDL_PROGRAM_FILES, "programfiles"},
        {CSIDL_PROFILE, "home"},             {CSIDL_COMMON_DOCUMENTS, "commondocs"},
    };
    bool mOffice;
    QTemporaryDir mRoot;
};

// Runs the event loop until it is idle, as it is before the next key.
void settle()
{
    QEventLoop idle;
    QTimer::singleShot(0, &idle, &QEventLoop::quit);
    idle.exec();
}

// Starts the program on the folders, through its whole start-up. False when
// it ended during it.
bool startProgram()
{
    try {
        Forms::create<frmMDI>();
        settle();
    } catch (const ProgramEnd&) {
        return false;
    }
    return frmMDI::instance() != nullptr;
}

void endProgram()
{
    try {
        ShutDown();
    } catch (const ProgramEnd&) {
    }
    Forms::clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainDatabase.close();
    OptionsDatabase.close();
    setProgramEnding(false);
    ShuttingDown = false;
    StartupInProgress = false;
    CachedOfficeEdition = false;
    MainDatabasePath.clear();
    DataFolder.clear();
    AppSubFolder.clear();
    CurrentActivity = u" "_s;
}

// The seconds the address book's listing takes to fill anew, as a save or a
// return from Find filled it, up to the window taking the next key. A
// household is changed first, as before the fill after a save.
double timeRefill(bool office)
{
    static int changes = 0;
    MainDatabase.execute(u"update Roof set Notes = ? where RoofNumber = 1"_s,
                         {dao::Value(QString::number(++changes))});
    QElapsedTimer clock;
    if (office) {
        auto* book = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
        clock.start();
        book->LoadListings();
        book->InitializePage();
    } else {
        auto* book = qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s));
        clock.start();
        book->InitializePage();
    }
    settle();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The seconds from a click on the report window's Select button until the
// report selection takes a key: the first Escape it is given while shown
// as the modal window closes it. -1 when it never showed.
double timeSelectToInput()
{
    auto* report = qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s));
    if (report == nullptr)
        return -1;
    double seconds = -1;
    QElapsedTimer clock;
    // Tries a key at each turn of the event loop once the dialog shows; the
    // tries end with this function.
    QObject tries;
    std::function<void()> tryKey = [&] {
        auto* dialog = qobject_cast<frmSelect*>(Forms::find(u"frmSelect"_s));
        if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            const double at = double(clock.nsecsElapsed()) / 1e9;
            QApplication::sendEvent(target, &press);
            if (!dialog->isVisible()) {
                seconds = at;
                return;
            }
        }
        QTimer::singleShot(0, &tries, tryKey);
    };
    QTimer::singleShot(0, &tries, tryKey);
    clock.start();
    report->cmdSelect->click();
    settle();
    return seconds;
}

// Arguments: 1 for the Office edition, 0 for the Home edition; households.
void BM_SelectToInput(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    const int households = int(state.range(1));
    static std::map<std::pair<bool, int>, std::unique_ptr<UserFolders>> made;
    auto& folders = made[{office, households}];
    if (!folders)
        folders = std::make_unique<UserFolders>(office, households);
    folders->use();
    if (!startProgram()) {
        state.SkipWithError("the program ended during its start");
        endProgram();
        return;
    }
    frmMDI* main = frmMDI::instance();
    double refill = 0;
    double select = 0;
    for (auto _ : state) {
        main->PNOToolbar_ButtonClick(u"Home"_s);
        settle();
        refill += timeRefill(office);
        main->mnuAddress_Click();
        settle();
        const double seconds = timeSelectToInput();
        if (seconds < 0) {
            state.SkipWithError("the report selection did not take the key");
            break;
        }
        select += seconds;
        state.SetIterationTime(seconds);
    }
    endProgram();
    const double rounds = double(state.iterations());
    state.counters["refill_ms"] = refill * 1e3 / rounds;
    state.counters["vs_refill"] = select / refill;
    state.counters["us_per_household"] = select * 1e6 / rounds / households;
}
BENCHMARK(BM_SelectToInput)
    ->ArgNames({"office", "households"})
    ->Args({1, 150000})
    ->Args({1, 600000})
    ->Args({0, 150000})
    ->Args({0, 600000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"share"_s)));
    Application app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    installPrompts(std::make_unique<FirstButton>());
    wireProgram();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
