/*
 * Draws PDF pages as images with pdftoppm and measures how far two of them differ. comparePages
 * sorts pixels into ink and colour, grows the marks of one page by the reach and counts the pixels
 * of the other that fall outside them, then does the same the other way round. A shift within the
 * reach therefore costs nothing, while a missing or added glyph shows as stray pixels. inkOutside
 * uses the same test for ink against boxes given in points.
 */
#include "tests/support/pagematch.h"

#include <QColor>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace pendrel::test {

namespace {

// Gray runs from 0 to 255, so the pale edges of smoothed glyphs don't count.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

bool isColour(QRgb pixel)
{
    // The limit on value leaves out near-black pixels, which can be highly saturated: (10, 0, 0)
    // has full saturation. A pixel may be both kinds: pure red has a gray of 87 and counts as ink
    // too.
    const QColor c = QColor::fromRgb(pixel);
    return c.hsvSaturation() > 96 && c.value() > 64;
}

// Marks grown by `reach` pixels along one way: `step` apart, `count` of
// them in each of `lines` lines that start `lineStep` apart.
std::vector<char> spread(const std::vector<char>& marked, int lines, int count, int lineStep,
                         int step, int reach)
{
    // Marks go into a second array, so that a grown mark does not grow again. The range is cut at
    // the line's ends: with 10 pixels and a reach of 2, a mark at 9 fills 7 to 9.
    std::vector<char> grown(marked.size(), 0);
    for (int line = 0; line < lines; ++line)
        for (int i = 0; i < count; ++i)
            if (marked[std::size_t(line) * lineStep + std::size_t(i) * step])
                for (int to = std::max(0, i - reach); to <= std::min(count - 1, i + reach); ++to)
                    grown[std::size_t(line) * lineStep + std::size_t(to) * step] = 1;
    return grown;
}

// The pixels of a page that are of a kind, each grown by `reach` pixels
// every way.
std::vector<char> grown(const QImage& page, bool (*kind)(QRgb), int reach)
{
    const int width = page.width();
    const int height = page.height();
    std::vector<char> marked(std::size_t(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // The cast needs 32 bits a pixel, which comparePages ensures by converting both pages
        // first.
        const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < width; ++x)
            marked[std::size_t(y) * width + x] = kind(line[x]);
    }
    const std::vector<char> across = spread(marked, height, width, width, 1, reach);
    // The second pass takes columns as lines: they start 1 apart and their pixels lie a page width
    // apart. Together the passes turn one pixel into a square, 5 by 5 for a reach of 2.
    return spread(across, width, height, 1, width, reach);
}

// Counts the pixels of a kind in a page, and those of them outside the
// other page's grown pixels of that kind.
void count(const QImage& page, bool (*kind)(QRgb), const std::vector<char>& other, int& all,
           int& stray)
{
    for (int y = 0; y < page.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x)
            if (kind(line[x])) {
                ++all;
                // Indexed by this page's width, so both pages must have the same size.
                if (!other[std::size_t(y) * page.width() + x])
                    ++stray;
            }
    }
}

} // namespace

QList<QImage> pdfPageImages(const QString& path)
{
    // The folder goes with its files on return, so the images are loaded before that.
    QTemporaryDir dir;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(kPageDpi), QStringLiteral("-png"), path,
                  dir.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return {};
    // Numbered with as many digits as the last page's number has.
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files);
    // Shorter names come first, which puts page-2 before page-10 where plain text order would not.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    QList<QImage> pages;
    for (const QString& file : std::as_const(files))
        pages.append(QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

double PageMismatch::worst() const
{
    if (!sameSize)
        return 1.0;
    // With 30 stray of 1000 ink pixels in one page and 25 of 500 in the other, the result is 0.05.
    // A page without a kind is skipped, as it would divide by zero; the other page's pixels of
    // that kind are then all stray and give 1.
    double share = 0;
    for (int i = 0; i < 2; ++i) {
        if (ink[i])
            share = std::max(share, double(strayInk[i]) / ink[i]);
        if (colour[i])
            share = std::max(share, double(strayColour[i]) / colour[i]);
    }
    return share;
}

std::string PageMismatch::describe() const
{
    if (!sameSize)
        return "pages of different sizes";
    return QStringLiteral("ink %1 (%2 unmatched) against %3 (%4 unmatched); colour %5 (%6) "
                          "against %7 (%8)")
        .arg(ink[0]).arg(strayInk[0]).arg(ink[1]).arg(strayInk[1])
        .arg(colour[0]).arg(strayColour[0]).arg(colour[1]).arg(strayColour[1])
        .toStdString();
}

PageMismatch comparePages(const QImage& first, const QImage& second, int reach)
{
    PageMismatch mismatch;
    // Two null images have equal sizes, hence the separate test: pages that failed to load must
    // not pass as a match.
    mismatch.sameSize = !first.isNull() && first.size() == second.size();
    if (!mismatch.sameSize)
        return mismatch;
    const QImage pages[2] = {first.convertToFormat(QImage::Format_RGB32),
                             second.convertToFormat(QImage::Format_RGB32)};
    for (int i = 0; i < 2; ++i) {
        const QImage& other = pages[1 - i];
        count(pages[i], isInk, grown(other, isInk, reach), mismatch.ink[i], mismatch.strayInk[i]);
        count(pages[i], isColour, grown(other, isColour, reach), mismatch.colour[i],
              mismatch.strayColour[i]);
    }
    return mismatch;
}

int inkOutside(const QImage& page, const QList<QRectF>& boxes)
{
    // A point is 1/72 inch, so 72 points make 150 pixels. toAlignedRect rounds outwards, which
    // counts a pixel the box covers in part as inside.
    const double scale = kPageDpi / 72.0;
    QList<QRect> pixels;
    for (const QRectF& box : boxes)
        pixels.append(QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect());
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (isInk(line[x])
                && std::none_of(pixels.cbegin(), pixels.cend(),
                                [x, y](const QRect& box) { return box.contains(x, y); }))
                ++outside;
    }
    return outside;
}

} // namespace pendrel::test
