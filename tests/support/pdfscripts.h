#pragma once

// What a PDF file shows of texts in any script, as pdftotext and pdffonts
// read it.

#include "tests/support/outcomes.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

namespace pendrel::test {

// The text in reading order, without the embeddings pdftotext sets around
// runs that go the other way (any other mark is the file's own).
inline QString pdfReadingText(const QString& path)
{
    QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    static const QRegularExpression embeddings(QStringLiteral("[\\x{202A}-\\x{202C}]"));
    return text.remove(embeddings);
}

// The text of each page in reading order, its lines trimmed and composed
// (NFC): what a reader gets whichever way the file composes characters.
inline QStringList pdfPageTexts(const QString& path)
{
    QStringList pages = pdfReadingText(path).split(u'\f');
    pages.removeLast();  // after the last page's form feed
    for (QString& page : pages) {
        QStringList lines = page.split(u'\n', Qt::SkipEmptyParts);
        for (QString& line : lines)
            line = line.trimmed().normalized(QString::NormalizationForm_C);
        page = lines.join(u'\n');
    }
    return pages;
}

// Lines in the scripts we print, each in its font: shaped into clusters,
// ligatures, letters with marks (some decomposed), conjuncts, vowels drawn
// before their consonants or on both sides, right to left, and in a script
// no font of the test font sets has (boxes). Where a font set lacks a
// script's font, its lines print as boxes too.
struct ScriptLine
{
    const char* what;
    QString family;
    QString text;
};

inline QList<ScriptLine> scriptLines()
{
    const QString sans = QStringLiteral("Liberation Sans");
    const QString dejaVu = QStringLiteral("DejaVu Sans");
    return {
        // Glyphs first drawn beside another script read the same alone.
        {"Latin next to Hebrew", sans, QStringLiteral("Notes: Lee דוד כהן")},
        {"the same glyphs alone", sans, QStringLiteral("Lee Notes")},
        {"Arabic with its marks", sans, QStringLiteral("مُحَمَّد عَلِيّ")},
        // A run from the right that ends with a mark, on a page read from
        // the left: a letter of the run stands before the mark on the page.
        {"Arabic after Latin, a mark amid the run", sans,
         QStringLiteral("Notes for Lee: عَلِيّ مُحَمَّد")},
        {"Hebrew with its points", sans, QStringLiteral("שָׁלוֹם")},
        {"Hebrew ending with a point", sans, QStringLiteral("שָׁלוֹם לְךָ")},
        {"Devanagari conjuncts", sans, QStringLiteral("क्षत्रिय श्रीवास्तव")},
        {"Devanagari, then Latin", sans, QStringLiteral("श्रीवास्तव Pune")},
        {"Thai vowels", sans, QStringLiteral("สมชาย ใจดี")},
        {"Bengali vowels below", sans, QStringLiteral("রবীন্দ্রনাথ ঠাকুর")},
        {"Bengali vowels before", sans, QStringLiteral("শ্রেয়া বিশ্বাস")},
        {"Tamil vowels on both sides", sans, QStringLiteral("கொழும்பு தமிழ்ச்செல்வி")},
        {"Khmer subscripts", sans, QStringLiteral("ស្រីពៅ ភ្នំពេញ")},
        {"Lao marks", sans, QStringLiteral("ສົມຊາຍ ວຽງຈັນ")},
        {"Sinhala with a joiner", sans, QStringLiteral("කොළඹ ශ්\u200Dරී ලංකා")},
        {"ligatures", dejaVu, QStringLiteral("office affluent")},
        {"their letters alone", dejaVu, QStringLiteral("of fice")},
        {"combining marks", sans, QStringLiteral("Zoe\u0308 Mu\u0308ller")},
        {"a decomposed accent", sans, QStringLiteral("Rene\u0301e Jose\u0301")},
        {"CJK", sans, QStringLiteral("王小明 北京市")},
        {"a script no font has, then Latin", sans, QStringLiteral("አበበ በቀለ Addis Ababa")},
    };
}

// One font of the file as pdffonts lists it; `name` without a subset's tag.
struct PdfFont
{
    QString name;
    bool subset = false;  // named with a tag of six capitals
    bool embedded = false;
    bool unicode = false;  // with a map back to the text
};

inline QList<PdfFont> pdfFonts(const QString& path)
{
    static const QRegularExpression row(
        QStringLiteral("^(?:([A-Z]{6})\\+)?(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"));
    QList<PdfFont> fonts;
    const QStringList lines = outputOf(QStringLiteral("pdffonts"), {path}).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        fonts.append({match.captured(2), !match.captured(1).isEmpty() && match.captured(4) == u"yes",
                      match.captured(3) == u"yes", match.captured(5) == u"yes"});
    }
    return fonts;
}

// A word as pdftotext finds it: its text, its page (from 1) and its box in
// points from the page's top left corner.
struct PdfWord
{
    QString text;
    int page = 0;
    QRectF box;
};

// Every word of the file, page by page in pdftotext's order.
inline QList<PdfWord> pdfWords(const QString& path)
{
    const QString boxes = outputOf(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path,
                                                                 QStringLiteral("-")});
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" "
                       "xMax=\"(-?[0-9.]+)\" yMax=\"(-?[0-9.]+)\">([^<]*)<"));
    QList<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : item.globalMatch(boxes)) {
        if (match.captured(1).isEmpty()) {
            ++page;
            continue;
        }
        const QString text = match.captured(5)
                                 .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                                 .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                                 .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                                 .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({text, page, QRectF(topLeft, bottomRight)});
    }
    return words;
}

// Where pdftotext first finds a word, in points from the top left corner of
// its page; empty where it finds none.
inline QRectF pdfWordBox(const QString& path, const QString& word)
{
    for (const PdfWord& found : pdfWords(path))
        if (found.text == word)
            return found.box;
    return QRectF();
}

// A picture drawn on a page, as pdfimages lists it: its page (from 1) and
// the number of the image object it draws. Masks are not listed.
struct PdfPlacedImage
{
    int page = 0;
    int object = 0;
};

inline QList<PdfPlacedImage> pdfImages(const QString& path)
{
    QList<PdfPlacedImage> placed;
    const QStringList lines =
        outputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.simplified().split(u' ');
        if (columns.size() > 10 && columns[2] == u"image")
            placed.append({columns[0].toInt(), columns[10].toInt()});
    }
    return placed;
}

// Whether the image object carries a soft mask of its transparency:
// pdfimages lists the mask right after the image it belongs to.
inline bool pdfImageMasked(const QString& path, int object)
{
    const QStringList lines =
        outputOf(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n');
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const QStringList columns = lines[i].simplified().split(u' ');
        const QStringList next = lines[i + 1].simplified().split(u' ');
        if (columns.size() > 10 && columns[2] == u"image" && columns[10].toInt() == object)
            return next.size() > 2 && next[2] == u"smask";
    }
    return false;
}

// The first page as a reader draws it at 144 dots per inch: Poppler's
// pdftoppm, or Ghostscript, which finds a CID-keyed CFF font's glyphs
// through the font's charset.
enum class PdfReader { Poppler, Ghostscript };

inline QImage pdfPage(const QString& path, PdfReader reader = PdfReader::Poppler)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.png"));
    QProcess render;
    if (reader == PdfReader::Poppler)
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-f"),
                      QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"),
                      path, dir.filePath(QStringLiteral("page"))});
    else
        render.start(QStringLiteral("gs"),
                     {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                      QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=png16m"),
                      QStringLiteral("-r144"), QStringLiteral("-dTextAlphaBits=4"),
                      QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
                      QStringLiteral("-sOutputFile=") + page, path});
    render.waitForFinished(60000);
    return QImage(page);
}

// What the first page shows inside a box (points), drawn at 144 dots per
// inch: the pixels that are not white paper, and those of them in colour.
struct PdfInk
{
    int dark = 0;
    int coloured = 0;
};

inline PdfInk pdfInkIn(const QString& path, const QRectF& box)
{
    const QImage page = pdfPage(path);
    PdfInk ink;
    const QRect pixels = QRectF(box.topLeft() * 2, box.size() * 2).toAlignedRect() & page.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.lightness() < 224)
                ++ink.dark;
            if (c.hsvSaturation() > 96 && c.value() > 64)
                ++ink.coloured;
        }
    return ink;
}

} // namespace pendrel::test
