#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>

namespace pendrel {

// Glyphs of one face, placed as the screen places them: positions in
// thousandths of the font's size, from the start of the line's baseline, y
// down. Glyphs run left to right.
struct ShapedRun
{
    QRawFont face;  // at 1000 pixels
    QList<quint32> glyphs;
    QList<QPointF> positions;
    // What the glyphs show, for search and copy: filled only when asked
    // for. A glyph that stands for several characters (a ligature, a letter
    // with its marks) shows them all; the other glyphs of such a cluster
    // show nothing.
    QHash<quint32, QString> texts;
};

using ShapedLine = QList<ShapedRun>;

// Lays out one line of text for printing exactly as the screen does:
// shaped, with the fonts Qt falls back to where the font has no glyph.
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
    // The line in that font; with `texts`, what each glyph shows as well.
    ShapedLine shape(const QString& text, const QFont& font, bool texts = false);
    // The line through Qt's text layout alone.
    static ShapedLine layOut(const QString& text, const QFont& font, bool texts = false);

private:
    struct Face;
    Face& faceFor(const QFont& font);
    bool quick(Face& face, const QString& text);

    QHash<QString, std::shared_ptr<Face>> mFaces;  // by the font's key
    QFont mLastFont;
    Face* mLastFace = nullptr;
};

} // namespace pendrel
