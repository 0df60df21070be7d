#include "platform/printer/pdfdocument.h"

#include "platform/printer/fontsubset.h"
#include "platform/printer/textshaper.h"

#include <QIODevice>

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

void appendHexGlyph(QByteArray& out, quint32 glyph)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[4] = {digits[(glyph >> 12) & 15], digits[(glyph >> 8) & 15],
                          digits[(glyph >> 4) & 15], digits[glyph & 15]};
    out.append(text, 4);
}

QByteArray hexGlyph(quint32 glyph)
{
    QByteArray out;
    appendHexGlyph(out, glyph);
    return out;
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
    // What each glyph used shows; empty for a glyph that shows nothing of
    // its own (a mark drawn with its letter's cluster, the empty glyph).
    QHash<quint32, QString> text;
    QHash<quint32, double> widths;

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

// A line shaped in one font, ready to be written: per face, its glyphs
// and, for each, where it is placed from the start of the baseline
// (thousandths of the size).
struct PdfDocument::Line
{
    struct Piece
    {
        Font* font = nullptr;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        // How far each glyph stands from where the one before leaves the
        // pen; NaN where the glyph is placed anew (off the baseline).
        QList<double> shifts;
    };
    QList<Piece> pieces;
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
    mFonts.insert(name, made);
    mFontOrder.append(made);
    return *made;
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

    ShapedLine shaped = mShaper->shape(text, font);
    Line line;
    bool untold = false;
    for (ShapedRun& run : shaped) {
        Line::Piece piece;
        piece.font = &fontOf(run.face);
        piece.shifts.reserve(run.glyphs.size());
        for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
            const double advance = piece.font->width(run.glyphs[i]);
            untold = untold || !piece.font->text.contains(run.glyphs[i]);
            if (i + 1 < run.glyphs.size()) {
                const QPointF here = run.positions[i];
                const QPointF next = run.positions[i + 1];
                piece.shifts.append(std::abs(next.y() - here.y()) > 0.01
                                        ? std::numeric_limits<double>::quiet_NaN()
                                        : next.x() - here.x() - advance);
            }
        }
        piece.glyphs = std::move(run.glyphs);
        piece.positions = std::move(run.positions);
        line.pieces.append(std::move(piece));
    }
    if (untold) {
        // What the new glyphs show, for search and copy; a glyph that shows
        // nothing is noted as such so that it is not asked for again.
        for (const ShapedRun& run : mShaper->shape(text, font, true)) {
            Font& used = fontOf(run.face);
            for (auto it = run.texts.cbegin(); it != run.texts.cend(); ++it)
                if (it.key() != 0 && !used.text.contains(it.key()))
                    used.text.insert(it.key(), it.value());
        }
        for (const Line::Piece& piece : std::as_const(line.pieces))
            for (const quint32 glyph : piece.glyphs)
                if (!piece.font->text.contains(glyph))
                    piece.font->text.insert(glyph, QString());
    }

    if (mShapedLines >= kShapedLines) {
        for (Style& each : mStyles)
            each.lines.clear();
        mShapedLines = 0;
    }
    ++mShapedLines;
    return *style.lines.insert(text, std::move(line));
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
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    const double size = points * 20.0;  // in twips
    const double scale = size / 1000.0;
    // The baseline lies where the font's own ascent puts it, whichever
    // fonts the line falls back to.
    const double baseline = topLeft.y() + style.primary->raw.ascent() * scale;

    setFill(color);
    mContent.append("BT");
    const Font* current = nullptr;
    for (const Line::Piece& piece : line.pieces) {
        if (piece.glyphs.isEmpty())
            continue;
        if (piece.font != current) {
            current = piece.font;
            mContent.append(" /");
            mContent.append(current->resource);
            mContent.append(' ');
            appendNumber(mContent, size);
            mContent.append(" Tf");
        }
        for (qsizetype i = 0; i < piece.glyphs.size(); ++i) {
            const double shift = i > 0 ? piece.shifts[i - 1] : 0;
            if (i == 0 || std::isnan(shift)) {
                if (i > 0)
                    mContent.append(">] TJ");
                const QPointF at = piece.positions[i];
                mContent.append(" 1 0 0 -1 ");
                appendNumber(mContent, topLeft.x() + at.x() * scale);
                mContent.append(' ');
                appendNumber(mContent, baseline + at.y() * scale);
                mContent.append(" Tm [<");
            } else if (std::abs(shift) > 0.01) {
                mContent.append('>');
                appendNumber(mContent, -shift);
                mContent.append('<');
            }
            appendHexGlyph(mContent, piece.glyphs[i]);
        }
        mContent.append(">] TJ");
    }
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
    // Transparent parts show white paper.
    QImage flat(picture.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    if (picture.hasAlphaChannel()) {
        const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uchar* out = flat.scanLine(y);
            for (int x = 0; x < source.width(); ++x) {
                const int a = qAlpha(in[x]);
                out[3 * x] = uchar((qRed(in[x]) * a + 255 * (255 - a)) / 255);
                out[3 * x + 1] = uchar((qGreen(in[x]) * a + 255 * (255 - a)) / 255);
                out[3 * x + 2] = uchar((qBlue(in[x]) * a + 255 * (255 - a)) / 255);
            }
        }
    } else {
        flat = picture.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray pixels;
    pixels.reserve(qsizetype(flat.width()) * flat.height() * 3);
    for (int y = 0; y < flat.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(flat.constScanLine(y)), flat.width() * 3);
    const int object = newObject();
    writeStream(object, mFileCompressor->squeeze(pixels),
                " /Type /XObject /Subtype /Image /Width " + QByteArray::number(flat.width())
                    + " /Height " + QByteArray::number(flat.height())
                    + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode");
    const QByteArray name = "Im" + QByteArray::number(mImages.size() + 1);
    mImages.append({name, object});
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

int PdfDocument::writeFont(const Font& font)
{
    QByteArray baseName;
    for (const QChar c : font.raw.familyName() + font.raw.styleName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            baseName.append(char(c.unicode()));
    if (baseName.isEmpty())
        baseName = font.resource;

    QList<quint32> glyphs = font.widths.keys();
    std::sort(glyphs.begin(), glyphs.end());

    // Only the glyphs the pages use go into the file; the whole font where
    // it cannot be cut.
    const QByteArray whole = fontProgram(font.raw);
    QByteArray program = subsetProgram(whole, glyphs);
    if (program.isEmpty())
        program = whole;
    else
        baseName = subsetTag(baseName, glyphs) + '+' + baseName;
    const bool openType = program.startsWith("OTTO");
    const int file = program.isEmpty() ? 0 : newObject();
    if (file)
        writeStream(file, mFileCompressor->squeeze(program),
                (openType ? QByteArray(" /Subtype /OpenType")
                          : " /Length1 " + QByteArray::number(program.size()))
                    + " /Filter /FlateDecode");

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

    QByteArray widths("[");
    for (const quint32 glyph : glyphs) {
        widths.append(QByteArray::number(glyph) + " [");
        appendNumber(widths, font.widths.value(glyph));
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

    QByteArray cmap("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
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
            cmap.append('<' + hexGlyph(mapped[i]) + "> <" + target + ">\n");
        }
        cmap.append("endbfchar\n");
    }
    cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    const int unicode = newObject();
    writeStream(unicode, cmap);

    const int type0 = newObject();
    startObject(type0);
    mWritten += mOut.write("<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName
                           + " /Encoding /Identity-H /DescendantFonts ["
                           + QByteArray::number(descendant) + " 0 R] /ToUnicode "
                           + QByteArray::number(unicode) + " 0 R >>\nendobj\n");
    return type0;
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
