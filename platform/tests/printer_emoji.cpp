// Emoji sequences (a skin tone, a zero-width joiner, U+FE0F) print as one
// colour picture each, also where a black-and-white symbol font that has
// the emoji without its skin tones is offered before the colour font.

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

// Each sequence, alone and among words, is one glyph of a colour face, one
// cluster for all its characters.
TEST(EmojiSequences, ShapeAsOneGlyphOfTheColourFont)
{
    const QFont sans(QStringLiteral("Liberation Sans"), 11);
    // The font set offers the black-and-white emoji first: a lone thumb is
    // drawn in outlines, as the screen draws it.
    const ShapedLine alone = TextShaper::layOut(thumb, sans);
    ASSERT_EQ(alone.size(), 1);
    ASSERT_TRUE(alone[0].face.isValid());
    EXPECT_FALSE(colourFace(alone[0].face));

    const QString sequences[] = {thumb + mediumTone, womanTechnologist, redHeart};
    for (const QString& sequence : sequences) {
        for (const QString& line : {sequence, QStringLiteral("Ali ") + sequence + QStringLiteral(" ok")}) {
            SCOPED_TRACE(line.toStdString());
            const qsizetype from = line.indexOf(sequence);
            qsizetype glyphs = 0;
            for (const ShapedRun& run : TextShaper::layOut(line, sans))
                for (const TextCluster& cluster : run.clusters) {
                    if (cluster.to <= from || cluster.from >= from + sequence.size())
                        continue;
                    EXPECT_TRUE(colourFace(run.face));
                    EXPECT_EQ(cluster.from, from);
                    EXPECT_EQ(cluster.to, from + sequence.size());
                    glyphs += cluster.count;
                }
            EXPECT_EQ(glyphs, 1);
        }
    }
}

using test::PdfTest;

// In the PDF each sequence is one colour picture, as wide as any other
// emoji of the colour font at that size, and reads back as typed.
TEST_F(PdfTest, EmojiSequencesPrintAsOneColourPictureEach)
{
    const QString target = dir.filePath(QStringLiteral("sequences.pdf"));
    device->setOutputFile(target);
    const QString pizza = QStringLiteral("\U0001F355");
    const QString sequences[] = {thumb + mediumTone, womanTechnologist, redHeart};
    QString line = pizza;
    for (const QString& sequence : sequences)
        line += u' ' + sequence;
    printLines({{QFont(QStringLiteral("Liberation Sans"), 24), line}});

    EXPECT_EQ(test::pdfPageTexts(target).value(0), line);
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
}

} // namespace
