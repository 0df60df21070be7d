// Texts shaped for printing as the screen lays them out: the quick way for
// plain Latin text gives the glyphs and places of Qt's own layout, and the
// glyphs of any script tell the text they show.

#include "platform/printer/textshaper.h"

#include <QFont>
#include <QSet>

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

TEST(TextShaping, GlyphsTellTheTextTheyShow)
{
    const QFont sans = fontOf("Liberation Sans");
    const QFont dejaVu = fontOf("DejaVu Sans");
    const struct
    {
        QFont font;
        QString text;
        QString oneGlyph;  // a glyph showing several characters
    } lines[] = {
        {dejaVu, QStringLiteral("office affluent"), QStringLiteral("ffi")},
        {sans, QStringLiteral("Zoë Straße"), QString()},
        // Marks no letter of the font has built in: glyphs of their own.
        {sans, QStringLiteral("q\u0301uo x\u0308"), QString()},
        {sans, QStringLiteral("שלום עולם"), QString()},
        // Lam and alef become one glyph, in a font Qt falls back to.
        {sans, QStringLiteral("لا سلام عليكم"), QStringLiteral("لا")},
        {sans, QStringLiteral("Smile 😀 ☺"), QStringLiteral("😀")},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        TextShaper shaper;
        QSet<QString> shown;
        QString characters;
        for (const ShapedRun& run : shaper.shape(line.text, line.font, true)) {
            for (const quint32 glyph : run.glyphs) {
                shown.insert(run.texts.value(glyph));
                characters += run.texts.value(glyph);
            }
        }
        // Nothing is lost, and nothing told twice.
        for (const QChar c : line.text)
            EXPECT_TRUE(characters.contains(c)) << QString(c).toStdString();
        EXPECT_EQ(characters.size(), line.text.size());
        if (!line.oneGlyph.isEmpty())
            EXPECT_TRUE(shown.contains(line.oneGlyph));
    }
}

} // namespace
