// Writes the shipped starting databases into the folder given as the only
// argument: pnd10db.shell, options.shell and images.mdb.

#include "data/schema/startingfiles.h"
#include "platform/errors/apperror.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace pendrel;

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
    } catch (const AppError& error) {
        std::fprintf(stderr, "pendrel_makeshells: error %d: %s\n", error.number(),
                     qPrintable(error.description()));
        return 1;
    }
    return 0;
}
