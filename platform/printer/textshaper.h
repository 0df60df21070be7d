#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>

namespace pendrel {

// A stretch of a line's text and the glyphs of one run that show it:
// glyphs `first` to `first + count - 1`. A cluster is as small as the
// shaping allows: one character and its glyph, or a letter with its marks,
// a ligature, a conjunct, shown by one glyph or several.
struct TextCluster
{
    qsizetype from = 0;  // the characters from..to - 1
    qsizetype to = 0;
    qsizetype first = 0;
    qsizetype count = 0;
};

// Glyphs of one face, placed as the screen places them: positions in
// thousandths of the font's size, from the start of the line's baseline, y
// down. Glyphs run left to right; each belongs to one cluster, and the
// clusters follow the glyphs.
struct ShapedRun
{
    QRawFont face;  // at 1000 pixels; invalid where no font has the glyphs
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QList<TextCluster> clusters;
    bool rightToLeft = false;  // its text reads from the right
};

using ShapedLine = QList<ShapedRun>;

// Lays out one line of text for printing exactly as the screen does:
// shaped, with the fonts Qt falls back to where the font has no glyph; an
// emoji shown as a picture by default, and an emoji sequence (a skin tone,
// a zero-width joiner, U+FE0F), comes whole from a colour font that has it,
// as one picture, unless U+FE0E asks for it as text.
// Text the font covers alone, left to right in the Latin script, is shaped
// straight with HarfBuzz on that face, as Qt would shape it; anything else
// (other scripts, right to left, fallback fonts) goes through Qt's own text
// layout.
class TextShaper
{
public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // The face the font's text is drawn in where it needs no fallback.
    QRawFont primaryFace(const QFont& font);
    // The line in that font.
    ShapedLine shape(const QString& text, const QFont& font);
    // The line through Qt's text layout alone.
    static ShapedLine layOut(const QString& text, const QFont& font);

private:
    struct Face;
    Face& faceFor(const QFont& font);
    bool quick(Face& face, const QString& text);

    QHash<QString, std::shared_ptr<Face>> mFaces;  // by the font's key
    QFont mLastFont;
    Face* mLastFace = nullptr;
};

} // namespace pendrel
