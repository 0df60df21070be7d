// Texts shaped for printing as the screen lays them out: the quick way for
// plain Latin text gives the glyphs and places of Qt's own layout, and the
// glyphs of any script tell the text they show.

#include "platform/printer/textshaper.h"

#include <QFont>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pendrel;

namespace {

QFont fontOf(const char* family, bool bold = false, bool italic = false)
{
    QFont font(QString::fromUtf8(family), 11);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Every glyph of the line with its place, left to right.
QList<std::pair<quint32, QPointF>> placed(const ShapedLine& line)
{
    QList<std::pair<quint32, QPointF>> glyphs;
    for (const ShapedRun& run : line)
        for (qsizetype i = 0; i < run.glyphs.size(); ++i)
            glyphs.append({run.glyphs[i], run.positions[i]});
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) {
        return a.second.x() < b.second.x();
    });
    return glyphs;
}

TEST(TextShaping, PlainLatinTextIsShapedAsQtsLayoutShapesIt)
{
    const QFont fonts[] = {
        fontOf("Liberation Sans"),
        fontOf("Liberation Serif", true),
        fontOf("Liberation Mono"),
        fontOf("DejaVu Sans"),  // has ligatures
        fontOf("DejaVu Serif", false, true),
    };
    // Kerning (also across spaces), ligatures, marks, digits and punctuation
    // on their own.
    const QString texts[] = {
        QStringLiteral("AVATAR Wave To"),
        QStringLiteral("Household 12345 Oak Street"),
        QStringLiteral("Dayton, OH  45402"),
        QStringLiteral("office affluent ffi fl"),
        QStringLiteral("Zoë Müller-Øster, Straße 12½"),
        QStringLiteral("e\u0301cole n\u0303 a\u0323\u0302"),
        QStringLiteral("(45402) [1234] 9.5%"),
        QStringLiteral(" T.Y. \"LY\" 'Av'"),
    };
    for (const QFont& font : fonts) {
        TextShaper shaper;
        for (const QString& text : texts) {
            SCOPED_TRACE(font.family().toStdString() + ": " + text.toStdString());
            const auto quick = placed(shaper.shape(text, font));
            const auto laidOut = placed(TextShaper::layOut(text, font));
            ASSERT_EQ(quick.size(), laidOut.size());
            for (qsizetype i = 0; i < quick.size(); ++i) {
                EXPECT_EQ(quick[i].first, laidOut[i].first) << i;
                // Qt rounds each advance to its fixed point: a kerning pair
                // or a mark's place is tens of thousandths.
                EXPECT_NEAR(quick[i].second.x(), laidOut[i].second.x(), 0.5) << i;
                EXPECT_NEAR(quick[i].second.y(), laidOut[i].second.y(), 0.5) << i;
            }
        }
    }
}

// Every glyph belongs to one cluster and every character to one cluster's
// text, however the glyphs are shared, reordered or placed off the
// baseline; the same glyph twice is two clusters.
TEST(TextShaping, ClustersHoldEveryGlyphAndEveryCharacterOnce)
{
    const QFont sans = fontOf("Liberation Sans");
    const QFont dejaVu = fontOf("DejaVu Sans");
    const struct
    {
        QFont font;
        QString text;
        QString oneGlyph;  // a cluster of one glyph showing several characters
        bool eachAlone;    // every character a cluster of its own
    } lines[] = {
        {dejaVu, QStringLiteral("office affluent"), QStringLiteral("ffi"), false},
        {sans, QStringLiteral("Zoë Straße"), QString(), true},
        // Marks no letter of the font has built in: glyphs of their own.
        {sans, QStringLiteral("q\u0301uo x\u0308"), QString(), false},
        {sans, QStringLiteral("שלום עולם"), QString(), true},
        // Next to another script the line goes through Qt's layout: each
        // "e" is one cluster, although they share a glyph.
        {sans, QStringLiteral("Lee Notes שלום"), QString(), true},
        // Lam and alef become one glyph, in a font Qt falls back to.
        {sans, QStringLiteral("لا سلام عليكم"), QStringLiteral("لا"), false},
        {sans, QStringLiteral("مُحَمَّد"), QString(), false},
        {sans, QStringLiteral("Smile 😀 ☺"), QString(), false},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        TextShaper shaper;
        QMap<qsizetype, qsizetype> ranges;  // from -> to
        bool oneGlyph = false;
        for (const ShapedRun& run : shaper.shape(line.text, line.font)) {
            qsizetype next = 0;
            for (const TextCluster& cluster : run.clusters) {
                EXPECT_EQ(cluster.first, next);
                EXPECT_GT(cluster.count, 0);
                next = cluster.first + cluster.count;
                EXPECT_LT(cluster.from, cluster.to);
                // A cluster in pieces (a mark from another font) tells one
                // stretch in each.
                EXPECT_EQ(ranges.value(cluster.from, cluster.to), cluster.to);
                ranges.insert(cluster.from, cluster.to);
                oneGlyph = oneGlyph
                           || (cluster.count == 1
                               && line.text.mid(cluster.from, cluster.to - cluster.from)
                                      == line.oneGlyph);
            }
            EXPECT_EQ(next, run.glyphs.size());
        }
        // The stretches follow each other through the whole text.
        qsizetype at = 0;
        for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
            EXPECT_EQ(it.key(), at);
            at = it.value();
            if (line.eachAlone) {
                EXPECT_EQ(it.value() - it.key(), 1) << it.key();
            }
        }
        EXPECT_EQ(at, line.text.size());
        if (!line.oneGlyph.isEmpty()) {
            EXPECT_TRUE(oneGlyph);
        }
    }
}

} // namespace
