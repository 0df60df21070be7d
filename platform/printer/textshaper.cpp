#include "platform/printer/textshaper.h"

#include "platform/printer/emojipresentation.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QMutex>
#include <QTextBoundaryFinder>
#include <QTextFormat>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>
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
    // U+FE0F asks for the colour picture of the emoji before it, and an
    // emoji shown as a picture by default takes one wherever a font has it.
    if (c.isSurrogate() || c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0xFE0F
        || hasEmojiPresentation(c.unicode()))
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

// The face, or none where it is Qt's stand-in for characters no font has
// (drawn as boxes): that has neither a family nor a size of its own, and
// asking it for its family ends the program.
QRawFont realFace(const QRawFont& face)
{
    return face.isValid() && face.pixelSize() > 0 ? face : QRawFont();
}

// Characters that only join or choose the look of others: a font need not
// have them to show the sequence.
bool joinsOrChooses(uint c)
{
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

bool skinTone(uint c)
{
    return c >= 0x1F3FB && c <= 0x1F3FF;
}

// Whether the text may hold an emoji to show as a picture: a quick look
// before the graphemes are sought.
bool mayHoldPictures(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (c == 0xFE0F || c == 0x200D || hasEmojiPresentation(c))
            return true;
    }
    return false;
}

// An emoji shown as a picture by default, an emoji with a skin tone, emoji
// joined by a zero-width joiner, or a character asked for as a picture
// (U+FE0F): one picture where a colour font has it whole. U+FE0E asks for
// the emoji as text, left to the fonts that have it as text does.
bool emojiPicture(const QList<uint>& grapheme)
{
    if (grapheme.isEmpty() || grapheme.contains(0xFE0E))
        return false;
    if (hasEmojiPresentation(grapheme.first()))
        return true;
    const bool symbol = QChar::category(grapheme.first()) == QChar::Symbol_Other;
    for (const uint c : grapheme.sliced(1))
        if (c == 0xFE0F || skinTone(c) || (c == 0x200D && symbol))
            return true;
    return false;
}

// The colour font fontconfig offers first with every character of the
// sequence; empty where none has them all. Qt's fallback goes character by
// character and may take the emoji from a black-and-white symbol font and
// its skin tone from the colour one.
QString colourFamilyFor(const QList<uint>& sequence)
{
    static QMutex guard;
    static QHash<QList<uint>, QString> known;
    QMutexLocker lock(&guard);
    const auto found = known.constFind(sequence);
    if (found != known.cend())
        return *found;

    FcCharSet* needed = FcCharSetCreate();
    for (const uint c : sequence)
        if (!joinsOrChooses(c))
            FcCharSetAddChar(needed, c);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, needed);
    FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    QString family;
    for (int i = 0; fonts && i < fonts->nfont && family.isEmpty(); ++i) {
        FcBool colour = FcFalse;
        FcCharSet* has = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetBool(fonts->fonts[i], FC_COLOR, 0, &colour) == FcResultMatch && colour
            && FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch
            && FcCharSetIsSubset(needed, has)
            && FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(needed);
    known.insert(sequence, family);
    return family;
}

// The emoji and emoji sequences of the text to show as pictures that a
// colour font has whole, each set in that font.
QList<QTextLayout::FormatRange> emojiPictures(const QString& text)
{
    QList<QTextLayout::FormatRange> pictures;
    if (!mayHoldPictures(text))
        return pictures;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = boundaries.toNextBoundary(); to > 0; to = boundaries.toNextBoundary()) {
        const QList<uint> grapheme = QStringView(text).mid(from, to - from).toUcs4();
        if (emojiPicture(grapheme)) {
            const QString family = colourFamilyFor(grapheme);
            if (!family.isEmpty()) {
                // The joiners and selectors the font has no glyph for go
                // with it too: they show nothing of their own.
                QTextCharFormat format;
                format.setFontFamilies(QStringList{family});
                format.setFontStyleStrategy(QFont::NoFontMerging);
                pictures.append({int(from), int(to - from), format});
            }
        }
        from = to;
    }
    return pictures;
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
        made->raw = realFace(QRawFont::fromFont(layoutFont(font)));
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

ShapedLine TextShaper::shape(const QString& text, const QFont& font)
{
    Face& face = faceFor(font);
    if (text.isEmpty() || !quick(face, text))
        return layOut(text, font);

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
    // Left to right, clusters only grow: each one's characters run to where
    // the next one's begin.
    run.clusters.reserve(count);
    for (unsigned first = 0; first < count;) {
        unsigned last = first;
        while (last < count && infos[last].cluster == infos[first].cluster)
            ++last;
        const qsizetype to = last < count ? qsizetype(infos[last].cluster) : text.size();
        run.clusters.append({qsizetype(infos[first].cluster), to, first, last - first});
        first = last;
    }
    return {run};
}

namespace {

// A glyph as it lies on the line: the same glyph twice is two.
struct PlacedGlyph
{
    qsizetype face;
    quint32 glyph;
    qint64 x;
    qint64 y;

    bool operator==(const PlacedGlyph&) const = default;
};

size_t qHash(const PlacedGlyph& placed, size_t seed = 0)
{
    return qHashMulti(seed, placed.face, placed.glyph, placed.x, placed.y);
}

// Graphemes joined where they share a glyph (a ligature across them, a
// conjunct): each keeps the first of its set, the set the characters of
// all of them.
class GraphemeSets
{
public:
    void add(qsizetype from, qsizetype to) { mSets.append({mSets.size(), from, to}); }
    qsizetype size() const { return mSets.size(); }

    qsizetype rootOf(qsizetype at)
    {
        while (mSets[at].parent != at)
            at = mSets[at].parent = mSets[mSets[at].parent].parent;
        return at;
    }

    void join(qsizetype one, qsizetype other)
    {
        one = rootOf(one);
        other = rootOf(other);
        if (one == other)
            return;
        if (other < one)
            std::swap(one, other);
        mSets[other].parent = one;
        mSets[one].from = std::min(mSets[one].from, mSets[other].from);
        mSets[one].to = std::max(mSets[one].to, mSets[other].to);
    }

    qsizetype from(qsizetype root) const { return mSets[root].from; }
    qsizetype to(qsizetype root) const { return mSets[root].to; }

private:
    struct Set
    {
        qsizetype parent;
        qsizetype from;
        qsizetype to;
    };
    QList<Set> mSets;
};

} // namespace

ShapedLine TextShaper::layOut(const QString& text, const QFont& font)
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
    layout.setFormats(emojiPictures(text));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return shaped;
    const double baseline = line.y() + line.ascent();
    for (const QGlyphRun& glyphRun : line.glyphRuns()) {
        ShapedRun run;
        run.face = realFace(glyphRun.rawFont());
        run.glyphs = glyphRun.glyphIndexes();
        run.positions = glyphRun.positions();
        run.rightToLeft = glyphRun.isRightToLeft();
        // Right to left runs list their glyphs in the order of the text.
        if (run.rightToLeft) {
            std::reverse(run.glyphs.begin(), run.glyphs.end());
            std::reverse(run.positions.begin(), run.positions.end());
        }
        shaped.append(run);
    }

    // Which graphemes each glyph shows: Qt gives the glyphs of a stretch of
    // the text, and a glyph is known by its face, number and place.
    QList<QRawFont> faces;
    auto faceIndex = [&faces](const QRawFont& face) {
        const qsizetype at = faces.indexOf(face);
        if (at >= 0)
            return at;
        faces.append(face);
        return faces.size() - 1;
    };
    auto placed = [](qsizetype face, quint32 glyph, QPointF at) {
        return PlacedGlyph{face, glyph, qRound64(at.x() * 64), qRound64(at.y() * 64)};
    };
    QHash<PlacedGlyph, qsizetype> owners;  // the grapheme that showed it first
    GraphemeSets graphemes;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = boundaries.toNextBoundary(); to > 0; to = boundaries.toNextBoundary()) {
        const qsizetype grapheme = graphemes.size();
        graphemes.add(from, to);
        bool shown = false;
        for (const QGlyphRun& part : line.glyphRuns(int(from), int(to - from))) {
            const qsizetype face = faceIndex(realFace(part.rawFont()));
            const QList<quint32> glyphs = part.glyphIndexes();
            const QList<QPointF> positions = part.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const auto owner = owners.constFind(placed(face, glyphs[i], positions[i]));
                if (owner == owners.cend())
                    owners.insert(placed(face, glyphs[i], positions[i]), grapheme);
                else
                    graphemes.join(*owner, grapheme);
                shown = true;
            }
        }
        // A character drawn with nothing of its own goes with the one
        // before it.
        if (!shown && grapheme > 0)
            graphemes.join(grapheme - 1, grapheme);
        from = to;
    }
    for (ShapedRun& run : shaped) {
        const qsizetype face = faceIndex(run.face);
        QList<qsizetype> roots(run.glyphs.size(), -1);
        for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
            const auto owner = owners.constFind(placed(face, run.glyphs[i], run.positions[i]));
            if (owner != owners.cend())
                roots[i] = *owner;
            else if (i > 0)
                roots[i] = roots[i - 1];
        }
        // A glyph Qt gave for no stretch of the text goes with the one after
        // it where none came before.
        for (qsizetype i = run.glyphs.size() - 1; i >= 0; --i)
            if (roots[i] < 0)
                roots[i] = i + 1 < roots.size() ? roots[i + 1] : 0;
        for (qsizetype& root : roots)
            root = graphemes.rootOf(root);
        for (qsizetype first = 0; first < roots.size();) {
            qsizetype last = first;
            while (last < roots.size() && roots[last] == roots[first])
                ++last;
            run.clusters.append(
                {graphemes.from(roots[first]), graphemes.to(roots[first]), first, last - first});
            first = last;
        }
        for (QPointF& at : run.positions)
            at.ry() -= baseline;
    }
    return shaped;
}

} // namespace pendrel
