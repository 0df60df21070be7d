// Writes the shipped starting databases into the folder given as the only
// argument: pnd10db.shell, options.shell and images.mdb, and the template of
// the database export, Export.mdb.

#include "data/schema/startingfiles.h"
#include "platform/errors/apperror.h"

#include "data/schema/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace pendrel;

namespace {

// The template of the database export: the main database's tables at the
// current version with its version row and no rows besides, in a file the
// program only reads (it lies read-only in the program folder, so it keeps
// a rollback journal rather than a write-ahead log).
void writeExportTemplate(const QString& path)
{
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    {
        dao::OpenOptions options;
        options.keepJournalMode = true;
        dao::Database db = dao::Database::create(building, options);
        schema::createMainDatabase(db);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
    if (!QFile::rename(building, path))
        throw AppError(75, QStringLiteral("Cannot put %1 in place").arg(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pendrel_makeshells <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    try {
        schema::writeStartingMainDatabase(
            folder.filePath(QString::fromUtf16(schema::kStartingMainDatabaseName)));
        schema::writeStartingOptionsDatabase(
            folder.filePath(QString::fromUtf16(schema::kStartingOptionsDatabaseName)));
        schema::writeStartingImagesDatabase(
            folder.filePath(QString::fromUtf16(schema::kStartingImagesDatabaseName)));
        writeExportTemplate(folder.filePath(QStringLiteral("Export.mdb")));
    } catch (const AppError& error) {
        std::fprintf(stderr, "pendrel_makeshells: error %d: %s\n", error.number(),
                     qPrintable(error.description()));
        return 1;
    }
    return 0;
}
