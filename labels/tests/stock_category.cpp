// A stock's category and whether it carries a return address.

#include "labels/stock/stockcategory.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// Writes a small stock catalogue into a temporary folder and makes that the system folder, where
// the functions under test look for it.
class StockCategory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(mDir.isValid());
        QFile file(mDir.filePath(u"envix.cfg"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The category is the value up to its first comma. The entries after the first vary its
        // case, its spacing, the missing comma and the length.
        file.write("[Details]\n"
                   "Size 10 - Envelope=Envelopes,9.5 x 4.125,9.5 x 4.125,0 x 0,9.5 x 4.125,1 x 1,"
                   "No 10,CUT\n"
                   "Lower=envelopes,1 x 1\n"
                   "Trailing=Envelopes ,1 x 1\n"
                   "Whole=Envelopes\n"
                   "8160 - Address=Address Labels,2.625 x 1\n"
                   "8387 - Post Card=Post Cards,5.5 x 4.25\n"
                   "Long=" + QByteArray(260, 'x') + ",Envelopes\n");
        // Closing flushes the text, so a reader opening the file by its path sees all of it.
        file.close();
        setShellFolderPath(CSIDL_SYSTEMX86, mDir.path());
    }
    void TearDown() override { setShellFolderPath(CSIDL_SYSTEMX86, QString()); }

    // The folder and the catalogue go when the fixture is destroyed, which is after TearDown has
    // reset the system folder.
    QTemporaryDir mDir{test::sandboxRoot() + u"/category-XXXXXX"_s};
};

TEST_F(StockCategory, CategoryAndReturnAddressByCatalogueAndName)
{
    const struct { const char* stock; const char* category; bool showReturn; } cases[] = {
        {"Size 10 - Envelope", "Envelopes", true},
        {"SIZE 10 - ENVELOPE", "Envelopes", true},   // keys match without regard to case
        {"Lower", "envelopes", false},               // the category must match exactly
        {"Trailing", "Envelopes ", false},
        {"Whole", "Envelopes", true},                // no comma: the whole value
        {"8160 - Address", "Address Labels", false},
        {"8387 - Post Card", "Post Cards", true},
        {"My POST CARD stock", "", true},            // the name alone decides
        {"Folded Note Card", "", true},
        {"Postcard", "", false},                     // one word is no post card
        {"Not There", "", false},
        {"", "", false},
        {"Long", "", false},                         // cut at 254 characters before the split
    };
    for (const auto& c : cases) {
        const QString stock = QString::fromUtf8(c.stock);
        // The 260 letters are cut to 254, before the comma is reached, so the whole remainder is
        // the category; the table's empty entry is not used for this row.
        const QString expected =
            stock == u"Long" ? QString(254, u'x') : QString::fromUtf8(c.category);
        // The stock name is printed on failure, and the loop goes on to the other rows.
        EXPECT_EQ(GetStockCategory(stock), expected) << c.stock;
        EXPECT_EQ(ShowReturn(stock), c.showReturn) << c.stock;
    }
}

// Without a catalogue the category is empty, yet a name containing "Post Card" still gets its
// return address, and no prompt is shown.
TEST_F(StockCategory, AMissingCatalogueIsSilent)
{
    setShellFolderPath(CSIDL_SYSTEMX86, mDir.filePath(u"nowhere"_s));
    EXPECT_EQ(GetStockCategory(u"Size 10 - Envelope"_s), u""_s);
    EXPECT_FALSE(ShowReturn(u"Size 10 - Envelope"_s));
    EXPECT_TRUE(ShowReturn(u"5389 - Post Card"_s));
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

} // namespace
