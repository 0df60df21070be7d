#include "platform/printer/pdfdocument.h"

#include "platform/printer/fontsubset.h"
#include "platform/printer/textshaper.h"

#include <QCryptographicHash>
#include <QGlyphRun>
#include <QIODevice>
#include <QPainter>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pendrel {

namespace {

// Lines kept shaped: enough for the texts a job repeats (a report's
// headings, a label's town) without growing with the job.
constexpr qsizetype kShapedLines = 2048;

// Page streams are squeezed quickly: most of a label page is numbers, and
// a harder setting costs more time than it saves bytes.
constexpr int kPageCompression = 1;
constexpr int kFontCompression = 6;

// Glyphs that are pictures are drawn for a printer of this many dots per
// inch, in fonts of 256 codes: one of them is an empty "m" of the width
// readers take as a letter's at the font's size (they size such a font by
// its "m").
constexpr double kPictureDpi = 600;
constexpr qsizetype kPicturesPerFont = 255;

// A font whose glyphs a PDF reader can draw from an embedded program:
// TrueType or CFF outlines. Others (colour bitmaps) are drawn as pictures.
// The smallest table is asked first: the outlines may take megabytes.
bool hasOutlines(const QRawFont& face)
{
    return !face.fontTable("loca").isEmpty() || !face.fontTable("CFF ").isEmpty();
}

// A glyph drawn as the screen draws it, in colour, on a transparent
// picture; `box` is where the picture lies from the pen on the baseline (y
// down, pixels). Null for a glyph that shows nothing.
QImage glyphPicture(const QRawFont& face, quint32 glyph, QRect& box)
{
    box = face.boundingRect(glyph).toAlignedRect();
    if (box.isEmpty())
        return QImage();
    QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(-box.x(), -box.y())});
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawGlyphRun(QPointF(), run);
    painter.end();
    return picture;
}

// A number as PDF writes it: at most three decimals, no trailing zeros.
// Written by hand: a page holds thousands of them.
void appendNumber(QByteArray& out, double value)
{
    if (!std::isfinite(value) || std::abs(value) > 1e12)
        value = 0;
    qint64 thousandths = qint64(std::llround(value * 1000.0));
    char text[32];
    char* end = text + sizeof(text);
    char* at = end;
    const bool negative = thousandths < 0;
    if (negative)
        thousandths = -thousandths;
    qint64 whole = thousandths / 1000;
    int fraction = int(thousandths % 1000);
    if (fraction != 0) {
        int digits = 3;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--at = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--at = '.';
    }
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--at = '-';
    out.append(at, end - at);
}

QByteArray number(double value)
{
    QByteArray out;
    appendNumber(out, value);
    return out;
}

void appendColor(QByteArray& out, QRgb rgb)
{
    appendNumber(out, qRed(rgb) / 255.0);
    out.append(' ');
    appendNumber(out, qGreen(rgb) / 255.0);
    out.append(' ');
    appendNumber(out, qBlue(rgb) / 255.0);
}

} // namespace

// One compressor per setting, reset between streams rather than made anew:
// its set-up costs more than squeezing a page.
class PdfDocument::Compressor
{
public:
    explicit Compressor(int level)
    {
        mReady = deflateInit(&mStream, level) == Z_OK;
    }
    ~Compressor()
    {
        if (mReady)
            deflateEnd(&mStream);
    }

    QByteArray squeeze(const QByteArray& data)
    {
        if (!mReady)
            return QByteArray();
        deflateReset(&mStream);
        QByteArray out;
        out.resize(qsizetype(deflateBound(&mStream, uLong(data.size()))));
        mStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        mStream.avail_in = uInt(data.size());
        mStream.next_out = reinterpret_cast<Bytef*>(out.data());
        mStream.avail_out = uInt(out.size());
        if (deflate(&mStream, Z_FINISH) != Z_STREAM_END)
            return QByteArray();
        out.resize(qsizetype(mStream.total_out));
        return out;
    }

private:
    z_stream mStream{};
    bool mReady = false;
};

namespace {

// A glyph's code as hex digits: four for a glyph number, two for a code of
// a font of 256.
void appendHexCode(QByteArray& out, quint32 code, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    const char text[4] = {hex[(code >> 12) & 15], hex[(code >> 8) & 15], hex[(code >> 4) & 15],
                          hex[code & 15]};
    out.append(text + 4 - digits, digits);
}

QByteArray hexCode(quint32 code, int digits)
{
    QByteArray out;
    appendHexCode(out, code, digits);
    return out;
}

// The start of a CMap of codes of so many hex digits, up to its mappings.
QByteArray cmapHead(const QByteArray& ordering, const QByteArray& name, int type, int digits)
{
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (" + ordering
           + ") /Supplement 0 >> def\n/CMapName /" + name + " def\n/CMapType "
           + QByteArray::number(type) + " def\n1 begincodespacerange\n<" + hexCode(0, digits)
           + "> <" + hexCode(0xFFFF, digits) + ">\nendcodespacerange\n";
}

constexpr char cmapTail[] =
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// Letters of the scripts written from the right, all of them.
bool rightToLeftLetters(const QString& text)
{
    for (const char32_t c : text.toUcs4())
        if (QChar::direction(c) != QChar::DirR && QChar::direction(c) != QChar::DirAL)
            return false;
    return true;
}

// How a reader such as Poppler takes a character when it puts a line in
// reading order: a run from the right starts at a right-to-left letter (or
// mark) and goes on over anything but letters and digits read from the
// left; marks, spaces and other neutrals take the run they stand in.
enum class Reading : quint8 { Neutral, LeftToRight, RightToLeft };

Reading readingOf(char32_t c)
{
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
        return Reading::RightToLeft;
    case QChar::DirL:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirEN:
    case QChar::DirAN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
        return Reading::LeftToRight;
    default:
        return Reading::Neutral;
    }
}

// The letters of a text read from the left less those read from the right:
// a reader takes a page whose sum is below nought for one read from the
// right.
int readingWeight(const QString& text)
{
    int weight = 0;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirL)
            ++weight;
        else if (direction == QChar::DirR || direction == QChar::DirAL)
            --weight;
    }
    return weight;
}

// The characters in the opposite order, pairs of surrogates kept whole.
QString reversed(const QString& text)
{
    QList<uint> characters = text.toUcs4();
    std::reverse(characters.begin(), characters.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             characters.size());
}

QByteArray pdfString(const QString& text)
{
    // UTF-16 with its byte-order mark, as a hex string.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        out.append(QByteArray::number(c.unicode(), 16).rightJustified(4, '0'));
    out.append('>');
    return out;
}

// The six capitals that mark a font cut down to some of its glyphs, the
// same for the same glyphs of the same font.
QByteArray subsetTag(const QByteArray& name, const QList<quint32>& glyphs)
{
    quint64 hash = 14695981039346656037ull;
    auto mix = [&hash](quint32 value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (const char c : name)
        mix(uchar(c));
    for (const quint32 glyph : glyphs)
        mix(glyph);
    QByteArray tag;
    for (int i = 0; i < 6; ++i) {
        tag.append(char('A' + hash % 26));
        hash /= 26;
    }
    return tag;
}

QByteArray dashesOf(Qt::PenStyle style, double width)
{
    QList<double> pattern;
    switch (style) {
    case Qt::DashLine: pattern = {4, 2}; break;
    case Qt::DotLine: pattern = {1, 2}; break;
    case Qt::DashDotLine: pattern = {4, 2, 1, 2}; break;
    case Qt::DashDotDotLine: pattern = {4, 2, 1, 2, 1, 2}; break;
    default: break;
    }
    QByteArray out("[");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (i)
            out.append(' ');
        appendNumber(out, pattern[i] * width);
    }
    out.append("] 0 d\n");
    return out;
}

} // namespace

struct PdfDocument::Font
{
    QByteArray resource;  // its name on the pages
    QRawFont raw;         // at 1000 pixels: the font's thousandths
    // What a glyph shows wherever it is drawn outside a span that gives its
    // text: set by its first use as one glyph for one character, and kept.
    // Glyphs of clusters and ligatures are not here.
    QHash<quint32, QString> text;
    QHash<quint32, double> widths;
    // A font of colour bitmaps and no outlines is written as pictures, in
    // fonts of 256 codes: the codes of its glyphs here, each glyph by its
    // code, the largest size drawn (points), and where the glyphs go that
    // this one has no codes left for.
    bool pictures = false;
    QHash<quint32, quint32> codes;
    QList<quint32> glyphsByCode;
    double largest = 0;
    Font* more = nullptr;

    double width(quint32 glyph)
    {
        auto known = widths.constFind(glyph);
        if (known != widths.cend())
            return *known;
        const double advance =
            raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics)
                .value(0)
                .x();
        widths.insert(glyph, advance);
        return advance;
    }
};

// A line shaped in one font, ready to be written: its glyphs left to
// right, each where it is placed from the start of the baseline
// (thousandths of the size), and the spans of glyphs whose text the fonts'
// maps do not give.
struct PdfDocument::Line
{
    struct Glyph
    {
        Font* font = nullptr;
        quint32 code = 0;  // the glyph's number; its code in a picture font
        QPointF at;
        // How far it stands from where the glyph before leaves the pen;
        // NaN where it is placed anew (off the baseline).
        double shift = 0;
        // How much further than its width it moves the pen, through
        // character spacing: the last glyph of a span reaches where the
        // span's drawing ends.
        double stretch = 0;
    };
    struct Span
    {
        qsizetype first = 0;
        qsizetype end = 0;  // past its last glyph
        QString text;
        // A right-to-left mark goes first where the page is read from the
        // left: see tellText.
        bool mark = false;
    };
    QList<Glyph> glyphs;
    QList<Span> spans;  // in the order of the glyphs
    bool pictures = false;  // some glyphs are drawn as pictures
    int weight = 0;  // see readingWeight
};

// A glyph of a line, left to right, with the characters of its cluster.
struct PdfDocument::Placed
{
    Font* font;
    quint32 glyph;
    quint32 code;  // as the font is written
    QPointF at;
    qsizetype from;
    qsizetype to;
    bool rightToLeft;
    bool missing;  // a box for characters no font has
};

// The fonts a print job asks for, each with the lines shaped in it lately.
struct PdfDocument::Style
{
    Font* primary = nullptr;
    QHash<QString, Line> lines;
};

PdfDocument::PdfDocument(QIODevice& out, const QString& title, const QString& creator)
    : mOut(out),
      mTitle(title),
      mCreator(creator),
      mPageCompressor(std::make_unique<Compressor>(kPageCompression)),
      mFileCompressor(std::make_unique<Compressor>(kFontCompression)),
      mShaper(std::make_unique<TextShaper>())
{
    const QByteArray header("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    mWritten += mOut.write(header);
    newObject();  // 1: the catalogue
    mPagesObject = newObject();
    mResourcesObject = newObject();
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::newObject()
{
    mOffsets.append(-1);
    return int(mOffsets.size());
}

void PdfDocument::startObject(int number)
{
    mOffsets[number - 1] = mWritten;
    mWritten += mOut.write(QByteArray::number(number) + " 0 obj\n");
}

void PdfDocument::writeStream(int number, const QByteArray& data, const QByteArray& dictionary)
{
    startObject(number);
    QByteArray head = "<<" + dictionary + " /Length " + QByteArray::number(data.size())
                      + " >>\nstream\n";
    mWritten += mOut.write(head);
    mWritten += mOut.write(data);
    mWritten += mOut.write("\nendstream\nendobj\n");
}

void PdfDocument::beginPage(QSizeF points)
{
    endPage();
    mPageOpen = true;
    mPageSize = points;
    mContent.clear();
    mFill.reset();
    mStroke.reset();
    mLineWidth = -1;
    mLineStyle = Qt::SolidLine;
    // Twips from the top left corner, down the page.
    mContent.append("0.05 0 0 -0.05 0 ");
    appendNumber(mContent, points.height());
    mContent.append(" cm 2 J\n");
}

void PdfDocument::endPage()
{
    if (!mPageOpen)
        return;
    mPageOpen = false;
    // A page read from the right reads its words from the right without
    // the marks that tell a page read from the left where they begin. A
    // reader counts the marks it reads among the letters read from the
    // right: a page keeps no more of them than it has letters read from the
    // left to spare, or they would turn the whole page around and be read
    // as stray marks.
    const qsizetype keep = std::clamp<qsizetype>(mPageWeight, 0, mPageMarks.size());
    if (keep < mPageMarks.size()) {
        QByteArray kept;
        kept.reserve(mContent.size());
        qsizetype from = 0;
        for (qsizetype i = keep; i < mPageMarks.size(); ++i) {
            kept.append(mContent.constData() + from, mPageMarks[i] - from);
            from = mPageMarks[i] + 4;
        }
        kept.append(mContent.constData() + from, mContent.size() - from);
        mContent = kept;
    }
    mPageMarks.clear();
    mPageWeight = 0;
    const int content = newObject();
    writeStream(content, mPageCompressor->squeeze(mContent), " /Filter /FlateDecode");
    const int page = newObject();
    startObject(page);
    QByteArray dictionary = "<< /Type /Page /Parent " + QByteArray::number(mPagesObject)
                            + " 0 R /MediaBox [0 0 " + number(mPageSize.width()) + ' '
                            + number(mPageSize.height()) + "] /Resources "
                            + QByteArray::number(mResourcesObject) + " 0 R /Contents "
                            + QByteArray::number(content) + " 0 R >>\nendobj\n";
    mWritten += mOut.write(dictionary);
    mPageObjects.append(page);
    mContent.clear();
}

PdfDocument::Font& PdfDocument::fontOf(const QRawFont& face)
{
    // Two faces may come to the same font file: one resource for both.
    const QString name = face.familyName() + u'-' + face.styleName();
    auto known = mFonts.constFind(name);
    if (known != mFonts.cend())
        return **known;
    auto made = std::make_shared<Font>();
    made->raw = face;
    made->raw.setPixelSize(1000);
    made->resource = "F" + QByteArray::number(mFontOrder.size() + 1);
    made->pictures = !hasOutlines(face);
    mFonts.insert(name, made);
    mFontOrder.append(made);
    return *made;
}

std::pair<PdfDocument::Font*, quint32> PdfDocument::pictureOf(Font& font, quint32 glyph)
{
    for (Font* at = &font;; at = at->more) {
        auto known = at->codes.constFind(glyph);
        if (known != at->codes.cend())
            return {at, *known};
        if (at->glyphsByCode.size() < kPicturesPerFont) {
            const auto code = quint32(at->glyphsByCode.size());
            at->codes.insert(glyph, code);
            at->glyphsByCode.append(glyph);
            return {at, code};
        }
        if (!at->more) {
            auto made = std::make_shared<Font>();
            made->raw = at->raw;
            made->resource = "F" + QByteArray::number(mFontOrder.size() + 1);
            made->pictures = true;
            mFontOrder.append(made);
            at->more = made.get();
        }
    }
}

PdfDocument::Style& PdfDocument::styleFor(const QFont& font)
{
    if (mLastStyle && font == mLastFont)
        return *mLastStyle;
    QFont sized = font;
    sized.setPointSize(12);
    const QString key = sized.key();
    auto known = mStyles.find(key);
    if (known == mStyles.end()) {
        Style style;
        const QRawFont face = mShaper->primaryFace(font);
        if (face.isValid())
            style.primary = &fontOf(face);
        known = mStyles.insert(key, style);
    }
    mLastFont = font;
    mLastStyle = &*known;
    return *mLastStyle;
}

const PdfDocument::Line& PdfDocument::lineFor(Style& style, const QString& text,
                                              const QFont& font)
{
    auto known = style.lines.constFind(text);
    if (known != style.lines.cend())
        return *known;

    const QList<Placed> placed = placeGlyphs(style, text, font);
    Line line;
    line.glyphs.reserve(placed.size());
    double advance = 0;  // of the glyph before
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const Placed& glyph = placed[i];
        Line::Glyph written{glyph.font, glyph.code, glyph.at,
                            std::numeric_limits<double>::quiet_NaN()};
        if (i > 0 && std::abs(glyph.at.y() - placed[i - 1].at.y()) <= 0.01)
            written.shift = glyph.at.x() - placed[i - 1].at.x() - advance;
        advance = glyph.font->width(glyph.glyph);
        line.pictures = line.pictures || glyph.font->pictures;
        line.glyphs.append(written);
    }
    tellText(line, placed, text);
    line.weight = readingWeight(text);
    // Readers take a span's text to run from where its first glyph stands
    // to where its last one leaves the pen, and a gap after it for a space
    // between words. A cluster's last glyph is often a mark of no width, a
    // box narrower than the place Qt keeps for it: its span is stretched to
    // the end of the widest of its glyphs, or on to the glyph after it,
    // and that glyph stands as far back.
    for (const Line::Span& span : std::as_const(line.spans)) {
        double end = -std::numeric_limits<double>::infinity();
        for (qsizetype i = span.first; i < span.end; ++i)
            end = std::max(end, placed[i].at.x() + placed[i].font->width(placed[i].glyph));
        if (span.end < placed.size())
            end = std::max(end, placed[span.end].at.x());
        const Placed& last = placed[span.end - 1];
        const double stretch = end - last.at.x() - last.font->width(last.glyph);
        line.glyphs[span.end - 1].stretch = stretch;
        if (span.end < line.glyphs.size())
            line.glyphs[span.end].shift -= stretch;
    }

    if (mShapedLines >= kShapedLines) {
        for (Style& each : mStyles)
            each.lines.clear();
        mShapedLines = 0;
    }
    ++mShapedLines;
    return *style.lines.insert(text, std::move(line));
}

QList<PdfDocument::Placed> PdfDocument::placeGlyphs(Style& style, const QString& text,
                                                    const QFont& font)
{
    const ShapedLine shaped = mShaper->shape(text, font);
    qsizetype glyphs = 0;
    for (const ShapedRun& run : shaped)
        glyphs += run.glyphs.size();
    QList<Placed> placed;
    placed.reserve(glyphs);
    for (const ShapedRun& run : shaped) {
        // Characters no font has show as the font's missing-glyph box, as
        // on the screen.
        const bool missing = !run.face.isValid();
        Font* face = missing ? style.primary : &fontOf(run.face);
        for (const TextCluster& cluster : run.clusters) {
            for (qsizetype i = cluster.first; i < cluster.first + cluster.count; ++i) {
                const quint32 glyph = missing ? 0 : run.glyphs[i];
                Placed one{face,       glyph,           glyph,  run.positions[i], cluster.from,
                           cluster.to, run.rightToLeft, missing};
                if (face->pictures)
                    std::tie(one.font, one.code) = pictureOf(*face, glyph);
                placed.append(one);
            }
        }
    }
    return placed;
}

void PdfDocument::tellText(Line& line, const QList<Placed>& placed, const QString& text)
{
    // What the glyphs show, for search and copy. One glyph for one
    // character tells it through its font's map, where that glyph always
    // stands for that character; anything else (a ligature, a letter with
    // its marks, a conjunct, a missing-glyph box) gets a span of its own
    // with its characters. A cluster that comes in pieces (a mark from
    // another font) is one.
    struct Cluster
    {
        qsizetype first;
        qsizetype end;
        qsizetype from;
        qsizetype to;
        bool rightToLeft;
        bool missing;
        bool mapped;  // told by the font's map
    };
    QList<Cluster> clusters;
    clusters.reserve(placed.size());
    for (qsizetype first = 0; first < placed.size();) {
        const Placed& glyph = placed[first];
        qsizetype end = first + 1;
        while (end < placed.size() && placed[end].from == glyph.from && placed[end].to == glyph.to)
            ++end;
        const qsizetype length = glyph.to - glyph.from;
        bool mapped = end - first == 1 && glyph.glyph != 0
                      && (length == 1 || (length == 2 && text[glyph.from].isHighSurrogate()));
        if (mapped) {
            auto known = glyph.font->text.constFind(glyph.code);
            mapped = known == glyph.font->text.cend()
                     || *known == QStringView(text).mid(glyph.from, length);
        }
        clusters.append({first, end, glyph.from, glyph.to, glyph.rightToLeft, glyph.missing, mapped});
        first = end;
    }
    // Readers such as Poppler lay a span's characters over its glyphs from
    // the left, except where all of them are right-to-left letters, and
    // then turn what runs from the right back into the order of the text
    // (see readingOf); and they take a gap between spans for a space, a
    // wide one for the end of a line. Right to left a whole word therefore
    // takes a span where some of it needs one, told as it lies on the page;
    // and boxes (spaces among them) take one span for all of them.
    for (qsizetype i = 0; i < clusters.size(); ++i) {
        const bool rightToLeft = clusters[i].rightToLeft;
        const bool boxes = clusters[i].missing;
        auto inWord = [&](qsizetype at) {
            if (at < 0 || at >= clusters.size() || clusters[at].rightToLeft != rightToLeft)
                return false;
            if (boxes)
                return clusters[at].missing;
            return !text.mid(clusters[at].from, clusters[at].to - clusters[at].from)
                        .trimmed()
                        .isEmpty();
        };
        if (clusters[i].mapped || !(rightToLeft || boxes) || !inWord(i))
            continue;
        qsizetype first = i;
        while (inWord(first - 1))
            --first;
        qsizetype last = i;
        while (inWord(last + 1))
            ++last;
        Cluster word = clusters[first];
        for (qsizetype at = first + 1; at <= last; ++at) {
            word.from = std::min(word.from, clusters[at].from);
            word.to = std::max(word.to, clusters[at].to);
        }
        word.end = clusters[last].end;
        word.mapped = false;
        clusters.remove(first + 1, last - first);
        clusters[first] = word;
        i = first;
    }
    // A word told from the right that begins on the page with a mark (the
    // last character of its text) would have it read before the run: on a
    // page read from the left, a run from the right starts only at a
    // right-to-left letter, so where none stands before the word on the
    // line the span starts with a right-to-left mark. A page read from the
    // right needs none (endPage takes them out again).
    Reading before = Reading::Neutral;  // the last strong character so far
    auto readOver = [&before](QStringView shown) {
        for (const char32_t c : shown.toUcs4())
            if (const Reading reading = readingOf(c); reading != Reading::Neutral)
                before = reading;
    };
    std::vector<bool> told;  // where spans begin, made for the first
    for (const Cluster& cluster : std::as_const(clusters)) {
        if (cluster.mapped) {
            const Placed& glyph = placed[cluster.first];
            if (!glyph.font->text.contains(glyph.code))
                glyph.font->text.insert(glyph.code, text.mid(cluster.from, cluster.to - cluster.from));
            readOver(QStringView(text).mid(cluster.from, cluster.to - cluster.from));
            continue;
        }
        // The pieces of one cluster tell it once.
        if (told.empty())
            told.resize(size_t(text.size()) + 1, false);
        QString shows;
        if (!told[size_t(cluster.from)])
            shows = text.mid(cluster.from, cluster.to - cluster.from);
        told[size_t(cluster.from)] = true;
        bool mark = false;
        if (cluster.rightToLeft && !rightToLeftLetters(shows)) {
            shows = reversed(shows);
            mark = !shows.isEmpty() && readingOf(shows.toUcs4().constFirst()) != Reading::RightToLeft
                   && before != Reading::RightToLeft;
        }
        if (mark)
            before = Reading::RightToLeft;
        readOver(shows);
        line.spans.append({cluster.first, cluster.end, shows, mark});
    }
}

void PdfDocument::setFill(const QColor& color)
{
    const QRgb rgb = color.rgb();
    if (mFill && *mFill == rgb)
        return;
    mFill = rgb;
    appendColor(mContent, rgb);
    mContent.append(" rg\n");
}

void PdfDocument::setStroke(const QColor& color, double width, Qt::PenStyle style)
{
    const QRgb rgb = color.rgb();
    if (!mStroke || *mStroke != rgb) {
        mStroke = rgb;
        appendColor(mContent, rgb);
        mContent.append(" RG\n");
    }
    if (width != mLineWidth) {
        appendNumber(mContent, width);
        mContent.append(" w\n");
    }
    if (width != mLineWidth || style != mLineStyle)
        mContent.append(dashesOf(style, width));
    mLineWidth = width;
    mLineStyle = style;
}

void PdfDocument::drawText(QPointF topLeft, const QString& text, const QFont& font,
                           const QColor& color)
{
    if (!mPageOpen || text.isEmpty())
        return;
    Style& style = styleFor(font);
    if (!style.primary)
        return;
    const Line& line = lineFor(style, text, font);
    mPageWeight += line.weight;
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    const double size = points * 20.0;  // in twips
    const double scale = size / 1000.0;
    // The baseline lies where the font's own ascent puts it, whichever
    // fonts the line falls back to.
    const double baseline = topLeft.y() + style.primary->raw.ascent() * scale;
    if (line.pictures)
        for (const Line::Glyph& glyph : line.glyphs)
            if (glyph.font->pictures)
                glyph.font->largest = std::max(glyph.font->largest, points);

    setFill(color);
    mContent.append("BT");
    const Font* current = nullptr;
    bool open = false;  // inside a TJ's string of glyphs
    auto close = [this, &open] {
        if (open)
            mContent.append(">] TJ");
        open = false;
    };
    qsizetype span = 0;
    for (qsizetype i = 0; i < line.glyphs.size(); ++i) {
        const Line::Glyph& glyph = line.glyphs[i];
        if (span < line.spans.size() && line.spans[span].first == i) {
            close();
            mContent.append(" /Span <</ActualText ");
            QByteArray told = pdfString(line.spans[span].text);
            if (line.spans[span].mark) {
                told.insert(5, "200f");  // after "<FEFF"
                mPageMarks.append(mContent.size() + 5);
            }
            mContent.append(told);
            mContent.append(">> BDC");
        }
        const bool stretched = std::abs(glyph.stretch * scale) > 0.01;
        if (stretched) {
            close();
            mContent.append(' ');
            appendNumber(mContent, glyph.stretch * scale);
            mContent.append(" Tc");
        }
        if (glyph.font != current) {
            close();
            current = glyph.font;
            mContent.append(" /");
            mContent.append(current->resource);
            mContent.append(' ');
            appendNumber(mContent, size);
            mContent.append(" Tf");
        }
        if (i == 0 || std::isnan(glyph.shift)) {
            close();
            mContent.append(" 1 0 0 -1 ");
            appendNumber(mContent, topLeft.x() + glyph.at.x() * scale);
            mContent.append(' ');
            appendNumber(mContent, baseline + glyph.at.y() * scale);
            mContent.append(" Tm [<");
        } else if (!open) {
            mContent.append(" [");
            if (std::abs(glyph.shift) > 0.01)
                appendNumber(mContent, -glyph.shift);
            mContent.append('<');
        } else if (std::abs(glyph.shift) > 0.01) {
            mContent.append('>');
            appendNumber(mContent, -glyph.shift);
            mContent.append('<');
        }
        open = true;
        appendHexCode(mContent, glyph.code, current->pictures ? 2 : 4);
        // Character spacing stays with the text state past this text:
        // back to none before the span ends, where a reader takes it off
        // the span's width.
        if (stretched) {
            close();
            mContent.append(" 0 Tc");
        }
        if (span < line.spans.size() && line.spans[span].end == i + 1) {
            close();
            mContent.append(" EMC");
            ++span;
        }
    }
    close();
    mContent.append(" ET\n");
}

void PdfDocument::drawLine(QPointF from, QPointF to, const QColor& color, double width,
                           Qt::PenStyle style)
{
    if (!mPageOpen || style == Qt::NoPen)
        return;
    setStroke(color, width, style);
    appendNumber(mContent, from.x());
    mContent.append(' ');
    appendNumber(mContent, from.y());
    mContent.append(" m ");
    appendNumber(mContent, to.x());
    mContent.append(' ');
    appendNumber(mContent, to.y());
    mContent.append(" l S\n");
}

void PdfDocument::drawBox(const QRectF& box, const QColor& color, bool filled, double width,
                          Qt::PenStyle style)
{
    if (!mPageOpen)
        return;
    if (!filled && style == Qt::NoPen)
        return;
    if (filled)
        setFill(color);
    else
        setStroke(color, width, style);
    appendNumber(mContent, box.x());
    mContent.append(' ');
    appendNumber(mContent, box.y());
    mContent.append(' ');
    appendNumber(mContent, box.width());
    mContent.append(' ');
    appendNumber(mContent, box.height());
    mContent.append(filled ? " re f\n" : " re S\n");
}

void PdfDocument::drawPicture(const QRectF& target, const QImage& picture)
{
    if (!mPageOpen || picture.isNull())
        return;
    const QByteArray& name = imageName(picture);
    mContent.append("q ");
    appendNumber(mContent, target.width());
    mContent.append(" 0 0 ");
    appendNumber(mContent, -target.height());
    mContent.append(' ');
    appendNumber(mContent, target.x());
    mContent.append(' ');
    appendNumber(mContent, target.y() + target.height());
    mContent.append(" cm /" + name + " Do Q\n");
}

const QByteArray& PdfDocument::imageName(const QImage& picture)
{
    // The same picture object comes back on every label of a run: found by
    // its key without looking at its pixels.
    if (const auto known = mImageKeys.constFind(picture.cacheKey()); known != mImageKeys.cend())
        return mImages[*known].first;
    // Another object with the same pixels (a picture loaded again) is the
    // same image too.
    const QByteArray digest = imageDigest(picture);
    qsizetype index = -1;
    for (auto [it, end] = mImageDigests.equal_range(digest); it != end; ++it)
        if (mImagePictures[*it] == picture) {
            index = *it;
            break;
        }
    if (index < 0) {
        const int object = writeImage(picture);
        index = mImages.size();
        mImages.append({"Im" + QByteArray::number(index + 1), object});
        mImagePictures.append(picture);
        mImageDigests.insert(digest, index);
    }
    // A key names these pixels for good: a change of them gives a new key.
    mImageKeys.insert(picture.cacheKey(), index);
    return mImages[index].first;
}

QByteArray PdfDocument::imageDigest(const QImage& picture)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int header[] = {picture.width(), picture.height(), int(picture.format())};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(header), sizeof header));
    const qsizetype row = (qsizetype(picture.width()) * picture.depth() + 7) / 8;
    for (int y = 0; y < picture.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(picture.constScanLine(y)), row));
    return hash.result();
}

int PdfDocument::writeImage(const QImage& picture)
{
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    // What is transparent stays so: a soft mask lets the paper and what is
    // drawn below show through it.
    const bool masked = picture.hasAlphaChannel();
    const qsizetype count = qsizetype(source.width()) * source.height();
    QByteArray pixels(count * 3, Qt::Uninitialized);
    QByteArray opacity(masked ? count : 0, Qt::Uninitialized);
    char* rgb = pixels.data();
    char* a = opacity.data();
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            *rgb++ = char(qRed(in[x]));
            *rgb++ = char(qGreen(in[x]));
            *rgb++ = char(qBlue(in[x]));
            if (masked)
                *a++ = char(qAlpha(in[x]));
        }
    }
    const QByteArray size = " /Width " + QByteArray::number(source.width()) + " /Height "
                            + QByteArray::number(source.height())
                            + " /BitsPerComponent 8 /Filter /FlateDecode";
    QByteArray mask;
    if (masked) {
        const int soft = newObject();
        writeStream(soft, mFileCompressor->squeeze(opacity),
                    " /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size);
        mask = " /SMask " + QByteArray::number(soft) + " 0 R";
    }
    const int object = newObject();
    writeStream(object, mFileCompressor->squeeze(pixels),
                " /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + mask);
    return object;
}

int PdfDocument::writeFont(const Font& font)
{
    if (font.pictures)
        return writePictureFont(font);

    QByteArray baseName;
    for (const QChar c : font.raw.familyName() + font.raw.styleName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            baseName.append(char(c.unicode()));
    if (baseName.isEmpty())
        baseName = font.resource;

    QList<quint32> glyphs = font.widths.keys();
    std::sort(glyphs.begin(), glyphs.end());

    // Only the glyphs the pages use go into the file, numbered anew; the
    // whole font where it cannot be cut.
    const FontSubset cut = subsetProgram(fontProgram(font.raw), glyphs);
    const QByteArray& program = cut.program;
    if (cut.cut)
        baseName = subsetTag(baseName, glyphs) + '+' + baseName;
    const bool openType = program.startsWith("OTTO");
    const int file = program.isEmpty() ? 0 : newObject();
    if (file)
        writeStream(file, mFileCompressor->squeeze(program),
                (openType ? QByteArray(" /Subtype /OpenType")
                          : " /Length1 " + QByteArray::number(program.size()))
                    + " /Filter /FlateDecode");

    // The pages name each glyph by its number in the whole font; the
    // reader finds it by CID, its number in the program.
    QList<std::pair<quint32, quint32>> cids;  // by the code on the pages
    cids.reserve(glyphs.size());
    for (const quint32 glyph : glyphs)
        cids.append({glyph, cut.numbers.value(glyph)});

    const int descriptor = newObject();
    startObject(descriptor);
    mWritten += mOut.write("<< /Type /FontDescriptor /FontName /" + baseName
                           + " /Flags 32 /FontBBox [-1000 -1000 3000 3000] /ItalicAngle 0 /Ascent "
                           + number(font.raw.ascent()) + " /Descent "
                           + number(-font.raw.descent()) + " /CapHeight "
                           + number(font.raw.capHeight()) + " /StemV 80"
                           + (file ? (openType ? " /FontFile3 " : " /FontFile2 ")
                                         + QByteArray::number(file) + " 0 R"
                                   : QByteArray())
                           + " >>\nendobj\n");

    QList<std::pair<quint32, double>> byCid;
    byCid.reserve(cids.size());
    for (const auto& [glyph, cid] : std::as_const(cids))
        byCid.append({cid, font.widths.value(glyph)});
    std::sort(byCid.begin(), byCid.end());
    QByteArray widths("[");
    for (const auto& [cid, width] : std::as_const(byCid)) {
        widths.append(QByteArray::number(cid) + " [");
        appendNumber(widths, width);
        widths.append("] ");
    }
    widths.append(']');

    const int descendant = newObject();
    startObject(descendant);
    mWritten += mOut.write("<< /Type /Font /Subtype /"
                           + (openType ? QByteArray("CIDFontType0") : QByteArray("CIDFontType2"))
                           + " /BaseFont /" + baseName
                           + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                             "/Supplement 0 >> /FontDescriptor "
                           + QByteArray::number(descriptor)
                           + (openType ? " 0 R" : " 0 R /CIDToGIDMap /Identity")
                           + " /DW 1000 /W " + widths
                           + " >>\nendobj\n");

    const QByteArray encoding = writeCidMap(font, cids);
    const int unicode = writeUnicodeMap(font, 4);

    const int type0 = newObject();
    startObject(type0);
    mWritten += mOut.write("<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName
                           + " /Encoding " + encoding + " /DescendantFonts ["
                           + QByteArray::number(descendant) + " 0 R] /ToUnicode "
                           + QByteArray::number(unicode) + " 0 R >>\nendobj\n");
    return type0;
}

QByteArray PdfDocument::writeCidMap(const Font& font,
                                    const QList<std::pair<quint32, quint32>>& cids)
{
    if (std::all_of(cids.cbegin(), cids.cend(),
                    [](const auto& code) { return code.first == code.second; }))
        return "/Identity-H";
    // Codes that follow one another with their CIDs go as one range.
    QList<std::pair<qsizetype, qsizetype>> ranges;  // first, past the last
    for (qsizetype i = 0; i < cids.size(); ++i) {
        if (!ranges.isEmpty() && cids[i].first == cids[i - 1].first + 1
            && cids[i].second == cids[i - 1].second + 1)
            ranges.last().second = i + 1;
        else
            ranges.append({i, i + 1});
    }
    const QByteArray name = font.resource + "-Codes";
    QByteArray cmap = cmapHead("Identity", name, 1, 4);
    for (qsizetype start = 0; start < ranges.size(); start += 100) {
        const qsizetype end = std::min(start + 100, ranges.size());
        cmap.append(QByteArray::number(end - start) + " begincidrange\n");
        for (qsizetype i = start; i < end; ++i)
            cmap.append('<' + hexCode(cids[ranges[i].first].first, 4) + "> <"
                        + hexCode(cids[ranges[i].second - 1].first, 4) + "> "
                        + QByteArray::number(cids[ranges[i].first].second) + '\n');
        cmap.append("endcidrange\n");
    }
    cmap.append(cmapTail);
    const int object = newObject();
    writeStream(object, mFileCompressor->squeeze(cmap),
                " /Type /CMap /CMapName /" + name
                    + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                      " /Filter /FlateDecode");
    return QByteArray::number(object) + " 0 R";
}

int PdfDocument::writeUnicodeMap(const Font& font, int digits)
{
    QByteArray cmap = cmapHead("UCS", "Adobe-Identity-UCS", 2, digits);
    QList<quint32> mapped;
    for (auto it = font.text.cbegin(); it != font.text.cend(); ++it)
        if (!it.value().isEmpty())
            mapped.append(it.key());
    std::sort(mapped.begin(), mapped.end());
    for (qsizetype start = 0; start < mapped.size(); start += 100) {
        const qsizetype end = std::min(start + 100, mapped.size());
        cmap.append(QByteArray::number(end - start) + " beginbfchar\n");
        for (qsizetype i = start; i < end; ++i) {
            QByteArray target = pdfString(font.text.value(mapped[i])).mid(5);
            target.chop(1);
            cmap.append('<' + hexCode(mapped[i], digits) + "> <" + target + ">\n");
        }
        cmap.append("endbfchar\n");
    }
    cmap.append(cmapTail);
    const int unicode = newObject();
    writeStream(unicode, cmap);
    return unicode;
}

// Colour bitmaps no reader draws from an embedded font: each glyph becomes
// a picture, drawn at print resolution for the largest size the pages use,
// in a font of its own whose glyphs paint them.
int PdfDocument::writePictureFont(const Font& font)
{
    const int pixels = std::clamp(int(std::lround(font.largest / 72.0 * kPictureDpi)), 16, 1024);
    QRawFont face = font.raw;
    face.setPixelSize(pixels);
    const double unit = 1000.0 / pixels;  // thousandths of the size in a pixel
    QByteArray procedures;
    QByteArray pictures;
    QByteArray names;
    QByteArray widths;
    QRectF bounds;
    for (qsizetype code = 0; code < font.glyphsByCode.size(); ++code) {
        const quint32 glyph = font.glyphsByCode[code];
        const QByteArray name = "g" + QByteArray::number(code);
        const double width = font.raw.advancesForGlyphIndexes(QList<quint32>{glyph},
                                                              QRawFont::UseDesignMetrics)
                                 .value(0)
                                 .x();
        QByteArray procedure = number(width) + " 0 d0";
        QRect box;
        const QImage picture = glyphPicture(face, glyph, box);
        if (!picture.isNull()) {
            // The picture's box in the glyph's space: thousandths, y up.
            const QRectF placed(box.x() * unit, -(box.y() + box.height()) * unit,
                                box.width() * unit, box.height() * unit);
            bounds |= placed;
            pictures.append(" /" + name + ' ' + QByteArray::number(writeImage(picture))
                            + " 0 R");
            procedure.append(" q " + number(placed.width()) + " 0 0 " + number(placed.height())
                             + ' ' + number(placed.x()) + ' ' + number(placed.y()) + " cm /"
                             + name + " Do Q");
        }
        const int object = newObject();
        writeStream(object, procedure);
        procedures.append(" /" + name + ' ' + QByteArray::number(object) + " 0 R");
        names.append(" /" + name);
        widths.append(' ' + number(width));
    }
    const int letter = newObject();
    writeStream(letter, "600 0 d0");
    procedures.append(" /m " + QByteArray::number(letter) + " 0 R");
    names.append(" /m");
    widths.append(" 600");
    const int unicode = writeUnicodeMap(font, 2);
    const int type3 = newObject();
    startObject(type3);
    mWritten += mOut.write(
        "<< /Type /Font /Subtype /Type3 /FontBBox [" + number(bounds.left()) + ' '
        + number(bounds.top()) + ' ' + number(bounds.right()) + ' ' + number(bounds.bottom())
        + "] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs <<" + procedures
        + " >> /Encoding << /Type /Encoding /Differences [0" + names + "] >> /FirstChar 0 /LastChar "
        + QByteArray::number(font.glyphsByCode.size()) + " /Widths [" + widths
        + "] /Resources << /XObject <<" + pictures + " >> >> /ToUnicode "
        + QByteArray::number(unicode) + " 0 R >>\nendobj\n");
    return type3;
}

bool PdfDocument::finish()
{
    if (mPageObjects.isEmpty() && !mPageOpen)
        return false;
    endPage();

    QByteArray resources("<< /ProcSet [/PDF /Text /ImageC] /Font <<");
    for (const auto& font : std::as_const(mFontOrder))
        resources.append(" /" + font->resource + ' ' + QByteArray::number(writeFont(*font))
                         + " 0 R");
    resources.append(" >> /XObject <<");
    for (const auto& [name, object] : std::as_const(mImages))
        resources.append(" /" + name + ' ' + QByteArray::number(object) + " 0 R");
    resources.append(" >> >>\nendobj\n");
    startObject(mResourcesObject);
    mWritten += mOut.write(resources);

    QByteArray kids;
    for (const int page : std::as_const(mPageObjects))
        kids.append(QByteArray::number(page) + " 0 R ");
    startObject(mPagesObject);
    mWritten += mOut.write("<< /Type /Pages /Kids [" + kids + "] /Count "
                           + QByteArray::number(mPageObjects.size()) + " >>\nendobj\n");

    startObject(1);
    mWritten += mOut.write("<< /Type /Catalog /Pages " + QByteArray::number(mPagesObject)
                           + " 0 R >>\nendobj\n");

    const int info = newObject();
    startObject(info);
    mWritten += mOut.write("<< /Title " + pdfString(mTitle) + " /Creator " + pdfString(mCreator)
                           + " /Producer " + pdfString(mCreator) + " >>\nendobj\n");

    const qint64 xref = mWritten;
    QByteArray table = "xref\n0 " + QByteArray::number(mOffsets.size() + 1)
                       + "\n0000000000 65535 f \n";
    for (const qint64 offset : std::as_const(mOffsets))
        table.append(QByteArray::number(std::max<qint64>(offset, 0)).rightJustified(10, '0')
                     + " 00000 n \n");
    table.append("trailer\n<< /Size " + QByteArray::number(mOffsets.size() + 1) + " /Root 1 0 R /Info "
                 + QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref)
                 + "\n%%EOF\n");
    mWritten += mOut.write(table);
    return true;
}

} // namespace pendrel
