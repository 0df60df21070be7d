/*
 * Redirects two process-wide folder settings into a temporary tree before a test and clears them
 * after it, so that lookups by the code under test land in files the test wrote. The tree starts
 * without either file: a test of the missing catalogue simply writes none. The writers may be
 * called again within a test, each replacing its whole file. A derived class with a SetUp of its
 * own must call this one first.
 */
#pragma once

// A small stock catalogue in a folder of its own, with the catalogue folder
// and the user's data folder (the custom envelope's size) pointed there.

#include "platform/shellfolders/shellfolders.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vulbl::test {

class StockFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // temporary folder.
        ASSERT_TRUE(mDir.isValid());
        QDir(mDir.path()).mkpath(QStringLiteral("stock"));
        QDir(mDir.path()).mkpath(QStringLiteral("appdata"));
        pendrel::setShellFolderPath(pendrel::CSIDL_SYSTEMX86, mDir.filePath(QStringLiteral("stock")));
        pendrel::setShellFolderPath(pendrel::CSIDL_APPDATA, mDir.filePath(QStringLiteral("appdata")));
    }

    void TearDown() override
    {
        pendrel::setShellFolderPath(pendrel::CSIDL_SYSTEMX86, QString());
        pendrel::setShellFolderPath(pendrel::CSIDL_APPDATA, QString());
    }

    QString cataloguePath() const { return mDir.filePath(QStringLiteral("stock/envix.cfg")); }
    QString customPath() const
    {
        return mDir.filePath(QStringLiteral("appdata/pendrel/customenvelope.txt"));
    }

    // Writes the catalogue (replacing any earlier one by a new file).
    void writeCatalogue(const QByteArray& text)
    {
        QFile::remove(cataloguePath());
        QFile file(cataloguePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void writeCustom(const QByteArray& text)
    {
        // SetUp does not make the pendrel folder below appdata, and opening a file for writing
        // creates no folders.
        QDir().mkpath(QFileInfo(customPath()).absolutePath());
        QFile::remove(customPath());
        QFile file(customPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QByteArray readCustom() const
    {
        QFile file(customPath());
        // The marker tells a file that cannot be opened from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    static pendrel::test::ScriptedPrompts& prompts() { return pendrel::test::scriptedPrompts(); }

    // The missing-catalogue messages asked so far.
    static int missingMessages()
    {
        int count = 0;
        for (const auto& asked : prompts().asked)
            if (asked.text == u"Error 317a:  component is missing, reinstall 'vuLabel'")
                ++count;
        return count;
    }

    QTemporaryDir mDir{pendrel::test::sandboxRoot() + QStringLiteral("/stockcat-XXXXXX")};
};

} // namespace vulbl::test
