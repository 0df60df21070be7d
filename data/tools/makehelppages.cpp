// Writes the help pages that both editions share: for every source
// <help sources>/common/<name>.html, the Home edition's page
// <help folder>/pnd/<name>.html and the Office edition's
// <help folder>/pno/<name>.html. Pages of one edition only are shipped as
// they stand and are not written here.

#include "platform/help/helpsource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdio>

using namespace pendrel;

namespace {

// Reports a failure on the error output; returns the tool's exit status.
int failure(const QString& message)
{
    std::fprintf(stderr, "pendrel_makehelppages: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: pendrel_makehelppages <help sources> <help folder>\n");
        return 2;
    }
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QDir common(sources.filePath(QStringLiteral("common")));
    const QStringList names = common.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return failure(QStringLiteral("no help sources in %1").arg(common.path()));

    for (const QString& name : names) {
        const QString sourcePath = common.filePath(name);
        QFile sourceFile(sourcePath);
        if (!sourceFile.open(QIODevice::ReadOnly))
            return failure(QStringLiteral("cannot read %1").arg(sourcePath));
        // A byte-order mark stays in the page, as everything else does.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString source = utf8(sourceFile.readAll());
        if (utf8.hasError())
            return failure(QStringLiteral("%1 is not UTF-8 text").arg(sourcePath));

        for (const HelpEdition edition : {HelpEdition::Home, HelpEdition::Office}) {
            const QString folder = helpEditionFolder(edition);
            // A page of one edition must not be overwritten by a shared one.
            const QString ownPage = sources.filePath(folder + u'/' + name);
            if (QFileInfo::exists(ownPage))
                return failure(QStringLiteral("%1 and %2 are two sources of one page").arg(sourcePath, ownPage));

            HelpSourceError error;
            const QString page = helpPageForEdition(source, edition, &error);
            if (!error.reason.isEmpty())
                return failure(QStringLiteral("%1:%2: %3").arg(sourcePath).arg(error.line).arg(error.reason));

            const QString pagePath = output.filePath(folder + u'/' + name);
            if (!QDir().mkpath(QFileInfo(pagePath).absolutePath()))
                return failure(QStringLiteral("cannot create the folder of %1").arg(pagePath));
            QSaveFile pageFile(pagePath);
            if (!pageFile.open(QIODevice::WriteOnly) || pageFile.write(page.toUtf8()) < 0 || !pageFile.commit())
                return failure(QStringLiteral("cannot write %1").arg(pagePath));
        }
    }
    return 0;
}
