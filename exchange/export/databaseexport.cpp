#include "exchange/export/databaseexport.h"

#include "exchange/export/csvexport.h"
#include "foundation/errors/steps.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "foundation/options/databases.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/statement.h"
#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kModule = u"frmExport"_s;

// Gives the finished copy what the target's folder gives the accounts that
// share it (shareLikeItsFolder) before it takes its name there.
void giveFolderRights(const QString& copy, const QString& folder)
{
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    shareLikeItsFolder(fd, folder);
    ::close(fd);
}

// The fields of a household and of an individual that the export copies, in
// the order it sets them.
const QStringList kRoofFields{
    u"RoofNumber"_s, u"RoofName"_s,   u"Address1"_s,   u"Address2"_s,  u"City"_s,
    u"State"_s,      u"Zip"_s,        u"Country"_s,    u"Phone"_s,     u"Cell"_s,
    u"Fax"_s,        u"Email"_s,      u"Notes"_s,      u"sortName"_s,  u"Anniversary"_s,
    u"Company"_s,    u"Title"_s,      u"JobTitle"_s,   u"FirstName"_s, u"MiddleName"_s,
    u"LastName"_s,   u"Address3"_s,   u"Office"_s,     u"Pager"_s,     u"OtherPhone"_s,
    u"Email2"_s,     u"Website"_s,    u"Birthdate"_s,  u"Custom1"_s,   u"Custom2"_s,
    u"Custom3"_s,    u"Custom4"_s,    u"Custom5"_s};

// Those of Person after RoofNumber, PersonNumber and the two flags, which
// the export sets itself. The individual's anniversary stays behind.
const QStringList kPersonFields{
    u"FirstName"_s, u"LastName"_s,   u"work"_s,     u"WorkPhone"_s,  u"BirthDate"_s,
    u"BirthMonthNumber"_s, u"BirthDayNumber"_s, u"Email"_s, u"Notes"_s, u"Title"_s,
    u"JobTitle"_s,  u"MiddleName"_s, u"Phone"_s,    u"Fax"_s,        u"Cell"_s,
    u"Office"_s,    u"Pager"_s,      u"OtherPhone"_s, u"Email2"_s,   u"Website"_s,
    u"Custom1"_s,   u"Custom2"_s,    u"Custom3"_s,  u"Custom4"_s,    u"Custom5"_s};

QString insertSql(const QString& table, const QStringList& fields)
{
    return u"insert into %1 (%2) values (%3)"_s.arg(table, fields.join(u", "_s),
                                                      typeParameterMarks(fields.size()));
}

dao::Connection& mainConnection()
{
    if (!MainDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    return *MainDatabase.connection();
}

dao::Connection& connectionOf(dao::Database& db)
{
    if (!db.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    return *db.connection();
}

// Runs a copy in a savepoint of the copy's transaction, so that a retry
// starts from what the copy held before.
template <class Body>
void inSavepoint(dao::Database& copy, Body&& body)
{
    copy.beginTrans();
    try {
        body();
        copy.commitTrans();
    } catch (...) {
        if (copy.transactionDepth() > 0) {
            try {
                copy.rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

// Streams the rows of a select on the main database into a prepared insert
// on the copy. `sources` gives, for each parameter of the insert, the
// select's column whose value it takes unchanged (as the engine holds it, so
// a Null stays Null and a text is not converted), or kFalse. Returns the
// rows copied.
constexpr int kFalse = -1;

qint64 copyRows(const QString& select, const QList<dao::Value>& params, dao::Database& copy,
                const QString& insert, const QList<int>& sources)
{
    dao::Statement rows(mainConnection(), select, dao::SqlContext::Read, params);
    dao::Statement writer(connectionOf(copy), insert, dao::SqlContext::Write);
    sqlite3_stmt* const from = rows.handle();
    sqlite3_stmt* const to = writer.handle();
    qint64 count = 0;
    while (rows.step()) {
        sqlite3_reset(to);
        for (int i = 0; i < sources.size(); ++i) {
            const int column = sources[i];
            if (column == kFalse)
                sqlite3_bind_int(to, i + 1, 0);
            else
                sqlite3_bind_value(to, i + 1, sqlite3_column_value(from, column));
        }
        writer.run();
        ++count;
    }
    return count;
}

// The columns 0 to count - 1 in order.
QList<int> firstColumns(int count)
{
    QList<int> columns;
    for (int i = 0; i < count; ++i)
        columns.append(i);
    return columns;
}

// What an export leaves to tidy whichever way it ends: the copy closed and
// deleted, the pointer back to normal.
class ExportCleanup
{
public:
    ExportCleanup(dao::Database& copy, const QString& tempPath) : mCopy(copy), mTemp(tempPath)
    {
        mainwindow::setBusyPointer(true);
    }
    ~ExportCleanup() { finish(); }
    void finish()
    {
        if (mDone)
            return;
        mDone = true;
        try {
            mCopy.close();
        } catch (...) {
        }
        for (const QString& suffix : {QString(), u"-journal"_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(mTemp + suffix);
        mainwindow::setBusyPointer(false);
    }

private:
    dao::Database& mCopy;
    QString mTemp;
    bool mDone = false;
};

} // namespace

QString exportTemplatePath()
{
    return resolvePathCase(ProgramFolder + u"data/"_s + QString::fromUtf16(kExportTemplateName));
}

QString exportTempPath()
{
    if (!OptionsDatabase.isOpen())
        dao::raiseDao(dao::ObjectInvalid);
    return QFileInfo(OptionsDatabase.path()).absolutePath() + u'/'
           + QString::fromUtf16(kExportTempName);
}

QString databaseClosingText(int32_t count, const QString& path)
{
    const QString countText = count == 1 ? u"1 record"_s : QString::number(count) + u" records"_s;
    return countText + u" successfully exported to: \r\n\r\n"_s + path;
}

bool ExportProgramVersion(dao::Database& copy)
{
    bool done = false;
    runProcedure(u"ExportProgramVersion", kModule, [&](Steps& step) {
        step(10, [&] {
            inSavepoint(copy, [&] {
                dao::Statement source(mainConnection(),
                                      u"select ProgramVersion, versiondate from ProgramVersion "
                                      u"order by rowid limit 1"_s,
                                      dao::SqlContext::Read);
                if (source.step()) {
                    const qint64 changed = copy.execute(
                        u"update ProgramVersion set ProgramVersion = ?, versiondate = ? where "
                        u"rowid = (select min(rowid) from ProgramVersion)"_s,
                        {source.value(0), source.value(1)});
                    if (changed == 0)
                        dao::raiseDao(dao::NoCurrentRecord);   // the template has no version row to take it
                }
            });
            done = true;
        });
    });
    return done;
}

bool ExportRoofType(dao::Database& copy, const QList<int32_t>& types)
{
    bool done = false;
    runProcedure(u"ExportRoofType", kModule, [&](Steps& step) {
        step(10, [&] {
            inSavepoint(copy, [&] {
                copyRows(u"select RoofTypeNumber, Description from RoofType where RoofTypeNumber "
                         u"in (%1) order by RoofTypeNumber"_s.arg(typeParameterMarks(types.size())),
                         typeParameters(types), copy,
                         u"insert into RoofType (RoofTypeNumber, Description) values (?, ?)"_s,
                         firstColumns(2));
            });
            done = true;
        });
    });
    return done;
}

bool ExportRoofPerson(dao::Database& copy, const QList<int32_t>& types, int32_t& ExportCount)
{
    bool done = false;
    const int32_t countAtStart = ExportCount;
    runProcedure(u"ExportRoofPerson", kModule, [&](Steps& step) {
        step(10, [&] {
            ExportCount = countAtStart;
            inSavepoint(copy, [&] {
                const QList<dao::Value> params = typeParameters(types);
                const int roofFields = int(kRoofFields.size());
                const qint64 households = copyRows(
                    u"select %1 from Roof where RoofNumber in %2 order by RoofNumber"_s.arg(
                        kRoofFields.join(u", "_s), chosenHouseholds(types.size())),
                    params, copy, insertSql(u"Roof"_s, kRoofFields), firstColumns(roofFields));

                QStringList personColumns{u"RoofNumber"_s, u"PersonNumber"_s};
                personColumns += kPersonFields;
                QStringList insertColumns{u"RoofNumber"_s, u"PersonNumber"_s,
                                          u"PersonListed"_s, u"PersonSelected"_s};
                insertColumns += kPersonFields;
                // RoofNumber, PersonNumber, both flags False, then the rest.
                QList<int> personSources{0, 1, kFalse, kFalse};
                for (int i = 0; i < kPersonFields.size(); ++i)
                    personSources.append(2 + i);
                copyRows(u"select %1 from Person where RoofNumber in (select RoofNumber from "
                         u"Roof where RoofNumber in %2) order by RoofNumber"_s.arg(
                             personColumns.join(u", "_s), chosenHouseholds(types.size())),
                         params, copy, insertSql(u"Person"_s, insertColumns), personSources);
                ExportCount = int32_t(countAtStart + households);
            });
            done = true;
        });
    });
    return done;
}

bool ExportRoofTypeAssignment(dao::Database& copy, const QList<int32_t>& types)
{
    bool done = false;
    runProcedure(u"ExportRoofTypeAssignment", kModule, [&](Steps& step) {
        step(10, [&] {
            inSavepoint(copy, [&] {
                copyRows(u"select RoofNumber, RoofType from RoofTypeAssignment where RoofType in "
                         u"(%1) order by RoofNumber, RoofType"_s.arg(
                             typeParameterMarks(types.size())),
                         typeParameters(types), copy,
                         u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                         firstColumns(2));
            });
            done = true;
        });
    });
    return done;
}

bool ExportDatabase(const QString& TargetPath, const QList<int32_t>& types, int32_t& ExportCount)
{
    bool finished = false;
    runProcedure(u"ExportDatabase", kModule, [&](Steps& step) {
        QString tempPath;
        step(10, [&] { tempPath = exportTempPath(); });
        if (tempPath.isEmpty())
            step.leave();
        dao::Database copy;
        ExportCleanup cleanup(copy, tempPath);

        // Every step must have done its work before the next one runs.
        auto require = [&](int line, const auto& statement) {
            bool done = false;
            step(line, [&] {
                statement();
                done = true;
            });
            if (!done)
                step.leave();
        };
        require(20, [&] {
            copyFileChecked(exportTemplatePath(), tempPath);
            // The template is installed read-only; its copy is ours to write.
            QFile::setPermissions(tempPath, QFile::permissions(tempPath) | QFile::WriteOwner);
        });
        require(30, [&] {
            dao::OpenOptions options;
            options.exclusive = true;
            options.keepJournalMode = true;
            copy = dao::Database(tempPath, options);
            // The copy is thrown away whenever the export does not finish, so
            // it need not wait for the disk; room for a large export's pages
            // keeps them in memory until the commit.
            sqlite3_exec(copy.connection()->handle(),
                         "PRAGMA synchronous = OFF; PRAGMA cache_size = -131072", nullptr,
                         nullptr, nullptr);
            copy.beginTrans();
        });
        if (!ExportProgramVersion(copy))
            step.leave();
        ExportCount = 0;
        if (!ExportRoofType(copy, types) || !ExportRoofPerson(copy, types, ExportCount)
            || !ExportRoofTypeAssignment(copy, types))
            step.leave();
        require(40, [&] {
            copy.commitTrans();
            copy.close();
        });
        // The finished copy becomes the target in one step: renamed when both
        // lie on one file system, else copied beside the target under a
        // temporary name and renamed.
        require(50, [&] {
            // In a folder several accounts share, the target is theirs from
            // the moment it takes its name (a copy made there is, as it is
            // made).
            giveFolderRights(tempPath, QFileInfo(TargetPath).absolutePath());
            try {
                renameFileOver(tempPath, TargetPath);
            } catch (const AppError& error) {
                if (error.number() != 75 || !QFileInfo::exists(tempPath))
                    throw;
                copyFileChecked(tempPath, TargetPath);
            }
        });
        cleanup.finish();
        finished = true;
        step(60, [&] {
            MsgBox(databaseClosingText(ExportCount, TargetPath), vbInformation,
                   u"Export Successful"_s);
        });
    });
    return finished;
}

} // namespace pendrel
