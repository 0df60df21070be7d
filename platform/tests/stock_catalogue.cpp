// The catalogue reader: answers as the profile reader does, keeps the file
// parsed while it is unchanged and notices when it changes or goes.

#include "platform/profile/profile.h"
#include "platform/stock/stockcatalog.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

class StockCatalogueReader : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }

    void write(const QByteArray& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QTemporaryDir mDir{test::sandboxRoot() + u"/reader-XXXXXX"_s};
    const QString path = mDir.filePath(u"envix.cfg"_s);
};

TEST_F(StockCatalogueReader, AnswersAsTheProfileReader)
{
    write("Orphan=x\n[Details]\n  Spaced Key \t= padded \nQuoted=\"q\"\nBare\nTwice=first\n"
          "twice=second\nEmpty=\n[Other]\nTwice=other\n[DETAILS]\nLate=late\n"
          "Long=" + QByteArray(300, 'y') + "\n");
    const char* keys[] = {"Spaced Key", "spaced key", "Quoted", "Bare", "Twice", "Empty",
                          "Late", "Orphan", "Missing", "Long"};
    for (const char* section : {"Details", "details", "Other", "None", ""}) {
        for (const char* key : keys) {
            const QString s = QString::fromUtf8(section);
            const QString k = QString::fromUtf8(key);
            EXPECT_EQ(stockCatalogueValue(path, s, k, u"dflt  "_s),
                      GetPrivateProfileString(s, k, u"dflt  "_s, 255, path))
                << section << " / " << key;
        }
    }
}

TEST_F(StockCatalogueReader, ChangesAndRemovalAreNoticed)
{
    write("[Details]\nA=first\n");
    EXPECT_EQ(stockCatalogueValue(path, u"Details"_s, u"A"_s), u"first"_s);

    // Same size, same inode, rewritten in place with an older time stamp.
    write("[Details]\nA=other\n");
    utimbuf times{1000000, 1000000};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
    EXPECT_EQ(stockCatalogueValue(path, u"Details"_s, u"A"_s), u"other"_s);

    QFile::remove(path);
    EXPECT_EQ(stockCatalogueValue(path, u"Details"_s, u"A"_s, u"gone"_s), u"gone"_s);
    write("[Details]\nA=back\n");
    EXPECT_EQ(stockCatalogueValue(path, u"Details"_s, u"A"_s), u"back"_s);

    // The name is found without regard to case, as the profile reader finds it.
    EXPECT_EQ(stockCatalogueValue(mDir.filePath(u"ENVIX.CFG"_s), u"Details"_s, u"A"_s),
              u"back"_s);
    EXPECT_EQ(stockCatalogueValue(QString(), u"Details"_s, u"A"_s), u""_s);
}

} // namespace
