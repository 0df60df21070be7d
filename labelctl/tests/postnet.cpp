// The POSTNET code: the symbols of a ZIP code's digits with their check
// digit, checked against an independent encoder, and where the bars sit in
// a box.

#include "labelctl/engine/postnet.h"
#include "tests/support/printers.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vulbl;

namespace {

TEST(Postnet, EncodesDigitsWithCheckDigitAndFrameBars)
{
    const struct { QString text; QString symbols; } cases[] = {
        // Digit sum 15, check digit 5.
        {QStringLiteral("12345"),
         QStringLiteral("1" "...11" "..1.1" "..11." ".1..1" ".1.1." ".1.1." "1")},
        // The hyphen is passed over: nine digits, sum 45, check digit 5.
        {QStringLiteral("12345-6789"),
         QStringLiteral("1" "...11" "..1.1" "..11." ".1..1" ".1.1."
                        ".11.." "1...1" "1..1." "1.1.." ".1.1." "1")},
        {QStringLiteral("5"), QStringLiteral("1" ".1.1." ".1.1." "1")},
        // A sum that is a multiple of 10 gives check digit 0.
        {QStringLiteral("19"), QStringLiteral("1" "...11" "1.1.." "11..." "1")},
        {QStringLiteral(" 0 "), QStringLiteral("1" "11..." "11..." "1")},
        {QStringLiteral("ABCDE"), QString()},
        {QString(), QString()},
        // Digits of other scripts are not ZIP digits.
        {QStringLiteral("\u0661\u0662\u0663"), QString()},
    };
    for (const auto& c : cases) {
        const QString symbols = EncodePostnet(c.text);
        EXPECT_EQ(symbols, c.symbols) << c.text.toStdString();
        const qsizetype digits = std::count_if(c.text.begin(), c.text.end(), [](QChar ch) {
            return ch >= u'0' && ch <= u'9';
        });
        if (digits > 0) {
            EXPECT_EQ(symbols.size(), 5 * digits + 7) << c.text.toStdString();
        }
    }
}

// zint's dump of a POSTNET symbol has two rows of modules, a bar in every
// other column: the upper row marks the full bars, the lower row every bar.
QString zintSymbols(const QString& zint, const QString& digits)
{
    QProcess process;
    process.start(zint, {QStringLiteral("-b"), QStringLiteral("POSTNET"), QStringLiteral("-d"),
                         digits, QStringLiteral("--dump")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("zint failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    const QStringList rows =
        QString::fromLatin1(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (rows.size() != 2)
        return QStringLiteral("unexpected dump: ") + rows.join(u'|');
    auto bits = [](const QString& row) {
        QString out;
        for (const QChar hex : row) {
            if (hex == u' ')
                continue;
            const int value = QString(hex).toInt(nullptr, 16);
            for (int bit = 3; bit >= 0; --bit)
                out.append((value >> bit) & 1 ? u'1' : u'0');
        }
        return out;
    };
    const QString upper = bits(rows[0]);
    const QString lower = bits(rows[1]);
    QString symbols;
    for (qsizetype column = 0; column < lower.size(); column += 2) {
        if (lower[column] == u'1')
            symbols.append(upper[column] == u'1' ? u'1' : u'.');
    }
    return symbols;
}

TEST(Postnet, MatchesAnIndependentEncoder)
{
    const QString zint = QStandardPaths::findExecutable(QStringLiteral("zint"));
    if (zint.isEmpty())
        GTEST_SKIP() << "zint is not installed (make deps installs it); cross-check skipped";
    const QString zips[] = {
        QStringLiteral("12345"),       QStringLiteral("02134"),
        QStringLiteral("90210"),       QStringLiteral("00000"),
        QStringLiteral("12345-6789"),  QStringLiteral("55555-1237"),
        QStringLiteral("99999-9999"),  QStringLiteral("12345-6789-01"),
        QStringLiteral("80122-1905-37"),
    };
    for (const QString& zip : zips) {
        QString digits = zip;
        digits.remove(u'-');
        EXPECT_EQ(EncodePostnet(zip), zintSymbols(zint, digits)) << zip.toStdString();
    }
}

TEST(Postnet, PlacesTheCodeInItsBoxByAlignment)
{
    // A box at (1000, 500), 3000 x 600, for a five-digit code (32 symbols,
    // 2112 twips of slots).
    const struct { int width, height, across, down; int64_t firstSlot, baseline; } cases[] = {
        {3000, 600, 0, 0, 1000, 690},
        {3000, 600, 1, 0, 1912, 690},   // the last slot's bar ends 18 short of the edge
        {3000, 600, 2, 0, 1444, 690},
        {3000, 600, 0, 1, 1000, 895},   // 190 + half of the 410 below
        {3000, 600, 0, 2, 1000, 1100},  // on the bottom edge
        {3000, 600, 7, 9, 1000, 500},   // unknown alignments: the box's corner
        // Narrower than the code: never left of the box.
        {1000, 600, 1, 0, 1000, 690},
        {1000, 600, 2, 0, 1000, 690},
        // Halves go to the even neighbour.
        {2113, 600, 2, 0, 1000, 690},
        {2115, 600, 2, 0, 1002, 690},
        {3000, 191, 0, 1, 1000, 690},
        {3000, 193, 0, 1, 1000, 692},
    };
    for (const auto& c : cases) {
        const postnet::Placement at = postnet::place(1000, 500, c.width, c.height, c.across,
                                                     c.down, 32);
        EXPECT_EQ(at.firstSlot, c.firstSlot) << c.width << " " << c.across << " " << c.down;
        EXPECT_EQ(at.baseline, c.baseline) << c.height << " " << c.across << " " << c.down;
        EXPECT_EQ(at.lastSlot, 1000 + c.width);
    }
}

} // namespace
