#include "platform/prompts/prompts.h"
#include "platform/runtime/colors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

TEST(FileDialogFilters, RuntimeFilterTextBecomesQtNameFilters)
{
    struct Case { const char* text; QStringList filters; };
    const Case cases[] = {
        // blanks around the separators, as stored texts have them
        {"Pendrel backup file (*.pnd) | *.pnd|Microsoft Access Database (*.mdb) | *.mdb",
         {u"Pendrel backup file (*.pnd)"_s, u"Microsoft Access Database (*.mdb)"_s}},
        // the entry's patterns decide, whatever the description shows
        {"Comma Delimited Files (*.txt;*.csv)|*.txt; *.csv", {u"Comma Delimited Files (*.txt *.csv)"_s}},
        {"All Files|*.*", {u"All Files (*)"_s}},
        // a description without its pattern half is no entry
        {"Text (*.txt)|*.txt|Dangling", {u"Text (*.txt)"_s}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtNameFilters(QString::fromUtf8(c.text)), c.filters) << c.text;
}

TEST(RuntimeColours, NumbersAndColoursRoundTrip)
{
    EXPECT_EQ(colorFromNumber(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colorFromNumber(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(colorNumber(QColor(1, 2, 3)), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(colorNumber(colorFromNumber(0x123456)), 0x123456);
    // system colours and garbage are no colour; no colour stores black
    EXPECT_FALSE(colorFromNumber(int32_t(0x80000008)).isValid());
    EXPECT_FALSE(colorFromNumber(0x1000000).isValid());
    EXPECT_EQ(colorNumber(QColor()), 0);
}

} // namespace
} // namespace pendrel
