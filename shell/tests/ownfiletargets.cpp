// The program's own files as the target of a command that writes a file of
// the user's choice (Back Up, Export in both formats, Print to PDF), reached
// by their name, another letter case of it, a hard link or a symbolic link:
// each is refused in one box of the program's words before anything is asked
// or written, every file stays byte for byte as it was, and the next start
// is clean. Restore from a file that is the live database is told so. Both
// editions, on the program as it is wired and started.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "exchange/export/frmexport.h"
#include "foundation/options/options.h"
#include "platform/locks/rowlocks.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "shell/programwiring.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

using Kind = ScriptedPrompts::Asked::Kind;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One of the program's own files, and what the refusal calls it.
struct OwnFile
{
    const char* name;
    QString path;
    const char* meaning;
};

// How the user reaches the file.
enum class Way { Name, OtherCase, HardLink, SymbolicLink };

const char* wayName(Way way)
{
    switch (way) {
    case Way::Name: return "by name";
    case Way::OtherCase: return "in other letter case";
    case Way::HardLink: return "through a hard link";
    case Way::SymbolicLink: return "through a symbolic link";
    }
    return "";
}

// A command that writes a file the user chose, given that file.
struct Command
{
    const char* name;
    // Whether the command takes a file of that name (the Access export only
    // takes names ending ".mdb").
    std::function<bool(const QString& path)> takes;
    // Queues the answers and gives the command through the main window.
    std::function<void(frmMDI& main, const QString& path)> give;
    // The refusal the user is to see.
    const char* title;
    const char* text;
    // The dialogs the command shows around the one box.
    QList<Kind> dialogs;
    // Brings the program to where the command is given.
    std::function<void(frmMDI& main)> prepare = {};
};

void run(frmMDI& main, const char* item)
{
    main.menuItem(QString::fromLatin1(item))->trigger();
}

// Gives Tools > Export and, once its modal window shows, exports to `path`
// in the format asked for, then closes the window.
void exportTo(frmMDI& main, const QString& path, bool access)
{
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<frmExport*>(Forms::find(u"frmExport"_s));
        if (!window || !window->isVisible())
            return;
        poll.stop();
        (access ? window->optAccess : window->optCSV)->click();
        window->txtFileName->setText(path);
        window->cmdOK->click();
        if (Forms::find(u"frmExport"_s))
            window->cmdCancel->click();
    });
    poll.start();
    run(main, "mnuExport");
}

const QString kPrinter = u"Print to PDF"_s;

const Command kCommands[] = {
    {"BackUp", [](const QString&) { return true; },
     [](frmMDI& main, const QString& path) {
         scriptedPrompts().answerFile(path);
         scriptedPrompts().answer(vbOK);
         run(main, "mnuBackUp");
     },
     "Back Up Database",
     "The file you are trying to back up to is the same as your %1.  Please choose another file "
     "for the backup.",
     {Kind::SaveFile}},
    {"ExportCommaDelimited", [](const QString&) { return true; },
     [](frmMDI& main, const QString& path) {
         scriptedPrompts().answer(vbOK);
         exportTo(main, path, false);
     },
     "Export Listings",
     "The file you are trying to export to is the same as your %1.  Please choose another file "
     "for the export.",
     {}},
    {"ExportAccess", [](const QString& path) { return path.endsWith(u".mdb"_s, Qt::CaseInsensitive); },
     [](frmMDI& main, const QString& path) {
         scriptedPrompts().answer(vbOK);
         exportTo(main, path, true);
     },
     "Export Listings",
     "The file you are trying to export to is the same as your %1.  Please choose another file "
     "for the export.",
     {}},
    {"PrintToPdf", [](const QString&) { return true; },
     [](frmMDI& main, const QString& path) {
         PrintChoice choice;
         choice.printerName = kPrinter;
         choice.outputFile = path;
         scriptedPrompts().answerPrint(choice);
         scriptedPrompts().answer(vbOK);
         // Back in the print dialog, the user cancels.
         scriptedPrompts().answerPrint(std::nullopt);
         run(main, "mnuPrint");
     },
     "Print to PDF",
     "The file you are trying to print to is the same as your %1.  Please choose another file.",
     {Kind::PrintDialog, Kind::PrintDialog},
     // The report on screen: the commands before unloaded it.
     [](frmMDI& main) { run(main, "mnuAddress"); }},
};

class OwnFileTargets : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
        installPrinters({std::make_shared<PdfPrinter>()});
        // A run before, whose end made the automatic backup's copies.
        start();
        ASSERT_TRUE(MainDatabase.isOpen());
        ASSERT_TRUE(shutDown());
        clearEndedRun();
        main = start();
        ASSERT_TRUE(main && MainDatabase.isOpen());
        // The report's one-time hints answered in an earlier run.
        for (const int hint : {903, 904, 905})
            SetNOption(hint, 0);
        scriptedPrompts().asked.clear();
        ASSERT_TRUE(QDir().mkpath(at(u"media"_s)));
    }

    void TearDown() override
    {
        shutDown();
        resetPrinters();
        ShellTest::TearDown();
    }

    QList<OwnFile> ownFiles() const
    {
        const QString database = MainDatabase.path();
        return {
            {"database", database, "database file"},
            {"options database", OptionsDatabase.path(), "options database file"},
            {"images database", GetImagesDatabase(), "images database file"},
            {"journal", database + u"-journal"_s, "database's journal"},
            {"log", database + u"-wal"_s, "database's journal"},
            {"lock file", RowLocks::lockFilePath(database), "database's lock file"},
            {"backup generation", automaticBackupPath(1), "automatic backup"},
        };
    }

    // The path by which the user reaches the file that way, made now; "" when
    // that way cannot reach it (no hard link to a file not there).
    QString reach(const OwnFile& file, Way way, int number) const
    {
        const QString link = at(u"media/link%1.mdb"_s.arg(number));
        QFile::remove(link);
        switch (way) {
        case Way::Name:
            return file.path;
        case Way::OtherCase: {
            const QFileInfo info(file.path);
            return info.exists() ? info.absolutePath() + u'/' + info.fileName().toUpper() : QString();
        }
        case Way::HardLink:
            if (!QFileInfo::exists(file.path))
                return QString();
            return ::link(QFile::encodeName(file.path).constData(), QFile::encodeName(link).constData()) == 0
                       ? link
                       : QString();
        case Way::SymbolicLink:
            return QFile::link(file.path, link) ? link : QString();
        }
        return QString();
    }

    // Every own file there is, byte for byte, with the file it is: the logs
    // beside the open databases left out, as any read may touch them.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        for (const OwnFile& file : ownFiles()) {
            if (file.path.endsWith(u"-wal"_s))
                continue;
            struct stat info = {};
            const bool there = ::stat(QFile::encodeName(file.path).constData(), &info) == 0;
            files.insert(file.path, there ? bytesOf(file.path) + "#" + QByteArray::number(qulonglong(info.st_ino))
                                          : QByteArray("<missing>"));
        }
        return files;
    }

    frmMDI* main = nullptr;
};

// Each command, onto each of the program's own files, each way: refused in
// one box before anything is asked or written, and every file as it was.
TEST_P(OwnFileTargets, EveryOwnFileIsRefusedAsATargetByEveryPath)
{
    int number = 0;
    int refusals = 0;
    for (const Command& command : kCommands) {
        for (const OwnFile& file : ownFiles()) {
            for (const Way way : {Way::Name, Way::OtherCase, Way::HardLink, Way::SymbolicLink}) {
                const QString path = reach(file, way, ++number);
                if (path.isEmpty() || !command.takes(path))
                    continue;
                SCOPED_TRACE(std::string(command.name) + " onto the " + file.name + " "
                             + wayName(way) + ": " + path.toStdString());
                if (command.prepare)
                    command.prepare(*main);
                for (dao::Database* database : {&MainDatabase, &OptionsDatabase})
                    database->execute(u"pragma wal_checkpoint(truncate)"_s);
                const QMap<QString, QByteArray> before = snapshot();
                scriptedPrompts().asked.clear();

                command.give(*main, path);

                const auto& asked = scriptedPrompts().asked;
                QList<Kind> dialogs;
                QStringList boxes;
                for (const auto& box : asked) {
                    if (box.kind == Kind::Box)
                        boxes.append(box.title + u": "_s + box.text);
                    else
                        dialogs.append(box.kind);
                }
                EXPECT_EQ(boxes, QStringList{QString::fromLatin1(command.title) + u": "_s
                                             + QString::fromLatin1(command.text).arg(
                                                 QString::fromLatin1(file.meaning))});
                EXPECT_EQ(dialogs, command.dialogs);
                EXPECT_TRUE(snapshot() == before) << "a file of the program's was written";
                EXPECT_TRUE(MainDatabase.isOpen());
                EXPECT_TRUE(OptionsDatabase.isOpen());
                ++refusals;
            }
        }
    }
    EXPECT_GT(refusals, 0);

    // The next start asks nothing and opens both databases.
    ASSERT_TRUE(shutDown());
    clearEndedRun();
    scriptedPrompts().asked.clear();
    main = start();
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(OptionsDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
    for (const auto& box : scriptedPrompts().asked)
        ADD_FAILURE() << "the next start told: " << box.title.toStdString();
}

// A file that is the live database under another name is no backup to
// restore: told so plainly, claiming no other users, and the database stays
// the very file it was, open.
TEST_P(OwnFileTargets, RestoreFromAHardLinkOfTheLiveDatabaseIsToldSo)
{
    const QString database = MainDatabase.path();
    const QString link = at(u"media/Backup.pnd"_s);
    ASSERT_EQ(::link(QFile::encodeName(database).constData(), QFile::encodeName(link).constData()), 0);
    MainDatabase.execute(u"pragma wal_checkpoint(truncate)"_s);
    const QByteArray before = bytesOf(database);
    scriptedPrompts().answerFile(link);
    scriptedPrompts().answer(vbOK);

    run(*main, "mnuRestore");

    const auto& asked = scriptedPrompts().asked;
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1).text, u"The file you are trying to restore is the same as your database file."_s);
    EXPECT_EQ(bytesOf(database), before);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(MainDatabase.path(), database);
}

INSTANTIATE_TEST_SUITE_P(Editions, OwnFileTargets, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test
