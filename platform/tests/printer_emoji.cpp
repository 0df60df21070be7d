// Emoji shown as pictures by default and emoji sequences (a skin tone, a
// zero-width joiner, U+FE0F) print as one colour picture each, also where a
// black-and-white symbol font that has the emoji without its skin tones is
// offered before the colour font; U+FE0E asks for the emoji as text.

#include "platform/printer/textshaper.h"
#include "platform/tests/printer_pdffixture.h"
#include "tests/support/fontset.h"
#include "tests/support/pdfscripts.h"

#include <QFont>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

// The fonts of the table of scripts and a black-and-white symbol font
// offered first.
[[maybe_unused]] const bool pinned = test::useFontSet("symbols.conf");

// A face drawn as colour bitmaps: it has no outlines.
bool colourFace(const QRawFont& face)
{
    return face.isValid() && face.fontTable("glyf").isEmpty() && face.fontTable("CFF ").isEmpty()
           && !face.fontTable("CBDT").isEmpty();
}

const QString thumb = QStringLiteral("\U0001F44D");
const QString mediumTone = QStringLiteral("\U0001F3FD");
const QString womanTechnologist = QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BB");
const QString redHeart = QStringLiteral("\u2764\uFE0F");
const QString laptop = QStringLiteral("\U0001F4BB");
// The same emoji asked for as text.
const QString thumbAsText = thumb + QChar(0xFE0E);
const QString heartAsText = QStringLiteral("\u2764\uFE0E");

// Each lone emoji and each sequence, alone and among words, is one glyph of a
// colour face, one cluster for all its characters, although the font set
// offers the black-and-white emoji first; asked for as text, it is not.
TEST(EmojiSequences, ShapeAsOneGlyphOfTheColourFont)
{
    const QFont sans(QStringLiteral("Liberation Sans"), 11);
    const struct
    {
        QString emoji;
        bool colour;
    } cases[] = {
        {thumb, true},
        {laptop, true},
        {thumb + mediumTone, true},
        {womanTechnologist, true},
        {redHeart, true},
        {thumbAsText, false},
        {heartAsText, false},
    };
    for (const auto& c : cases) {
        for (const QString& line : {c.emoji, QStringLiteral("Ali ") + c.emoji + QStringLiteral(" ok")}) {
            SCOPED_TRACE(line.toStdString());
            const qsizetype from = line.indexOf(c.emoji);
            qsizetype glyphs = 0;
            bool shown = false;
            for (const ShapedRun& run : TextShaper::layOut(line, sans))
                for (const TextCluster& cluster : run.clusters) {
                    if (cluster.to <= from || cluster.from >= from + c.emoji.size())
                        continue;
                    ASSERT_TRUE(run.face.isValid());
                    EXPECT_EQ(colourFace(run.face), c.colour);
                    shown = true;
                    if (!c.colour)
                        continue;
                    EXPECT_EQ(cluster.from, from);
                    EXPECT_EQ(cluster.to, from + c.emoji.size());
                    glyphs += cluster.count;
                }
            EXPECT_TRUE(shown);
            if (c.colour) {
                EXPECT_EQ(glyphs, 1);
            }
        }
    }
}

using test::PdfTest;

// In the PDF each lone emoji and each sequence is one colour picture, as
// wide as any other emoji of the colour font at that size, and reads back as
// typed; the emoji asked for as text print in black.
TEST_F(PdfTest, EmojiSequencesPrintAsOneColourPictureEach)
{
    const QString target = dir.filePath(QStringLiteral("sequences.pdf"));
    device->setOutputFile(target);
    const QString pizza = QStringLiteral("\U0001F355");
    const QString sequences[] = {thumb, thumb + mediumTone, womanTechnologist, redHeart};
    const QString asText[] = {thumbAsText, heartAsText};
    QString line = pizza;
    for (const QString& sequence : sequences)
        line += u' ' + sequence;
    // The emoji asked for as text each on a line of its own.
    const QFont sans(QStringLiteral("Liberation Sans"), 24);
    printLines({{sans, line}, {sans, asText[0]}, {sans, asText[1]}});

    EXPECT_EQ(test::pdfPageTexts(target).value(0), QStringList({line, asText[0], asText[1]}).join(u'\n'));
    const QRectF single = test::pdfWordBox(target, pizza);
    ASSERT_FALSE(single.isEmpty());
    for (const QString& sequence : sequences) {
        SCOPED_TRACE(sequence.toStdString());
        const QRectF box = test::pdfWordBox(target, sequence);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.width(), single.width(), 1.0);
        const test::PdfInk ink = test::pdfInkIn(target, box);
        EXPECT_GT(ink.coloured, ink.dark / 2) << ink.coloured << " of " << ink.dark;
    }
    for (const QString& text : asText) {
        SCOPED_TRACE(text.toStdString());
        const QRectF box = test::pdfWordBox(target, text);
        ASSERT_FALSE(box.isEmpty());
        const test::PdfInk ink = test::pdfInkIn(target, box);
        EXPECT_GT(ink.dark, 0);
        EXPECT_EQ(ink.coloured, 0);
    }
}

} // namespace
