#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRawFont>
#include <QRectF>

#include <memory>
#include <optional>

class QIODevice;

namespace pendrel {

class TextShaper;

// A PDF file written page by page straight to a device: what a print job
// draws (texts, lines, boxes, pictures), in twips from the page's top left
// corner. Each page's drawing goes to the file when the next page begins;
// the fonts (embedded as subsets of the glyphs used, with their text for
// search and copy) and the page tree follow at the end. Texts are shaped and
// fall back to other fonts as on the screen. Colours, line settings and
// fonts are written only when they change.
class PdfDocument
{
public:
    PdfDocument(QIODevice& out, const QString& title, const QString& creator);
    ~PdfDocument();

    // Begins a page of that size in points, as it lies (already turned).
    void beginPage(QSizeF points);
    void drawText(QPointF topLeft, const QString& text, const QFont& font, const QColor& color);
    // `width` in twips; a style other than Qt::SolidLine draws dashed.
    void drawLine(QPointF from, QPointF to, const QColor& color, double width, Qt::PenStyle style);
    void drawBox(const QRectF& box, const QColor& color, bool filled, double width,
                 Qt::PenStyle style);
    void drawPicture(const QRectF& target, const QImage& picture);
    // Writes the last page and the rest of the file; false when nothing was
    // begun.
    bool finish();

private:
    struct Font;
    struct Line;
    struct Placed;
    struct Style;
    class Compressor;

    int newObject();
    void startObject(int number);
    void writeStream(int number, const QByteArray& data, const QByteArray& dictionary = {});
    void endPage();
    // The font resource of a face, made on first use.
    Font& fontOf(const QRawFont& face);
    // The font of pictures that holds a glyph of that face, and its code.
    std::pair<Font*, quint32> pictureOf(Font& font, quint32 glyph);
    Style& styleFor(const QFont& font);
    // The text shaped in that font: kept for a while, since jobs repeat
    // texts.
    const Line& lineFor(Style& style, const QString& text, const QFont& font);
    // The glyphs of the text, left to right, with the characters of each.
    QList<Placed> placeGlyphs(Style& style, const QString& text, const QFont& font);
    // What the glyphs show: in their fonts' maps, or in spans of the line.
    static void tellText(Line& line, const QList<Placed>& placed, const QString& text);
    // Writes the font and its parts; the number of its font object.
    int writeFont(const Font& font);
    int writePictureFont(const Font& font);
    // The map from the codes of a font's glyphs to their CIDs, as the
    // font's encoding: the map's object, or the identity where each code is
    // its CID.
    QByteArray writeCidMap(const Font& font, const QList<std::pair<quint32, quint32>>& cids);
    // The map from the font's codes (of so many hex digits) back to the
    // text; the number of its object.
    int writeUnicodeMap(const Font& font, int digits);
    // A picture as an image object, with a soft mask of its transparency
    // when it has any; the number of its object.
    int writeImage(const QImage& picture);
    // The resource name of a picture drawn on the pages: each picture is
    // written once, however often it is drawn.
    const QByteArray& imageName(const QImage& picture);
    static QByteArray imageDigest(const QImage& picture);
    void setFill(const QColor& color);
    void setStroke(const QColor& color, double width, Qt::PenStyle style);

    QIODevice& mOut;
    QString mTitle;
    QString mCreator;
    std::unique_ptr<Compressor> mPageCompressor;
    std::unique_ptr<Compressor> mFileCompressor;
    qint64 mWritten = 0;
    QList<qint64> mOffsets;  // by object number - 1
    int mPagesObject = 0;
    int mResourcesObject = 0;
    QList<int> mPageObjects;
    bool mPageOpen = false;
    QSizeF mPageSize;
    QByteArray mContent;
    // Where the page's spans begin with a right-to-left mark (the offset
    // of its four hex digits), and the page's letters read from the left
    // less those read from the right.
    QList<qsizetype> mPageMarks;
    int mPageWeight = 0;
    // The state the page's content has set so far.
    std::optional<QRgb> mFill;
    std::optional<QRgb> mStroke;
    double mLineWidth = -1;
    Qt::PenStyle mLineStyle = Qt::SolidLine;
    std::unique_ptr<TextShaper> mShaper;
    QHash<QString, std::shared_ptr<Font>> mFonts;  // by face
    QList<std::shared_ptr<Font>> mFontOrder;
    QHash<QString, Style> mStyles;  // by the font's key
    QFont mLastFont;
    Style* mLastStyle = nullptr;
    qsizetype mShapedLines = 0;
    QList<std::pair<QByteArray, int>> mImages;  // resource name, object
    QList<QImage> mImagePictures;                // what each of mImages shows
    QMultiHash<QByteArray, qsizetype> mImageDigests;  // index in mImages by pixels
    QHash<qint64, qsizetype> mImageKeys;              // index in mImages by cache key
};

} // namespace pendrel
