// The help pages as the build stages them: every page that both editions
// share is what its one source gives for that edition, carries no trace of
// the edition markers, and both editions' indexes reach every page they name.

#include "platform/help/helpindex.h"
#include "platform/help/helpsource.h"

#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

const QString kStagedHelp = QStringLiteral(PENDREL_STAGE_DIR "/help");
const QString kSources = QStringLiteral(PENDREL_HELP_SOURCES);

const HelpEdition kEditions[] = {HelpEdition::Home, HelpEdition::Office};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList sharedSources()
{
    return QDir(kSources + u"/common"_s).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
}

TEST(HelpPages, EachSharedPageIsWhatItsSourceGivesForTheEdition)
{
    const QStringList names = sharedSources();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QString source = QString::fromUtf8(readAll(kSources + u"/common/"_s + name));
        QByteArray pages[2];
        for (const HelpEdition edition : kEditions) {
            const QString folder = helpEditionFolder(edition);
            const QString staged = kStagedHelp + u'/' + folder + u'/' + name;
            ASSERT_TRUE(QFileInfo::exists(staged)) << qPrintable(staged);
            HelpSourceError error;
            const QByteArray expected = helpPageForEdition(source, edition, &error).toUtf8();
            EXPECT_TRUE(error.reason.isEmpty()) << qPrintable(name) << ":" << error.line;
            const QByteArray page = readAll(staged);
            EXPECT_TRUE(page == expected) << qPrintable(staged);
            for (const char* trace : {"{{", "}}", "<!--home", "<!--office", "<!--end"})
                EXPECT_FALSE(page.contains(trace)) << qPrintable(staged) << " holds " << trace;
            // A page of one edition never shares a name with a shared page.
            EXPECT_FALSE(QFileInfo::exists(kSources + u'/' + folder + u'/' + name)) << qPrintable(name);
            pages[edition == HelpEdition::Home ? 0 : 1] = page;
        }
        EXPECT_FALSE(pages[0].isEmpty()) << qPrintable(name);
        EXPECT_FALSE(pages[1].isEmpty()) << qPrintable(name);
    }
    // The marker sources are not shipped.
    EXPECT_FALSE(QFileInfo::exists(kStagedHelp + u"/common"_s));
}

TEST(HelpPages, EveryPageAnIndexNamesIsThere)
{
    for (const HelpEdition edition : kEditions) {
        const QString folder = helpEditionFolder(edition);
        const HelpIndex index = HelpIndex::load(kStagedHelp + u'/' + folder + u"help.idx"_s);
        ASSERT_TRUE(index.isValid()) << qPrintable(folder);
        EXPECT_TRUE(QFileInfo::exists(index.contentsPage())) << qPrintable(index.contentsPage());
        for (const QString& page : index.pages()) {
            EXPECT_TRUE(QFileInfo::exists(page)) << qPrintable(page);
            EXPECT_TRUE(page.startsWith(kStagedHelp + u'/' + folder + u'/')) << qPrintable(page);
        }
        // Every page of the edition, shared or its own, is listed under the
        // title it carries.
        QStringList listed;
        for (const HelpIndex::Topic& topic : index.topics()) {
            listed << QFileInfo(topic.page).fileName();
            EXPECT_FALSE(topic.title.isEmpty()) << qPrintable(topic.page);
            EXPECT_NE(topic.title, QFileInfo(topic.page).completeBaseName()) << qPrintable(topic.page);
        }
        QStringList pages = sharedSources()
                            + QDir(kSources + u'/' + folder).entryList({u"*.html"_s}, QDir::Files);
        pages.sort();
        listed.sort();
        EXPECT_EQ(listed, pages) << qPrintable(folder);
    }
}

} // namespace
} // namespace pendrel
