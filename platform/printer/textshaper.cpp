#include "platform/printer/textshaper.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>

namespace pendrel {

namespace {

// Positions come in thousandths of the size: the font is laid out at 1000
// pixels, unhinted, in its design metrics.
QFont layoutFont(const QFont& font)
{
    QFont at = font;
    at.setPixelSize(1000);
    at.setHintingPreference(QFont::PreferNoHinting);
    return at;
}

// What a character needs of the quick way: it cannot take it, it takes it
// in any script, or it is Latin.
enum class Quick : quint8 { No, Common, Latin };

Quick quickOf(QChar c, const QRawFont& face)
{
    if (c.isSurrogate() || c.unicode() < 0x20 || c.unicode() == 0x2028)
        return Quick::No;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirNSM:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return Quick::No;  // right to left, embeddings, controls
    }
    const QChar::Script script = c.script();
    if (script != QChar::Script_Latin && script != QChar::Script_Common
        && script != QChar::Script_Inherited)
        return Quick::No;
    // Where the face has no glyph, Qt falls back to another font.
    if (face.glyphIndexesForString(QString(c)).value(0) == 0)
        return Quick::No;
    return script == QChar::Script_Latin ? Quick::Latin : Quick::Common;
}

hb_blob_t* tableOf(hb_face_t*, hb_tag_t tag, void* data)
{
    const auto* face = static_cast<const QRawFont*>(data);
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto* table = new QByteArray(face->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return hb_blob_get_empty();
    }
    return hb_blob_create(table->constData(), unsigned(table->size()), HB_MEMORY_MODE_READONLY,
                          table, [](void* owned) { delete static_cast<QByteArray*>(owned); });
}

// The face as HarfBuzz shapes it, in 64ths of a thousandth of the size
// (Qt's fixed point at 1000 pixels).
hb_font_t* harfBuzzFont(const QRawFont& raw)
{
    hb_face_t* face = hb_face_create_for_tables(
        tableOf, new QRawFont(raw), [](void* owned) { delete static_cast<QRawFont*>(owned); });
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    hb_ot_font_set_funcs(font);
    hb_font_set_scale(font, 64000, 64000);
    return font;
}

} // namespace

struct TextShaper::Face
{
    QRawFont raw;
    // Spacing and capitals that only the layout applies send all to it.
    bool plain = true;
    bool kerning = true;
    hb_font_t* harfBuzz = nullptr;
    hb_buffer_t* buffer = nullptr;
    QHash<char16_t, Quick> quick;

    ~Face()
    {
        if (harfBuzz)
            hb_font_destroy(harfBuzz);
        if (buffer)
            hb_buffer_destroy(buffer);
    }
};

TextShaper::TextShaper() = default;
TextShaper::~TextShaper() = default;

TextShaper::Face& TextShaper::faceFor(const QFont& font)
{
    if (mLastFace && font == mLastFont)
        return *mLastFace;
    QFont sized = font;
    sized.setPointSize(12);
    const QString key = sized.key();
    auto known = mFaces.constFind(key);
    if (known == mFaces.cend()) {
        auto made = std::make_shared<Face>();
        made->raw = QRawFont::fromFont(layoutFont(font));
        made->raw.setPixelSize(1000);
        made->kerning = font.kerning();
        made->plain = font.letterSpacing() == 0 && font.wordSpacing() == 0
                      && font.capitalization() == QFont::MixedCase
                      && !(font.styleStrategy() & QFont::PreferNoShaping);
        known = mFaces.insert(key, made);
    }
    mLastFont = font;
    mLastFace = known->get();
    return *mLastFace;
}

QRawFont TextShaper::primaryFace(const QFont& font)
{
    return faceFor(font).raw;
}

bool TextShaper::quick(Face& face, const QString& text)
{
    if (!face.plain || !face.raw.isValid()
        || QGuiApplication::layoutDirection() != Qt::LeftToRight)
        return false;
    for (const QChar c : text) {
        auto known = face.quick.constFind(c.unicode());
        if (known == face.quick.cend())
            known = face.quick.insert(c.unicode(), quickOf(c, face.raw));
        if (*known == Quick::No)
            return false;
    }
    return true;
}

ShapedLine TextShaper::shape(const QString& text, const QFont& font, bool texts)
{
    Face& face = faceFor(font);
    if (text.isEmpty() || !quick(face, text))
        return layOut(text, font, texts);

    // As Qt shapes one item of the Latin script (or of none, when the text
    // has no letters) in one face.
    if (!face.harfBuzz) {
        face.harfBuzz = harfBuzzFont(face.raw);
        face.buffer = hb_buffer_create();
    }
    hb_buffer_t* buffer = face.buffer;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()),
                        0, int(text.size()));
    bool latin = false;
    for (const QChar c : text)
        latin = latin || face.quick.value(c.unicode()) == Quick::Latin;
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, latin ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_buffer_set_flags(buffer, hb_buffer_flags_t(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    const hb_feature_t kern = {HB_TAG('k', 'e', 'r', 'n'), face.kerning ? 1u : 0u,
                               HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(face.harfBuzz, buffer, &kern, 1);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, nullptr);
    ShapedRun run;
    run.face = face.raw;
    run.glyphs.reserve(count);
    run.positions.reserve(count);
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        run.glyphs.append(infos[i].codepoint);
        run.positions.append(
            QPointF(pen + places[i].x_offset / 64.0, -places[i].y_offset / 64.0));
        pen += places[i].x_advance / 64.0;
    }
    if (texts) {
        // Left to right, clusters only grow: each cluster's characters go to
        // its glyphs one to one when they match in number, else all to the
        // first glyph.
        for (unsigned first = 0; first < count;) {
            unsigned last = first;
            while (last < count && infos[last].cluster == infos[first].cluster)
                ++last;
            const qsizetype from = infos[first].cluster;
            const qsizetype to = last < count ? qsizetype(infos[last].cluster) : text.size();
            const QString cluster = text.mid(from, to - from);
            if (cluster.size() == qsizetype(last - first)) {
                for (unsigned i = first; i < last; ++i)
                    run.texts.insert(infos[i].codepoint, cluster.mid(i - first, 1));
            } else {
                run.texts.insert(infos[first].codepoint, cluster);
            }
            first = last;
        }
    }
    return {run};
}

ShapedLine TextShaper::layOut(const QString& text, const QFont& font, bool texts)
{
    ShapedLine shaped;
    if (text.isEmpty())
        return shaped;
    QTextLayout layout(text, layoutFont(font));
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(QGuiApplication::layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return shaped;
    const double baseline = line.y() + line.ascent();
    for (const QGlyphRun& glyphRun : line.glyphRuns()) {
        ShapedRun run;
        run.face = glyphRun.rawFont();
        run.glyphs = glyphRun.glyphIndexes();
        run.positions = glyphRun.positions();
        for (QPointF& at : run.positions)
            at.ry() -= baseline;
        // Right to left runs list their glyphs in the order of the text.
        if (glyphRun.isRightToLeft()) {
            std::reverse(run.glyphs.begin(), run.glyphs.end());
            std::reverse(run.positions.begin(), run.positions.end());
        }
        shaped.append(run);
    }
    if (!texts)
        return shaped;

    // Each character cluster's glyphs, in the order of the text; clusters
    // that share a glyph (a ligature across them) are one.
    struct Cluster
    {
        qsizetype from = 0;
        qsizetype to = 0;
        QList<std::pair<QRawFont, quint32>> glyphs;
    };
    QList<Cluster> clusters;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
        Cluster cluster{from, to, {}};
        for (const QGlyphRun& part : line.glyphRuns(int(from), int(to - from)))
            for (const quint32 glyph : part.glyphIndexes())
                cluster.glyphs.append({part.rawFont(), glyph});
        from = to;
        if (!clusters.isEmpty() && !cluster.glyphs.isEmpty()) {
            Cluster& before = clusters.last();
            if (before.glyphs.contains(cluster.glyphs.first())) {
                before.to = cluster.to;
                continue;
            }
        }
        clusters.append(cluster);
    }
    for (const Cluster& cluster : std::as_const(clusters)) {
        if (cluster.glyphs.isEmpty())
            continue;
        const auto& [face, glyph] = cluster.glyphs.first();
        for (ShapedRun& run : shaped)
            if (run.face == face && !run.texts.contains(glyph))
                run.texts.insert(glyph, text.mid(cluster.from, cluster.to - cluster.from));
    }
    return shaped;
}

} // namespace pendrel
