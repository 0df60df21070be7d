// The small services printing takes from the stock catalogue and the shell:
// a stock's category, folder paths and profile values.

#include "labelctl/support/misc.h"
#include "platform/shellfolders/shellfolders.h"
#include "platform/stock/stockcatalog.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;

namespace {

// The lookups run against a small envix.cfg written anew for each test into a temporary folder.
// SetUp points CSIDL_SYSTEMX86 at that folder, which is how the category and details lookups find
// the file; ReadFromINI is handed the folder by its caller instead. TearDown replaces the path
// with an empty one, so that a later test does not look in a deleted folder.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("envix.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first key stands under [Products] too, with another value, so a lookup that ignored
        // the section would return "Not here".
        file.write("[Products]\r\nSize 10 - Envelope=Not here\r\n"
                   "[Details]\r\n"
                   "Size 10 - Envelope=Envelopes,9.5,4.125,0,0\r\n"
                   "5264 - Shipping=Labels,3.33,4,2,5\r\n"
                   "Card=Envelopes\r\n"
                   "Blank=\r\n"
                   "Long=" + QByteArray(300, 'x') + ",Envelopes\r\n");
        // QFile buffers its writes; closing puts the text on disk before a lookup opens the file
        // by its path.
        file.close();
        setShellFolderPath(CSIDL_SYSTEMX86, dir.path());
    }
    void TearDown() override { setShellFolderPath(CSIDL_SYSTEMX86, QString()); }

    QTemporaryDir dir{test::sandboxRoot() + QStringLiteral("/stock-XXXXXX")};
};

TEST_F(CatalogueTest, TheCategoryIsTheFirstFieldOfTheStocksDetails)
{
    const struct { const char* stock; const char* category; } cases[] = {
        {"Size 10 - Envelope", "Envelopes"},
        {"size 10 - ENVELOPE", "Envelopes"},  // keys match without regard to case
        {"5264 - Shipping", "Labels"},
        {"Card", "Envelopes"},                // no comma: the whole value
        {"Blank", ""},
        {"Missing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPieceCatalogField(QString::fromUtf8(c.stock)), QString::fromUtf8(c.category))
            << c.stock;
    // A value is read through a 255-character buffer.
    EXPECT_EQ(stockDetails(QStringLiteral("Long")), QString(254, u'x'));
    EXPECT_EQ(stockDetails(QStringLiteral("Card")), u"Envelopes");

    // The same stock gave "Envelopes" above: the new path takes effect at the next call, and a
    // folder without the file gives an empty category.
    setShellFolderPath(CSIDL_SYSTEMX86, dir.filePath(QStringLiteral("none")));
    EXPECT_EQ(GetPieceCatalogField(QStringLiteral("Size 10 - Envelope")), u"");
}

TEST_F(CatalogueTest, SpecialFoldersEndInOneSeparator)
{
    EXPECT_EQ(GetSpecialFolder(CSIDL_SYSTEMX86), dir.path() + u'/');
    // A path that already ends in the separator gets no second one, and the folder number 999
    // gives an empty text, not a lone "/".
    setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral("/"));
    EXPECT_EQ(GetSpecialFolder(CSIDL_SYSTEMX86), u"/");
    EXPECT_EQ(GetSpecialFolder(999), u"");
}

TEST_F(CatalogueTest, ReadFromIniAndTrimSlashFromPath)
{
    // One place of the length is kept from the text, so 4 yields the three characters "Env". In
    // the third row the slash goes first and then the two spaces, which leaves the real folder.
    const struct { QString folder; const char* key; int length; const char* value; } cases[] = {
        {dir.path(), "Card", 255, "Envelopes"},
        {dir.path() + u'/', "Card", 255, "Envelopes"},
        {dir.path() + QStringLiteral("  /"), "Card", 255, "Envelopes"},
        {dir.path(), "Card", 4, "Env"},
        {dir.path(), "Missing", 255, ""},
        {dir.filePath(QStringLiteral("none")), "Card", 255, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadFromINI(QStringLiteral("Details"), QString::fromUtf8(c.key),
                              QStringLiteral("envix.cfg"), c.length, c.folder),
                  QString::fromUtf8(c.value))
            << c.key << " in " << c.folder.toStdString();

    QString path = QStringLiteral("/home/ann/Data /");
    EXPECT_EQ(TrimSlashFromPath(path), u"/home/ann/Data");
    EXPECT_EQ(path, u"/home/ann/Data");  // the argument changes too
    path = QStringLiteral("/home/ann/Data");
    EXPECT_EQ(TrimSlashFromPath(path), u"/home/ann/Data");
}

} // namespace
