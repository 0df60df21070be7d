#include "data/startup/setup.h"

#include "data/compaction/compaction.h"
#include "data/copies/backupnotice.h"
#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/legacy/jetconversion.h"
#include "data/names/convertnames.h"
#include "data/opening/fileexamination.h"
#include "data/opening/openingmessages.h"
#include "data/opening/openmaindb.h"
#include "data/startup/messagestyles.h"
#include "data/startup/refuseddatabase.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/fulldisk.h"
#include "foundation/errors/heldfiles.h"
#include "foundation/errors/steps.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/jet/jetfilecopy.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/numbers.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/regularfiles.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <functional>

#include <unistd.h>

namespace pendrel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The folder other installations keep their databases in, below a shell folder.
const QString kVendorFolder = QStringLiteral("Quillon Software/");

// The label stock that is never taken up as the current stock at start-up.
const QString kBadgeStock = QStringLiteral("5843 - Badge Mtg");

// The sample household's name fragment that marks an untouched first-run
// database.
const QString kFirstRunMark = QStringLiteral("Smith");

// The runtime error the set-up acts on itself: path not found.
constexpr int kPathNotFound = 76;

// The window that asks for the shell folders.
QWidget* mainWindow()
{
    return Forms::find(QStringLiteral("frmMDI"));
}

// The program folder as the platform gives it, without a trailing "/".
QString runningProgramFolder()
{
    QString folder = programFolder();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

// Where a missing options database is taken from, in the order tried.
QStringList optionsDatabaseSources()
{
    QWidget* owner = mainWindow();
    return {
        GetSpecialFolder(owner, CSIDL_COMMON_DOCUMENTS) + kVendorFolder + AppSubFolder
            + QStringLiteral("/Data/options.mdb"),
        GetSpecialFolder(owner, CSIDL_COMMON_APPDATA) + kVendorFolder + AppSubFolder
            + QStringLiteral("/data/options.mdb"),
        GetSpecialFolder(owner, CSIDL_PROGRAM_FILES) + kVendorFolder + AppSubFolder
            + QStringLiteral("/Data/options.mdb"),
        runningProgramFolder() + QStringLiteral("/data/options.shell"),
    };
}

// Where a missing main database is taken from, in the order tried: the
// automatic backup's first copy, other installations, the program's data
// folder and the shipped starting copy.
QStringList mainDatabaseSources()
{
    QWidget* owner = mainWindow();
    return {
        automaticBackupPath(1),
        GetSpecialFolder(owner, CSIDL_COMMON_DOCUMENTS) + kVendorFolder + AppSubFolder
            + QStringLiteral("/Data/qlnpnd.mdb"),
        GetSpecialFolder(owner, CSIDL_COMMON_APPDATA) + kVendorFolder + AppSubFolder
            + QStringLiteral("/data/qlnpnd.mdb"),
        runningProgramFolder() + QStringLiteral("/data/qlnpnd.mdb"),
        runningProgramFolder() + QStringLiteral("/data/pnd10db.shell"),
    };
}

// Whether the account may make files in the folder.
bool folderTakesNewFiles(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// What the account may not do with the database in a folder it may not
// write, in the order the opening's examination tells it: read the file,
// change it, or make files beside it.
FileState rightsRefusal(const QString& databasePath)
{
    const QByteArray file = QFile::encodeName(databasePath);
    if (::access(file.constData(), F_OK) != 0)
        return FileState::FolderNotWritable;
    if (::access(file.constData(), R_OK) != 0)
        return FileState::NotReadable;
    if (::access(file.constData(), W_OK) != 0)
        return FileState::NotWritable;
    return FileState::FolderNotWritable;
}

// Whether no file stands at the path, so that one is put there. A link
// that leads nowhere stands there: a file put in its place would replace
// the link, and hide what it should lead to. A folder stands there too: no
// copy can take its place, and the opening tells what it is.
bool isMissing(const QString& path)
{
    return !PathExists(path) && !isBrokenLink(resolvePathCase(path));
}

// The first of the paths that names an existing file, or "".
QString firstExisting(const QStringList& paths)
{
    for (const QString& path : paths) {
        if (FileExists(path))
            return path;
    }
    return QString();
}

// Whether both name one folder (the same folder through a link, too).
bool sameFolder(const QString& first, const QString& second)
{
    const QString a = QFileInfo(first).canonicalFilePath();
    const QString b = QFileInfo(second).canonicalFilePath();
    if (!a.isEmpty() || !b.isEmpty())
        return a == b;
    return QDir::cleanPath(first) == QDir::cleanPath(second);
}

// The main database path in the Office edition: the stored location, with the
// file name added when the location names only a folder.
QString officeDatabasePath(const QString& location)
{
    // A location whose last name is the main database's (in any letter case)
    // names the file itself; anything else is a folder, which gets its
    // separator before the file name.
    if (ParseDir(location, QStringLiteral("name")).compare(kMainDatabaseName, Qt::CaseInsensitive) == 0)
        return location;
    QString path = location;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path + kMainDatabaseName;
}

// The older database that replaces an untouched first-run database in the
// Office edition: the Home edition's database of the same user, else the one
// of the folder all users share (its existence is tested when it is used).
QString officeFirstRunCandidate()
{
    const QString home = GetSpecialFolder(mainWindow(), CSIDL_PERSONAL) + ProductName
                         + QStringLiteral("/Data/qlnpnd.mdb");
    if (FileExists(home))
        return home;
    return normalizeSeparators(AllUserAppData + QStringLiteral("/") + kVendorFolder + ProductName
                               + QStringLiteral("/Data/qlnpnd.mdb"));
}

// Whether the open main database is the untouched first-run database: a
// first household whose name holds "Smith" after its first character, and no
// other household.
bool isUntouchedFirstRunDatabase()
{
    dao::Recordset count = MainDatabase.openRecordset(
        QStringLiteral("select count(*) as n from roof"), dao::RecordsetType::Snapshot);
    if (count.field(QStringLiteral("n")).toLongLong() != 1)
        return false;
    count.close();
    dao::Recordset rs = MainDatabase.openRecordset(QStringLiteral("select RoofName from roof"),
                                                   dao::RecordsetType::Snapshot);
    if (rs.eof())
        return false;
    const dao::Value name = rs.field(QStringLiteral("RoofName"));
    return !name.isNull() && name.toString().indexOf(kFirstRunMark, 0, Qt::CaseSensitive) >= 1;
}

// Replaces the open main database by a copy of the older database and opens
// it. The older database's program may still have it open, or may have ended
// without putting its last saves from the log into the file: the copy reads
// them through the engine. A copy that cannot be made raises, with the
// database as it was open again.
void replaceMainDatabase(const QString& older)
{
    CloseMainDB();
    DoEvents();
    try {
        copyDatabaseFile(older, MainDatabasePath);
    } catch (const AppError&) {
        OpenMainDB();
        throw;
    }
    OpenMainDB();
}

// Converts a legacy Jet options database left by an older version in
// place; the legacy file stays beside it as "options.jet". A file that
// cannot be converted, or whose result lacks one of `tables`, raises 3049
// or 3343 and is left exactly as it was, with nothing beside it.
void convertLegacyOptionsDatabase(const QString& path, const QStringList& tables)
{
    const QString folder = ParseDir(path, QStringLiteral("dir"));
    const QString converted = folder + QStringLiteral("optionsconversion.mdb");
    const QString legacy = folder + QStringLiteral("options.jet");
    // A conversion left half done by an earlier run is dropped.
    QFile::remove(converted);
    try {
        convertJetDatabase(path, converted);
    } catch (const AppError& error) {
        // A field the program's files never held is damage.
        if (error.number() == dao::InvalidFieldType)
            raiseDamagedJetFile(path);
        throw;
    }
    const FileExamination result = examineDatabaseFile(converted, tables, true);
    if (result.state != FileState::Usable) {
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            QFile::remove(converted + suffix);
        // A result that could not be read for want of room says nothing of
        // the legacy file.
        if (result.state == FileState::NoRoom)
            throw AppError(result.error, dao::daoErrorText(result.error), path);
        dao::raiseDao(dao::UnrecognizedFormat, path);
    }
    QFile::remove(legacy);
    if (!QFile::rename(path, legacy))
        raiseError(75);
    if (!QFile::rename(converted, path)) {
        QFile::rename(legacy, path);
        raiseError(75);
    }
}

// The tables that make a file an options database of the program.
const QStringList kOptionsTables = {QStringLiteral("NumberOptions"),
                                    QStringLiteral("StringOptions")};

// How many times the options database is tried while another copy of the
// program holds it locked, one wait apart.
constexpr int kOptionsAttempts = 10;

// Opens the options database, or tells the user in one message why it
// cannot be and returns a closed database. A file that is no options
// database, or a damaged one, is left as it is.
dao::Database openOptionsDatabase(const QString& path, const std::function<void()>& reportMissing)
{
    if (isJetDatabaseFile(path)) {
        try {
            convertLegacyOptionsDatabase(path, kOptionsTables);
        } catch (const AppError& error) {
            // A legacy file that cannot be read is left as it was, as a
            // damaged file of our own is.
            if (error.number() != kDamagedJetFile && error.number() != dao::UnrecognizedFormat)
                throw;
            reportInvalidOptionsDatabase(path);
            return {};
        }
    }
    for (int attempt = 1; attempt <= kOptionsAttempts; ++attempt) {
        const FileExamination found = examineDatabaseFile(path, kOptionsTables, false);
        switch (found.state) {
        case FileState::Usable:
            try {
                return dao::Database(path);
            } catch (const AppError& error) {
                if (!isLockError(error.number()))
                    throw;
            }
            break;
        case FileState::Busy:
            break;
        case FileState::Missing:
            // A folder of that name is no database, and no copy can take its
            // place.
            if (DirExists(path))
                reportInvalidOptionsDatabase(path);
            else
                reportMissing();
            return {};
        case FileState::BrokenLink:
            reportBrokenLink(path, QStringLiteral("options database"));
            return {};
        case FileState::NotReadable:
        case FileState::NotWritable:
        case FileState::FolderNotWritable:
            reportNoPermission(found.state, path, QStringLiteral("options database"));
            return {};
        case FileState::NoRoom:
            // No damage: the start cannot go on until there is room.
            throw AppError(found.error, dao::daoErrorText(found.error), path);
        case FileState::Legacy:
        case FileState::Damaged:
        case FileState::Foreign:
            reportInvalidOptionsDatabase(path);
            return {};
        }
        if (attempt < kOptionsAttempts)
            waitForHeldFile();
    }
    reportDatabaseInUse(path);
    return {};
}

// Tells the user why a database the start needs (`what`: "options
// database", "database") could not be copied from `source` to `target`: in
// the words of a failure explained as such, else naming both files and the
// error, in a box titled `title`.
void reportStartingCopyFailed(const QString& what, const QString& title, const QString& source,
                              const QString& target, const AppError& error)
{
    if (const auto* explained = dynamic_cast<const ExplainedError*>(&error)) {
        MsgBox(explained->description(), vbExclamation | vbOKOnly, explained->title());
        return;
    }
    MsgBox(QStringLiteral("The %1 could not be copied from:").arg(what) + kCrLf + kCrLf + source
               + kCrLf + kCrLf + QStringLiteral("to:") + kCrLf + kCrLf + target + kCrLf + kCrLf
               + error.description() + QStringLiteral(" (error %1).").arg(error.number()) + kCrLf
               + kCrLf + QStringLiteral("Korvex Pendrel cannot start without it."),
           vbOKOnly | vbCritical, title);
}

// Puts a database the start needs in place by `copy` (from `source` to
// `target`); false when it was not. A failure the set-up tells as it tells
// any statement's (a folder no longer reached, a full disk, another user's
// lock, which is waited for) is raised to it; any other is told here, as
// reportStartingCopyFailed does.
bool putStartingCopyInPlace(const std::function<void()>& copy, const QString& what,
                            const QString& title, const QString& source, const QString& target)
{
    try {
        copy();
        return true;
    } catch (const AppError& error) {
        if (error.number() == kPathNotFound || isFullDiskError(error.number())
            || dao::isLockError(error.number()))
            throw;
        reportStartingCopyFailed(what, title, source, target, error);
        return false;
    }
}

// Tells the user that the database folder can no longer be reached and ends
// the program.
void reportDatabaseUnavailable()
{
    MsgBox(QStringLiteral("It appears your database is no longer available.  This is usually "
                          "because your data was stored on  a network drive which is no longer "
                          "available.")
               + kCrLf + kCrLf + QStringLiteral("Attempting to open database in the folder: ")
               + MainDatabasePath + kCrLf + kCrLf
               + QStringLiteral("Reconnect to the network drive and restart Korvex Pendrel."),
           vbOKOnly, QString());
    ShutDown();
}

// Tells the user that a disk without room keeps the start from opening a
// database it needs, and ends the program. The main database not opened
// counts as reported invalid, so that the end of the run neither backs it up
// nor puts anything beside it.
void endForLackOfRoom(const AppError& error)
{
    // The error names the database whose disk is full; a file copy's names
    // none, and the database being put in place is meant.
    QString file = error.source();
    if (file.isEmpty())
        file = OptionsDatabase.isOpen() ? MainDatabasePath : DataFolder + kOptionsDatabaseName;
    DebugLog::add(QStringLiteral("No room to start: ") + file + QStringLiteral(" (")
                  + QString::number(error.number()) + u')');
    reportFullDiskEndsStartUp(file);
    if (!MainDatabase.isOpen())
        MainDatabasePath.clear();
    if (!ShuttingDown)
        ShutDown();
}

// Runs one numbered statement of Setup. A folder that can no longer be
// reached (76, as a disconnected network drive) ends the program with its own
// message instead of reaching the error handler, and so does a disk without
// room while a database the program needs is not yet open: without it the
// start cannot go on.
//
// No statement meets a password: the database layer has none, and a legacy
// file's fixed password is ignored when OpenMainDB converts the file.
template <class Statement>
void setupStep(Steps& step, int line, Statement&& statement)
{
    step(line, [&] {
        try {
            statement();
        } catch (const AppError& error) {
            if (error.number() == kPathNotFound) {
                reportDatabaseUnavailable();
                step.leave();
            }
            if (!isFullDiskError(error.number()) || ShuttingDown
                || (OptionsDatabase.isOpen() && MainDatabase.isOpen()))
                throw;
            endForLackOfRoom(error);
            step.leave();
        }
    });
}

} // namespace

void Setup()
{
    runProcedure(u"Setup", u"MISC", [&](Steps& step) {
        QWidget* owner = mainWindow();

        auto reportOptionsDatabaseNotFound = [&] {
            MsgBox(QStringLiteral("Neither the options database or options shell exist:") + kCrLf
                       + kCrLf + DataFolder + kOptionsDatabaseName + kCrLf + DataFolder
                       + QStringLiteral("options.shell") + kCrLf + ProgramFolder
                       + QStringLiteral("data/options.shell") + kCrLf + kCrLf
                       + QStringLiteral("Reinstall Korvex or restore from backup!"),
                   vbOKOnly | vbCritical, QStringLiteral("Options Database not found"));
        };
        // A database the program needs could not be opened, and the user
        // has been told why: the start-up ends here, before anything works
        // on a closed database.
        auto endWithoutDatabase = [&] {
            if (!ShuttingDown)
                ShutDown();
            step.leave();
        };
        // The main database was refused: it counts as reported invalid, so
        // that the end of the run neither backs it up nor puts anything
        // beside it.
        auto endWithoutMainDatabase = [&] {
            MainDatabasePath.clear();
            endWithoutDatabase();
        };

        setupStep(step, 10, [&] { message(QStringLiteral("Setup Subroutine")); });

        setupStep(step, 20, [&] {
            ProgramFolder = runningProgramFolder();
            if (!ProgramFolder.endsWith(u'/'))
                ProgramFolder += u'/';
        });

        setupStep(step, 30, [&] {
            StyleYesNo = vbYesNo | vbQuestion | vbDefaultButton2;
            StyleWarning = vbExclamation;
            StyleOkCancel = vbOKCancel | vbExclamation | vbDefaultButton2;
        });

        // The per-user data folder and its "Backup" folder.
        setupStep(step, 40, [&] { DataFolder = GetAppFolder(owner) + kDataFolderName + u'/'; });
        setupStep(step, 50, [&] { makeFolderUnlessThere(DataFolder); });
        setupStep(step, 60, [&] { makeFolderUnlessThere(DataFolder + kBackupFolderName); });

        // The options database, put in place when missing (a link that
        // leads nowhere is not missing: the opening reports it).
        if (step.test(70, [&] { return isMissing(DataFolder + kOptionsDatabaseName); })) {
            QString source;
            setupStep(step, 80, [&] { source = firstExisting(optionsDatabaseSources()); });
            if (source.isEmpty()) {
                setupStep(step, 90, [&] {
                    reportOptionsDatabaseNotFound();
                    ShutDown();
                });
                step.leave();
            }
            // A copy that found no room ends the start as such (setupStep);
            // one that failed otherwise is told as itself, never as a
            // missing shell, and ends it.
            bool copied = false;
            setupStep(step, 100, [&] {
                const QString target = DataFolder + kOptionsDatabaseName;
                copied = putStartingCopyInPlace([&] { copyFileChecked(source, target); },
                                                QStringLiteral("options database"),
                                                QStringLiteral("Options Database Not Copied"),
                                                source, target);
            });
            if (!copied)
                endWithoutDatabase();
        }

        setupStep(step, 110, [&] {
            message(QStringLiteral("DataPath: ") + DataFolder);
            message(QStringLiteral("Program Path: ") + ProgramFolder);
        });

        // The copies an earlier run was reading when it was killed take the
        // room of a whole database each in the temporary folder.
        setupStep(step, 115, [&] { dao::removeAbandonedReadingCopies(); });

        // Opened anew at every run; the handle it replaces is closed.
        setupStep(step, 120, [&] {
            OptionsDatabase = openOptionsDatabase(
                resolvePathCase(DataFolder + QStringLiteral("OPTIONS.MDB")), reportOptionsDatabaseNotFound);
        });
        if (!OptionsDatabase.isOpen())
            endWithoutDatabase();

        // Where the main database lies, and the database opened there. A
        // database refused for a reason that will not pass by itself leaves
        // the user a way on where there is one: the newest sound automatic
        // backup, another folder, the user's own data folder; each taken is
        // tried in turn.
        const bool office = IsThisOfficeEdition();
        const QString ownDataFolder = DataFolder;
        QString candidate;
        // What the last run's automatic backup left to be told.
        BackupNotice backupNotice;
        for (;;) {
            if (office) {
                // A location left empty names the user's own data folder.
                DataFolder = ownDataFolder;
                setupStep(step, 130, [&] {
                    MainDatabasePath = resolvePathCase(officeDatabasePath(GetOfficeEditionDatabaseLocation()));
                });
                setupStep(step, 140, [&] { DataFolder = ParseDir(MainDatabasePath, QStringLiteral("dir")); });
                if (DataFolder.isEmpty()) {
                    MsgBox(QStringLiteral("Invalid database location."), StyleWarning,
                           QStringLiteral("Invalid Database Location"));
                    endProgram();
                }
            } else {
                setupStep(step, 150, [&] {
                    MainDatabasePath = resolvePathCase(GetSpecialFolder(owner, CSIDL_PERSONAL) + AppSubFolder
                                                       + u'/' + kDataFolderName + u'/' + kMainDatabaseName);
                });
            }
            const bool atOwnFolder = !office || sameFolder(DataFolder, ownDataFolder);
            // What the user chooses after a refusal; the loop then tries the
            // database it leads to.
            const auto takeWayOn = [&](const MainDatabaseRefusal& refusal) {
                WaysOn ways;
                WayOn way = WayOn::Exit;
                QString chosenFolder;
                setupStep(step, 262, [&] {
                    ways = waysOnFrom(refusal, office, atOwnFolder);
                    way = chooseWayOn(refusal, ways, chosenFolder);
                });
                switch (way) {
                case WayOn::UseBackup:
                    setupStep(step, 264, [&] { startFromBackup(MainDatabasePath, ways); });
                    break;
                case WayOn::AnotherFolder:
                    setupStep(step, 266, [&] { SetSOption(kDatabaseLocationOption, chosenFolder); });
                    break;
                case WayOn::OwnFolder:
                    setupStep(step, 268, [&] { SetSOption(kDatabaseLocationOption, QString()); });
                    break;
                case WayOn::Exit:
                    endWithoutMainDatabase();
                }
            };

            // A folder the user chose is never made anew: not there, it is a
            // network drive not connected or a folder renamed, and a database
            // made in its place would hide the shared one. One that holds no
            // database (as a drive not connected may look) gets one only when
            // the user wants it.
            if (!atOwnFolder) {
                if (step.test(152, [&] { return !DirExists(DataFolder); })) {
                    reportDatabaseUnavailable();
                    MainDatabasePath.clear();
                    step.leave();
                }
                // A folder the account may not write takes neither a
                // database nor the journal kept beside one while it is
                // written: told as a database refused for its rights is.
                if (step.test(153, [&] { return !folderTakesNewFiles(DataFolder); })) {
                    takeWayOn({MainDatabaseRefusal::Reason::NoPermission,
                               rightsRefusal(MainDatabasePath), MainDatabasePath});
                    continue;
                }
                if (step.test(154, [&] { return isMissing(MainDatabasePath); })) {
                    bool wanted = false;
                    setupStep(step, 156, [&] { wanted = askNewDatabaseInFolder(DataFolder); });
                    if (!wanted)
                        endWithoutMainDatabase();
                }
            }

            // The main database's folder and its "Backup" folder, made before a
            // starting database is copied into them.
            QString folder;
            setupStep(step, 200, [&] {
                folder = ParseDir(MainDatabasePath, QStringLiteral("dir"));
                if (folder.endsWith(u'/'))
                    folder.chop(1);
            });
            // Another user's first start may make them at the same moment.
            setupStep(step, 210, [&] { makeFolderUnlessThere(folder); });
            setupStep(step, 220, [&] { makeFolderUnlessThere(folder + u'/' + kBackupFolderName); });

            // The main database, put in place when missing.
            if (step.test(160, [&] { return isMissing(MainDatabasePath); })) {
                QString source;
                setupStep(step, 170, [&] { source = firstExisting(mainDatabaseSources()); });
                if (source.isEmpty()) {
                    setupStep(step, 180, [&] {
                        MsgBox(QStringLiteral("Neither the main database or shell database was found:")
                                   + kCrLf + kCrLf + MainDatabasePath + kCrLf + ProgramFolder
                                   + QStringLiteral("data/pnd10db.shell") + kCrLf + kCrLf
                                   + QStringLiteral("Reinstall Korvex or restore from backup!"),
                               vbOKOnly | vbCritical, QStringLiteral("Database not found"));
                        ShutDown();
                    });
                    step.leave();
                }
                // Another installation's database may be open in its program:
                // its lock is waited for, and a copy that found no room ends
                // the start as such (setupStep). One that failed otherwise
                // is told as itself and ends the start: no other source
                // takes the place of the user's records unasked, and the
                // opening would call the missing file invalid.
                bool copied = false;
                setupStep(step, 190, [&] {
                    copied = putStartingCopyInPlace(
                        [&] { copyDatabaseFile(source, MainDatabasePath); },
                        QStringLiteral("database"), QStringLiteral("Database Not Copied"), source,
                        MainDatabasePath);
                });
                if (!copied)
                    endWithoutMainDatabase();
            }

            // The older database that may replace an untouched first-run one.
            if (office) {
                setupStep(step, 230, [&] { candidate = officeFirstRunCandidate(); });
            } else {
                setupStep(step, 240, [&] { MainDatabasePath = resolvePathCase(DataFolder + kMainDatabaseName); });
            }

            setupStep(step, 245, [&] { removeInterruptedLeftovers(MainDatabasePath); });
            // The last run's backup found the database damaged: this opening
            // looks at every page, which takes it to the repair.
            setupStep(step, 247, [&] {
                if (backupNotice.kind == BackupNotice::Kind::None) {
                    backupNotice = takeBackupNotice();
                    if (backupNotice.kind == BackupNotice::Kind::Damaged)
                        examineEveryPageAtNextOpening();
                }
            });
            setupStep(step, 250, [&] {
                DoEvents();
                message(QStringLiteral("Calling Open Database"));
            });
            MainDatabaseRefusal refusal;
            setupStep(step, 260, [&] { OpenMainDB(refusal); });
            if (MainDatabase.isOpen())
                break;
            if (refusal.reason == MainDatabaseRefusal::Reason::None)
                endWithoutMainDatabase();

            takeWayOn(refusal);
        }
        setupStep(step, 270, [&] { message(QStringLiteral("After Open Database")); });
        setupStep(step, 275, [&] {
            if (backupNotice.kind == BackupNotice::Kind::Failed)
                reportBackupNotMade(backupNotice.reason);
        });

        // The first-run replacement.
        if (step.test(280, [&] { return isUntouchedFirstRunDatabase(); })) {
            if (office) {
                if (step.test(290, [&] { return FileExists(candidate); })) {
                    int answer = vbNo;
                    setupStep(step, 300, [&] {
                        answer = MsgBox(
                            QStringLiteral("It appears this is the first time you have run the Office "
                                           "Edition of the software and an existing Home Edition "
                                           "database exists.  Would you like to copy the Home "
                                           "Edition records to the Office Edition?"),
                            vbYesNo, QStringLiteral("Confirm Database Copy"));
                    });
                    if (answer == vbYes) {
                        // A copy told in words (an unfinished save in a
                        // folder that may only be read) leaves the start
                        // on the database it had, as if the answer were No.
                        setupStep(step, 310, [&] {
                            try {
                                replaceMainDatabase(candidate);
                            } catch (const ExplainedError& error) {
                                MsgBox(error.description(), vbExclamation | vbOKOnly, error.title());
                            }
                        });
                        if (!MainDatabase.isOpen())
                            endWithoutMainDatabase();
                    }
                }
            }
            // The Home edition's older databases lay in the folders another
            // system redirected its writes to; no such folders exist here.
        }

        // A database of an older format is converted.
        setupStep(step, 320, [&] {
            if (Val(MainDatabase.version().left(1)) < 4)
                ConvertTo2K(MainDatabase);
        });

        setupStep(step, 330, [&] {
            CurrentStock = GetSOption(1);
            if (CurrentStock == kBadgeStock)
                CurrentStock.clear();
        });

        // A household with a real address type loses its "no type" row.
        setupStep(step, 340, [&] {
            // A statement over every household's links: the windows paint as it goes.
            const PaintingWhileQuerying painting(MainDatabase);
            MainDatabase.execute(QStringLiteral(
                "delete from rooftypeassignment where roofnumber in  (select roofnumber from "
                "rooftypeassignment where rooftype > 0)  and rooftype = 0"));
        });

        // A Home edition database, copied in at the first run or restored,
        // never met the upgrade that shows its individuals' work and last
        // names in the Office edition's fields: those still waiting for it
        // get it now, once, and nothing typed since is touched.
        if (office) {
            setupStep(step, 350, [&] {
                // A look over every individual: the windows paint as it goes.
                const PaintingWhileQuerying painting(MainDatabase);
                if (individualsAwaitConversion())
                    ConvertNamestoOE(NamePasses::UnconvertedIndividuals);
            });
        }
    });
}

} // namespace pendrel
