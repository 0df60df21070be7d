/*
 * Lays a report design out over the rows of its query as drawing operations in twips, and paints
 * or prints the pages. The constructor sizes the sheet, opens the data and starts page one;
 * layoutRows then hands row after row to placeRow, which measures, breaks and places it on the
 * open page of mPages, until finishReport adds the report footer and lets the data go. Page
 * headers and footers are not stored with the body: designPageOps places them when a page is asked
 * for. pageOps joins design pages into sheets, and both paintPage and print draw from it.
 * Operations name their font by an index shared by mFonts and mMetrics, which const methods extend
 * too.
 */
#include "platform/report/reportrenderer.h"

#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/forms/keeppainting.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace pendrel::report {

// Hands out the query's rows one at a time. Unkeyed, they come straight from the open statement;
// keyed, they come from a buffer that readPiece fills for a range of seq, such as 1 to 256, then
// 257 to 512.
struct ReportRenderer::Data
{
    // The rows of one piece of a keyed design: each piece is read whole by a
    // statement of its own, so that the file is not held between pieces.
    static constexpr qint64 kPieceRows = 256;

    // The statement is declared after the database, so it is destroyed before it, while this
    // handle to its connection is still held.
    dao::Database database;
    std::unique_ptr<dao::Statement> rows;
    bool keyed = false;
    qint64 keys = 0;       // the keys copied into ReportKeys
    qint64 nextSeq = 1;    // the first seq of the piece to read next
    int columns = 0;
    std::vector<QString> piece;   // the values of its rows, row after row
    std::size_t at = 0;           // where the next row's values begin

    // The next row's values into `row`; false once every row was read.
    bool next(QStringList& row);

private:
    bool readPiece();
};

// Overwrites `row` with the next row and resizes it to the query's columns. After false, `row`
// still holds what it held before the call.
bool ReportRenderer::Data::next(QStringList& row)
{
    if (!keyed) {
        if (!rows->step())
            return false;
        const int count = rows->columnCount();
        row.resize(count);
        for (int c = 0; c < count; ++c)
            row[c] = QString::fromUtf8(rows->utf8(c));
        return true;
    }
    // A loop, not a single read: a range of keys may give no rows at all, and that is not the end
    // of the report. The end is where readPiece has no keys left.
    while (at >= piece.size())
        if (!readPiece())
            return false;
    row.resize(columns);
    // The values are moved out of the buffer, which is sound because `at` then steps past them and
    // readPiece clears the buffer before filling it again.
    for (int c = 0; c < columns; ++c)
        row[c] = std::move(piece[at + std::size_t(c)]);
    at += std::size_t(columns);
    return true;
}

// Replaces the buffer with the rows of the next range of keys. It returns false when the keys are
// used up, and true even if the range gave no rows.
bool ReportRenderer::Data::readPiece()
{
    piece.clear();
    at = 0;
    if (nextSeq > keys)
        return false;
    // Both ends are included, hence the minus one. With 600 keys the ranges are 1 to 256, 257 to
    // 512 and 513 to 600.
    const qint64 last = std::min(keys, nextSeq + kPieceRows - 1);
    // Binds the range, so a keyed design's query has to take the first and the last seq as its two
    // parameters, in that order.
    rows->reset({dao::Value(nextSeq), dao::Value(last)});
    // Reset at once, whatever happens: a statement left part-read would keep
    // its read, and the file, until the next piece.
    const auto done = qScopeGuard([&] { rows->reset({}); });
    while (rows->step())
        for (int c = 0; c < columns; ++c)
            piece.push_back(QString::fromUtf8(rows->utf8(c)));
    // Moves on by keys, not by rows read, so a range without rows is not asked for again.
    nextSeq = last + 1;
    return true;
}

namespace {

// The right limit where nothing is to be cut: no box or text runs past infinity, so the
// comparisons with it fail and std::min keeps the other value.
constexpr double kNoEnd = std::numeric_limits<double>::infinity();
// The space between columns printed side by side, twips.
constexpr double kColumnGap = 180;

// A device of 1440 dots to the inch: its font metrics are in twips.
const QPaintDevice* twipsDevice()
{
    // 1440 / 0.0254 rounds to 56693 dots per metre, so a 10-point font measures as 200 twips. The
    // image is made once and kept, as metrics are taken against it all through a run.
    static QImage probe = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = int(std::lround(1440 / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &probe;
}

double sectionHeights(const ReportDesign& design, int kind)
{
    double height = 0;
    for (const auto& section : design.Sections())
        if (section->Kind() == kind && !section->Suppress())
            height += section->Height();
    return height;
}

// The longest start of a text that fits a width.
QString fitted(const QString& text, double width, const QFontMetricsF& metrics)
{
    // A binary search in which the first `low` characters are known to fit and more than `high`
    // are known not to. Rounding `mid` up makes `low = mid` move on even when the two are one
    // apart. A width too small for one character, or a negative one, gives an empty text.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low);
}

// Whether an object kept to one page of each sheet prints on this page.
bool onThisPage(const ReportObject& object, const RenderContext& context)
{
    return object.pageOnSheet() == 0 || object.pageOnSheet() == context.pageOnSheet;
}

} // namespace

// Tries the design's paper code, then the default paper of the current printer, then Letter, so
// the caller gets a page size even with no printer at hand.
QPageSize paperOfCode(int code)
{
    if (code > 0) {
        // QPageSize::id answers Custom for a Windows paper code it does not know; such a code is
        // then treated like 0, which means no choice.
        const QPageSize::PageSizeId id = QPageSize::id(code);
        if (id != QPageSize::Custom)
            return QPageSize(id);
    }
    try {
        Printer& current = printer();
        if (const auto device = current.device()) {
            const int number = device->defaultPaperNumber();
            for (const PrinterPaper& paper : current.papers())
                if (paper.number == number)
                    return paper.pageSize();
        }
    } catch (const AppError&) {
        // No usable printer: the program's own default paper.
    }
    return QPageSize(QPageSize::Letter);
}

QPageSize paperOfDesign(const ReportDesign& design)
{
    const QSizeF own = design.customPaper();
    // A paper of the design's own counts if both its sides are positive, and goes before the paper
    // code. 7920 by 12240 twips becomes 5.5 by 8.5 inches; ExactMatch keeps Qt from swapping it
    // for a standard size that is merely close.
    if (own.width() > 0 && own.height() > 0)
        return QPageSize(own / 1440.0, QPageSize::Inch, QString(), QPageSize::ExactMatch);
    return paperOfCode(design.PaperSize());
}

double textWidth(const ReportObject& object, const QString& text)
{
    // Measured on the same device as the layout, so the result is in twips and can be compared
    // with an object's Width.
    return QFontMetricsF(object.Font().toQFont(), twipsDevice()).horizontalAdvance(text);
}

ReportRenderer::ReportRenderer(ReportDesign& design)
    : mDesign(design), mGlobals(design.globals()), mPrintDate(design.printDate()),
      mData(std::make_unique<Data>())
{
    // Comes first, because startPage at the end of the constructor needs the page's size and the
    // number of pages per sheet.
    setUpSheet();

    if (!design.query().isEmpty()) {
        if (design.Database().Tables().Count() < 1)
            throw AppError(3078, QStringLiteral("The report names no table to read."));
        dao::OpenOptions options;
        options.readOnly = true;
        const QString first = design.Database().Tables().Item(1).Location();
        mData->database = dao::Database(first, options);
        // The keys of a large book are read and sorted in one statement: the
        // windows keep being painted meanwhile.
        const PaintingWhileQuerying painting(mData->database);
        // A table in another file is read through that file attached under
        // the table's own name: the query names it "RoofSelections.RoofSelections".
        for (int t = 2; t <= design.Database().Tables().Count(); ++t) {
            const DatabaseTable& table = design.Database().Tables().Item(t);
            // A table without a location, or in the file already open, needs no attaching.
            if (table.Location().isEmpty() || table.Location() == first)
                continue;
            mData->database.execute(QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(table.Name()),
                                    {table.Location()});
        }
        if (!design.keysQuery().isEmpty()) {
            // The keys in one read, into a table only this connection sees
            // and kept in memory, so that the read is over soon; the rows
            // then come in pieces.
            mData->database.execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
            mData->database.execute(QStringLiteral(
                "CREATE TEMP TABLE ReportKeys (seq INTEGER PRIMARY KEY, key)"));
            // The table starts empty, so SQLite numbers seq from 1 without gaps, in the order the
            // keys query delivers. That is what lets readPiece cut the keys into ranges, with the
            // count returned here as the last seq.
            mData->keys = mData->database.execute(
                QStringLiteral("INSERT INTO temp.ReportKeys (key) ") + design.keysQuery());
            mData->keyed = true;
        }
        // Prepared after the files are attached and ReportKeys is made, since SQLite looks up the
        // tables a statement names when it prepares it.
        mData->rows = std::make_unique<dao::Statement>(*mData->database.connection(),
                                                       design.query(), dao::SqlContext::Read);
        mData->columns = mData->rows->columnCount();
        // Names are stored in lower case so that a lookup need not match the query's spelling.
        // Where two columns share a name, the later one is found.
        for (int c = 0; c < mData->rows->columnCount(); ++c)
            mColumns.insert(mData->rows->columnName(c).toLower(), c);
        const ReportDesign::PageBreakGroup& group = design.pageBreakGroup();
        const ParameterField* on = group.parameter.isEmpty()
                                       ? nullptr
                                       : design.ParameterFields().find(group.parameter);
        // The page break per group is switched on by a parameter of the report. A column the query
        // does not deliver gives -1, which placeRow takes as no break.
        if (!group.column.isEmpty() && on != nullptr && on->CurrentValue().toBool())
            mBreakColumn = mColumns.value(group.column.toLower(), -1);
    } else {
        // Without a query there is nothing to read, and the first step of layoutRows goes straight
        // to finishReport.
        mRowsDone = true;
    }
    startPage();
}

// Defined here because destroying the unique_ptr to Data needs the whole type, which this file
// alone has.
ReportRenderer::~ReportRenderer() = default;

void ReportRenderer::setUpSheet()
{
    mPageSize = paperOfDesign(mDesign);
    // A design without an orientation of its own prints upright, as the
    // printer does by default: an envelope job's landscape is that job's.
    const int orientation = mDesign.PaperOrientation();
    mOrientation = orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    // An upright letter sheet is 12240 by 15840 twips. In landscape its sides are swapped, and
    // with two pages per sheet each design page is 7920 by 12240.
    const QSizeF upright = mPageSize.size(QPageSize::Inch) * 1440.0;
    mSheet = mOrientation == QPageLayout::Landscape ? upright.transposed() : upright;
    // The sheet's width is shared equally: a landscape letter sheet holds two
    // 5.5 x 8.5 pages.
    mPerSheet = mDesign.pagesPerSheet();
    mPage = QSizeF(mSheet.width() / mPerSheet, mSheet.height());
    // The span for a body of one column; placeRow sets it anew for the columns of the details
    // section.
    mColumnSpan = mPage.width() - mDesign.LeftMargin() - mDesign.RightMargin();
}

// Builds what values are computed from on a given page, counted from 1. The context points into
// this renderer and must not outlive it. The row is not filled in here: callers that have one set
// it.
RenderContext ReportRenderer::context(int pageNumber) const
{
    RenderContext context;
    context.design = &mDesign;
    context.globals = &mGlobals;
    context.columns = &mColumns;
    context.pageNumber = pageNumber;
    // The total is 0 until the layout is complete. The report header, the details and the report
    // footer are placed before that and see 0; page headers and footers are placed on request and
    // see the total once it is known.
    context.pageCount = mComplete ? designPageCount() : 0;
    context.pagesSoFar = designPageCount();
    // With two pages per sheet, page 3 gives (3 - 1) % 2 + 1 = 1, the left page of the second
    // sheet.
    context.pageOnSheet = pageNumber > 0 ? (pageNumber - 1) % mPerSheet + 1 : 1;
    context.printDate = mPrintDate;
    return context;
}

int ReportRenderer::fontOf(const ReportObject& object) const
{
    // Fonts are taken once per object: a run lays out what the design held
    // when it began.
    const auto known = mFontOf.constFind(&object);
    if (known != mFontOf.constEnd())
        return *known;
    const QFont font = object.Font().toQFont();
    int index = -1;
    // Objects with equal fonts share one entry.
    for (std::size_t i = 0; i < mFonts.size(); ++i)
        if (mFonts[i] == font)
            index = int(i);
    if (index < 0) {
        // Both lists grow together, so that one index serves the font and its metrics. Growing
        // them may move their elements: a reference to metrics must not be held across a call that
        // can add a font.
        mFonts.push_back(font);
        mMetrics.emplace_back(font, twipsDevice());
        index = int(mFonts.size() - 1);
    }
    mFontOf.insert(&object, index);
    return index;
}

// Gives the index of a font at a fraction of its size, at least 1 point, and reuses an entry that
// is already there.
int ReportRenderer::scaledFont(int font, double factor) const
{
    QFont scaled = mFonts[std::size_t(font)];
    scaled.setPointSizeF(std::max(1.0, scaled.pointSizeF() * factor));
    for (std::size_t i = 0; i < mFonts.size(); ++i)
        if (mFonts[i] == scaled)
            return int(i);
    mFonts.push_back(scaled);
    mMetrics.emplace_back(scaled, twipsDevice());
    return int(mFonts.size() - 1);
}

// Finds a smaller font in which a line fits its box, or cuts the line at the smallest one.
// placeText calls it for lines wider than a box of positive width, so the division below is by
// more than zero.
std::pair<int, QString> ReportRenderer::shrunkLine(int font, const QString& text,
                                                   double box) const
{
    // Sizes go down in steps of a twentieth, so that a report holds few
    // sizes of a font, and no further than this: smaller would not read.
    constexpr double kStep = 0.05;
    constexpr double kLeast = 0.7;
    const double width = mMetrics[std::size_t(font)].horizontalAdvance(text);
    // Rounded down to a step, so that the text comes out no wider than wanted: a line of 1000 in a
    // box of 870 gives 0.87 / 0.05 = 17.4, then 17 steps, a factor of 0.85.
    const double factor = std::floor(box / width / kStep) * kStep;
    const int smaller = scaledFont(font, std::max(kLeast, factor));
    const QFontMetricsF& metrics = mMetrics[std::size_t(smaller)];
    // Measured again, because the factor may have been held at kLeast and because a font's widths
    // do not shrink exactly with its size.
    if (metrics.horizontalAdvance(text) <= box)
        return {smaller, text};
    const QString mark = QStringLiteral("\u2026");
    // The mark's own width is set aside first. In a box narrower than the mark nothing of the text
    // is kept and the mark stands alone.
    const QString kept = fitted(text, box - metrics.horizontalAdvance(mark), metrics);
    return {smaller, kept + mark};
}

// Adds one operation for each line of a value that shows something. The box is first limited to
// the column, then the lines to the box's height, and each line is shrunk or cut before it is
// aligned, since alignment needs its final width.
void ReportRenderer::placeText(const ReportObject& object, const QString& value, double x,
                               double y, double right, std::vector<PageOp>& ops) const
{
    if (value.isEmpty())
        return;
    const int font = fontOf(object);
    // A copy: a smaller size added below may move the list of metrics.
    const QFontMetricsF metrics = mMetrics[std::size_t(font)];
    const double lineHeight = metrics.lineSpacing();
    const double boxLeft = x + object.Left();
    // A box that runs past the column's end ends there.
    double box = object.Width();
    if (box > 0 && boxLeft + box > right) {
        box = right - boxLeft;
        if (box <= 0)
            return;
    }
    // A field that grows prints every word: its lines are wrapped to fit,
    // and nothing of them is cut.
    const bool grows = object.canGrow();
    const WrappedText* wrapped = grows ? &wrappedLines(object, value) : nullptr;
    // Aligning has to use the width the lines were wrapped to, which may be less than the object's
    // own.
    if (grows && box > wrapped->width)
        box = wrapped->width;
    const QStringList lines = grows ? QStringList() : value.split(u'\n');
    qsizetype shown = grows ? qsizetype(wrapped->lines.size()) : lines.size();
    // Whole lines that fit the height, but at least one: a height of 500 with lines of 230 shows
    // two. A height of 0 shows them all. shrunkHeight counts by the same rule, and the two must
    // agree.
    if (object.Height() > 0 && !grows)
        shown = std::clamp<qsizetype>(qsizetype(object.Height() / lineHeight), 1, lines.size());
    for (qsizetype i = 0; i < shown; ++i) {
        QString text = grows ? wrapped->lines[std::size_t(i)].text : lines.at(i);
        // Splitting at the line feed leaves the carriage return of a CR LF pair at the end.
        if (text.endsWith(u'\r'))
            text.chop(1);
        // A blank line adds no operation but keeps its place, as the position below is reckoned
        // from `i`.
        if (text.isEmpty())
            continue;
        double width = grows ? wrapped->lines[std::size_t(i)].width : metrics.horizontalAdvance(text);
        int lineFont = font;
        const bool tooWide = !grows && box > 0 && width > box;
        // Shrinking goes before keeping whole when an object has both. A line that is only kept
        // whole passes through here unchanged, wider than its box.
        if (tooWide && object.shrinksToFit()) {
            std::tie(lineFont, text) = shrunkLine(font, text, box);
            width = mMetrics[std::size_t(lineFont)].horizontalAdvance(text);
        } else if (tooWide && !object.keepsWhole()) {
            text = fitted(text, box, metrics);
            width = metrics.horizontalAdvance(text);
        }
        // For a line wider than its box the difference is negative: a right-aligned text of 750 in
        // a box of 600 starts 150 to the left of the box, and a centred one runs over by 75 on
        // both sides.
        double left = boxLeft;
        if (box > 0 && object.HorAlignment() == 3)
            left += box - width;
        else if (box > 0 && object.HorAlignment() == 2)
            left += (box - width) / 2;
        // A text without a box is cut at the column's end. On a page of one column that end is
        // infinite and nothing is cut.
        if (!grows && box <= 0 && left + width > right) {
            text = fitted(text, right - left, metrics);
            width = metrics.horizontalAdvance(text);
        }
        if (text.isEmpty())
            continue;
        PageOp op;
        op.kind = PageOp::Text;
        op.alignment = quint8(object.HorAlignment());
        op.font = qint16(lineFont);
        // A line drawn smaller stands on the same baseline.
        const QFontMetricsF& drawn = mMetrics[std::size_t(lineFont)];
        op.rect = QRectF(left, y + object.Top() + i * lineHeight + metrics.ascent() - drawn.ascent(),
                         width, drawn.lineSpacing());
        op.text = text;
        op.color = object.TextColor();
        ops.push_back(std::move(op));
    }
}

// Wraps a growing field's value and remembers the last result per object, because a row is
// measured by shrunkHeight and then placed by placeText with the same value. It depends on
// mColumnSpan, which placeRow sets before either. The reference is good until the next call, which
// may wrap the same object anew.
const ReportRenderer::WrappedText& ReportRenderer::wrappedLines(const ReportObject& object,
                                                                const QString& value) const
{
    // Its box, no wider than what is left of the column right of it (on a
    // page of one column, the printable width).
    double width = mColumnSpan - object.Left();
    if (object.Width() > 0)
        width = std::min(width, double(object.Width()));
    WrappedText& known = mWrapped[&object];
    if (known.width != width || known.value != value) {
        known.value = value;
        known.width = width;
        known.lines = wrapLines(value, width, mMetrics[std::size_t(fontOf(object))]);
    }
    return known;
}

// Makes room for texts kept whole by shortening or dropping the other texts they would run into.
// `whole` holds half-open ranges of indices into `ops`; operations before `first` belong to what
// was placed earlier and are left alone.
void ReportRenderer::keepClear(std::vector<PageOp>& ops, std::size_t first,
                               const std::vector<std::pair<std::size_t, std::size_t>>& whole) const
{
    auto kept = [&](std::size_t i) {
        return std::any_of(whole.begin(), whole.end(),
                           [i](const auto& range) { return i >= range.first && i < range.second; });
    };
    std::vector<bool> dropped(ops.size(), false);
    for (const auto& [begin, end] : whole)
        for (std::size_t k = begin; k < end; ++k) {
            const QRectF keep = ops[k].rect;
            for (std::size_t i = first; i < ops.size(); ++i) {
                PageOp& other = ops[i];
                if (other.kind != PageOp::Text || dropped[i] || kept(i))
                    continue;
                // Texts on other lines are not in the way; edges that just touch do not count as
                // overlapping.
                if (other.rect.bottom() <= keep.top() || other.rect.top() >= keep.bottom())
                    continue;
                const QFontMetricsF& metrics = mMetrics[std::size_t(other.font)];
                // With the kept text at 5000 and a space of 60, the other text has to end by 4940:
                // one running from 4000 to 5200 is cut to what fits in 940.
                const double end = keep.left() - metrics.horizontalAdvance(u' ');
                if (other.rect.right() <= end || other.rect.left() >= keep.right())
                    continue;
                // What begins beside the kept text is cut to end short of
                // it; what begins inside it is not drawn.
                other.text = other.rect.left() < end
                    ? fitted(other.text, end - other.rect.left(), metrics)
                    : QString();
                other.rect.setWidth(metrics.horizontalAdvance(other.text));
                dropped[i] = other.text.isEmpty();
            }
        }
    // Closes the gaps in place and keeps the order, so that what is drawn on top stays on top.
    std::size_t at = first;
    for (std::size_t i = first; i < ops.size(); ++i)
        if (!dropped[i])
            ops[at++] = std::move(ops[i]);
    ops.resize(at);
}

// Adds the operations of one section, with its corner at (x, sectionY). `shifts`, as filled by
// shrunkHeight, says how far each object moves up, and `right` is where the column ends. placeRow
// alone asks for duplicates to be tracked.
void ReportRenderer::placeSection(const Section& section, double x, double sectionY,
                                  const RenderContext& context, std::vector<PageOp>& ops,
                                  bool trackDuplicates, const std::vector<double>* shifts,
                                  double right) const
{
    if (section.Suppress())
        return;
    const std::size_t first = ops.size();
    std::vector<std::pair<std::size_t, std::size_t>> whole;
    std::size_t index = 0;
    for (const auto& object : section.ReportObjects()) {
        // Counted before any object is skipped, because `shifts` has an entry for hidden objects
        // too.
        const std::size_t at = index++;
        if (object->Suppress() || !onThisPage(*object, context))
            continue;
        const double y = shifts && at < shifts->size() ? sectionY - (*shifts)[at] : sectionY;
        switch (object->Kind()) {
        case FieldObject:
        case TextObject: {
            const QString value = object->valueIn(context);
            // The value is noted whether or not it is drawn, so a run of equal values shows just
            // its first. startPage forgets the values, and a new page shows them again.
            if (trackDuplicates && object->suppressesDuplicates()) {
                auto last = mLastValue.find(object.get());
                const bool repeated = last != mLastValue.end() && *last == value;
                mLastValue.insert(object.get(), value);
                if (repeated)
                    break;
            }
            const std::size_t placed = ops.size();
            // A text kept whole is not held to the column's end either; its operations are noted
            // for keepClear.
            placeText(*object, value, x, y, object->keepsWhole() ? kNoEnd : right, ops);
            if (object->keepsWhole() && ops.size() > placed)
                whole.emplace_back(placed, ops.size());
            break;
        }
        case LineObject:
        case BoxObject: {
            // A line or box that starts past the column's end is left out, and one that crosses it
            // stops there.
            const double left = x + object->Left();
            if (left >= right)
                break;
            PageOp op;
            op.kind = object->Kind() == LineObject ? PageOp::Line : PageOp::Box;
            op.rect = QRectF(QPointF(left, y + object->Top()),
                             QPointF(std::min(x + object->Right(), right), y + object->Bottom()));
            op.color = object->TextColor();
            op.thickness = object->LineThickness();
            ops.push_back(std::move(op));
            break;
        }
        case SubreportObject:
            // A subreport draws its own sections in its box, linked to the
            // row it stands in: it sees that row.
            if (ReportDesign* sub = object->subreport()) {
                // A copy with the subreport's design and globals; the row, the columns and the
                // page numbers stay those of the report around it. `subGlobals` has to live
                // through the calls below, as the context holds its address.
                RenderContext inner = context;
                inner.design = sub;
                const QVariantMap subGlobals = sub->globals();
                inner.globals = &subGlobals;
                double top = y + object->Top();
                for (const auto& subSection : sub->Sections()) {
                    // The first section that would overrun the box ends the subreport, even if a
                    // lower one would fit. A suppressed section draws nothing here but still takes
                    // its height.
                    if (top + subSection->Height() > y + object->Bottom())
                        break;
                    placeSection(*subSection, x + object->Left(), top, inner, ops, false,
                                 nullptr, right);
                    top += subSection->Height();
                }
            }
            break;
        default:
            break;
        }
    }
    // Waits until the whole section is placed, so that texts added after the one kept whole make
    // room as well.
    if (!whole.empty())
        keepClear(ops, first, whole);
}

// Works out how a closing-up section looks for one row: fills `shifts` with one entry per object,
// in the section's order, and returns the height left. Say rows of 240 stand at 0 and 240 in a
// height of 480, the first empty and the second using 230: the second moves up 240 and the section
// takes 230.
double ReportRenderer::shrunkHeight(const Section& section, const RenderContext& context,
                                    std::vector<double>& shifts) const
{
    // Rows of objects by their Top: each takes its designed height, less
    // what its objects leave empty. A section has few rows: they are found
    // by looking along them.
    std::vector<ObjectRow>& rows = mObjectRows;
    rows.clear();
    mRowOfObject.clear();
    for (const auto& object : section.ReportObjects()) {
        std::size_t at = 0;
        // Objects share a row when their Top is exactly the same.
        while (at < rows.size() && rows[at].top != object->Top())
            ++at;
        if (at == rows.size())
            rows.push_back({object->Top(), 0, 0, 0});
        mRowOfObject.push_back(at);
        ObjectRow& row = rows[at];
        // Taken before hidden objects are skipped, so that an object that is not shown still gives
        // its designed height back.
        row.designed = std::max<double>(row.designed, object->Height());
        if (object->Suppress() || !onThisPage(*object, context))
            continue;
        double used = object->Height();
        if (object->Kind() == FieldObject || object->Kind() == TextObject) {
            const QString value = object->valueIn(context);
            const double line = mMetrics[std::size_t(fontOf(*object))].lineSpacing();
            const qsizetype lines = value.isEmpty() ? 0
                : object->canGrow()  ? qsizetype(wrappedLines(*object, value).lines.size())
                                     : value.count(u'\n') + 1;
            // The limit placeText draws by, so that the height measured is the height used. A
            // growing field has none.
            const qsizetype fits = object->Height() > 0 && !object->canGrow()
                ? std::max<qsizetype>(1, qsizetype(object->Height() / line))
                : lines;
            used = std::min(lines, fits) * line;
        }
        row.used = std::max(row.used, used);
    }
    // Each row moves up by what the rows above it leave empty.
    std::vector<std::size_t>& order = mRowOrder;
    order.resize(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Objects may stand in the section in another order than down the page, and a row's shift is
    // the sum of what the rows above it save.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return rows[a].top < rows[b].top; });
    double shift = 0;
    for (const std::size_t i : order) {
        rows[i].shift = shift;
        // A row that grew has used more than designed: 240 designed and 690 used adds -450, which
        // moves the rows below it down.
        shift += rows[i].designed - rows[i].used;
    }
    shifts.resize(mRowOfObject.size());
    for (std::size_t i = 0; i < mRowOfObject.size(); ++i)
        shifts[i] = rows[mRowOfObject[i]].shift;
    return section.Height() - shift;
}

double ReportRenderer::sectionsHeight(int kind) const
{
    return sectionHeights(mDesign, kind);
}

// Opens the next design page and sets the bounds of its body. Room is left for the page header and
// footer, which designPageOps fills in later. It resets the column and mY, so callers must save
// what they still need of them.
void ReportRenderer::startPage()
{
    mPages.startPage();
    mLastValue.clear();
    double y = mDesign.TopMargin() + sectionsHeight(PageHeader);
    // The report header stands on the first page alone, under the page header, and pushes the top
    // of that page's columns down.
    if (mPages.size() == 1) {
        const RenderContext first = context(1);
        for (const auto& section : mDesign.Sections())
            if (section->Kind() == ReportHeader && !section->Suppress()) {
                placeSection(*section, mDesign.LeftMargin(), y, first, mPages.openPage(), false);
                y += section->Height();
            }
    }
    mColumnTop = y;
    mY = y;
    mColumn = 0;
    // On a page 15840 high with a bottom margin of 720 and footers of 360, rows may reach down to
    // 14760. designPageOps starts the page footer at the same height.
    mBodyBottom = mPage.height() - mDesign.BottomMargin() - sectionsHeight(PageFooter);
}

// Places one row: starts a new page for a new group, moves to the next column or page if the row
// does not fit, draws its details sections one below the other, and leaves what still overruns to
// carryOver.
void ReportRenderer::placeRow()
{
    // The first details section decides the columns for them all.
    int columns = 1;
    for (const auto& section : mDesign.Sections())
        if (section->Kind() == Details) {
            columns = section->columns();
            break;
        }
    // A printable width of 10800 in three columns gives shares of 3600, of which 3420 are used and
    // 180 are the gap.
    const double printable = mPage.width() - mDesign.LeftMargin() - mDesign.RightMargin();
    // Side by side, every column ends a gap short of its share of the page,
    // so that nothing of it reaches the next column.
    mColumnSpan = columns > 1 ? printable / columns - kColumnGap : printable;
    // What the row's sections take: their heights, or what closing-up
    // sections show for this row.
    const std::size_t count = std::size_t(mDesign.Sections().Count());
    // Members, not locals, so that their memory is used again from row to row.
    std::vector<std::vector<double>>& shifts = mShifts;
    std::vector<double>& heights = mHeights;
    shifts.resize(count);
    heights.assign(count, 0.0);
    auto measure = [&](const RenderContext& here) {
        double height = 0;
        std::size_t index = 0;
        for (const auto& section : mDesign.Sections()) {
            const std::size_t i = index++;
            shifts[i].clear();
            heights[i] = 0;
            if (section->Kind() != Details || section->Suppress())
                continue;
            heights[i] = section->canShrink() ? shrunkHeight(*section, here, shifts[i])
                                              : section->Height();
            height += heights[i];
        }
        return height;
    };
    // A new group of a breaking design starts a page of its own.
    if (mBreakColumn >= 0 && mBreakColumn < mRow.size()) {
        const QString key =
            mRow.at(mBreakColumn).left(mDesign.pageBreakGroup().characters).toUpper();
        const bool first = mBreakKey.isNull();
        // A group that begins on a page with no rows yet stays there; otherwise an empty page
        // would come before it.
        if (!first && key != mBreakKey && (mY > mColumnTop || mColumn > 0))
            startPage();
        // A null key means that no row has come yet, so an empty value is stored as an empty text
        // that is not null. Without this the group after an empty one would not break.
        mBreakKey = key.isNull() ? QStringLiteral("") : key;
    }
    RenderContext here = context(designPageCount());
    here.row = &mRow;
    const double height = measure(here);
    // A row at the top of a column stays even if it is too tall, since no other column would hold
    // it either; carryOver then divides it.
    if (mY + height > mBodyBottom && mY > mColumnTop) {
        if (++mColumn >= columns)
            startPage();
        else
            mY = mColumnTop;
        // The page may have changed, and with it the page number and the objects that print on
        // this page of the sheet, so the row is measured again.
        here = context(designPageCount());
        here.row = &mRow;
        measure(here);
    }
    // Told before the row is placed, with the page on which it begins.
    if (mDesign.rowObserver())
        mDesign.rowObserver()(here);
    const double x = mDesign.LeftMargin() + mColumn * printable / columns;
    const double right = columns > 1 ? x + mColumnSpan : kNoEnd;
    double y = mY;
    // Marks where this row's operations begin, so that carryOver leaves earlier rows where they
    // are.
    const std::size_t placedFrom = mPages.openPage().size();
    std::size_t index = 0;
    for (const auto& section : mDesign.Sections()) {
        const std::size_t i = index++;
        if (section->Kind() == Details && !section->Suppress()) {
            placeSection(*section, x, y, here, mPages.openPage(), true,
                         section->canShrink() ? &shifts[i] : nullptr, right);
            y += heights[i];
        }
    }
    mY = y;
    if (mY > mBodyBottom)
        carryOver(placedFrom, x, columns, printable);
}

// Divides a row that is taller than its column: operations that end within the body stay, and the
// rest go on to further columns or pages. `from` is the row's first operation and `x` the left
// edge of the column it was placed in.
void ReportRenderer::carryOver(std::size_t from, double x, int columns, double printable)
{
    std::vector<PageOp>& open = mPages.openPage();
    std::vector<PageOp> carried;
    std::size_t kept = from;
    for (std::size_t i = from; i < open.size(); ++i) {
        if (open[i].rect.bottom() > mBodyBottom)
            carried.push_back(std::move(open[i]));
        else
            open[kept++] = std::move(open[i]);
    }
    open.resize(kept);
    // Taken from the top down, so that one shift serves all that follow until the next break. The
    // stable sort keeps the drawing order of operations at the same height.
    std::stable_sort(carried.begin(), carried.end(), [](const PageOp& a, const PageOp& b) {
        return a.rect.top() < b.rect.top();
    });
    // Where the row would end if it were not divided; startPage overwrites mY.
    const double rowEnd = mY;
    QPointF shift(0, 0);
    for (PageOp& op : carried) {
        // With the body ending at 14760 and columns starting at 1000, a line from 14600 to 14830
        // moves by -13600 to the top. The next, from 14830 to 15060, ends at 1460 with the same
        // shift and stays with it. An operation causes one break at most, so one taller than a
        // column does not loop.
        if (op.rect.bottom() + shift.y() > mBodyBottom) {
            if (++mColumn >= columns)
                startPage();
            else
                mY = mColumnTop;
            const double columnX = mDesign.LeftMargin() + mColumn * printable / columns;
            shift = QPointF(columnX - x, mColumnTop - op.rect.top());
            // The page the row goes on to names it too.
            if (mDesign.rowObserver()) {
                RenderContext here = context(designPageCount());
                here.row = &mRow;
                mDesign.rowObserver()(here);
            }
        }
        op.rect.translate(shift);
        mPages.openPage().push_back(std::move(op));
    }
    // The row's end moves with its last part: 15100 with a shift of -13600 gives 1500. If nothing
    // was carried, mY stays below the body.
    mY = rowEnd + shift.y();
}

void ReportRenderer::finishReport()
{
    const double height = sectionsHeight(ReportFooter);
    if (height > 0) {
        // Any footer height then overruns the body, and the test below starts a new page.
        if (mColumn > 0)
            mY = mBodyBottom;  // below every column: on a page of its own
        // A footer too tall for an empty page stays on it, as a new page would give no more room.
        if (mY + height > mBodyBottom && (mY > mColumnTop || mColumn > 0))
            startPage();
        const RenderContext here = context(designPageCount());
        for (const auto& section : mDesign.Sections())
            if (section->Kind() == ReportFooter && !section->Suppress()) {
                placeSection(*section, mDesign.LeftMargin(), mY, here, mPages.openPage(), false);
                mY += section->Height();
            }
    }
    // Set after the footer is placed. From here layoutRows no longer touches mData, which can go
    // and release its hold on the database.
    mComplete = true;
    mData.reset();
}

// Takes up to `rows` steps and says whether more are left. Finishing is a step of its own: a
// report of 10 rows is complete after 11. mRowsDone keeps the source from being read again past
// its end.
bool ReportRenderer::layoutRows(int rows)
{
    for (int i = 0; i < rows && !mComplete; ++i) {
        if (!mRowsDone && mData->next(mRow)) {
            placeRow();
        } else {
            mRowsDone = true;
            finishReport();
        }
    }
    return !mComplete;
}

void ReportRenderer::layoutPages(int pages)
{
    // Goes by 32 steps at a time, so more pages than asked for may be ready afterwards.
    while (!mComplete && readyPages() < pages)
        layoutRows(32);
}

void ReportRenderer::layoutAll()
{
    while (layoutRows(1024)) {
    }
}

// Gives the operations of one printed sheet, counted from 0. With two pages per sheet, sheet 1
// holds design pages 2 and 3, the second moved right by a page's width. A place past the last page
// stays empty.
std::vector<PageOp> ReportRenderer::pageOps(int index) const
{
    if (mPerSheet == 1)
        return designPageOps(index);
    // The sheet's pages side by side from the left.
    std::vector<PageOp> ops;
    for (int place = 0; place < mPerSheet; ++place) {
        std::vector<PageOp> page = designPageOps(index * mPerSheet + place);
        for (PageOp& op : page) {
            op.rect.translate(place * mPage.width(), 0);
            ops.push_back(std::move(op));
        }
    }
    return ops;
}

// Puts a design page together from its header, its stored body and its footer, for an index
// counted from 0; an index out of range gives an empty list. Header and footer are computed at
// each call.
std::vector<PageOp> ReportRenderer::designPageOps(int index) const
{
    std::vector<PageOp> ops;
    if (index < 0 || index >= designPageCount())
        return ops;
    const RenderContext here = context(index + 1);
    double y = mDesign.TopMargin();
    for (const auto& section : mDesign.Sections())
        if (section->Kind() == PageHeader && !section->Suppress()) {
            placeSection(*section, mDesign.LeftMargin(), y, here, ops, false);
            y += section->Height();
        }
    mPages.appendPage(index, ops);
    y = mPage.height() - mDesign.BottomMargin() - sectionsHeight(PageFooter);
    for (const auto& section : mDesign.Sections())
        if (section->Kind() == PageFooter && !section->Suppress()) {
            placeSection(*section, mDesign.LeftMargin(), y, here, ops, false);
            y += section->Height();
        }
    return ops;
}

// Draws a sheet on screen or image; `scale` is the number of device dots to a twip.
void ReportRenderer::paintPage(QPainter& painter, int index, double scale) const
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    std::vector<QFont> scaled;
    std::vector<double> ascents;
    // Fetched before the loop over mFonts: placing the page header and footer may add fonts, and
    // an operation's index has to exist in `scaled`.
    const std::vector<PageOp> ops = pageOps(index);
    for (const QFont& font : mFonts) {
        QFont at = font;
        // Points to twips (20), to dots (scale), and back to points at the device's resolution. At
        // 96 dots per inch and a scale of 96 / 1440, 10 points come out as 10 again.
        at.setPointSizeF(std::max(0.5, font.pointSizeF() * scale * 20 * 72 / dpi));
        scaled.push_back(at);
        ascents.push_back(QFontMetricsF(at, painter.device()).ascent());
    }
    painter.save();
    for (const PageOp& op : ops) {
        switch (op.kind) {
        case PageOp::Text:
            painter.setFont(scaled[std::size_t(op.font)]);
            painter.setPen(op.color);
            // drawText wants the baseline, while an operation's rectangle starts at the top of the
            // line, so the scaled font's ascent is added.
            painter.drawText(QPointF(op.rect.left() * scale,
                                     op.rect.top() * scale + ascents[std::size_t(op.font)]),
                             op.text);
            break;
        case PageOp::Line:
            painter.setPen(QPen(op.color, std::max(1.0, op.thickness * scale)));
            painter.drawLine(op.rect.topLeft() * scale, op.rect.bottomRight() * scale);
            break;
        case PageOp::Box:
            painter.setPen(QPen(op.color, std::max(1.0, op.thickness * scale)));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(op.rect.topLeft() * scale, op.rect.size() * scale));
            break;
        }
    }
    painter.restore();
}

void ReportRenderer::print(PrinterDevice& device, int from, int to, int copies)
{
    // The whole report is laid out first, since the page range and the totals in page headers and
    // footers depend on the last page.
    layoutAll();
    const int last = pageCount();
    // Pages count from 1, and 0 or less leaves that end open. Of 10 pages, 12 to 3 becomes 10 to
    // 10: the start is held to the last page and the end to no less than the start.
    const int first = from > 0 ? std::min(from, last) : 1;
    const int end = to > 0 ? std::clamp(to, first, last) : last;
    PageSetup setup;
    setup.pageSize = mPageSize;
    setup.orientation = mOrientation;
    for (const PrinterPaper& paper : device.papers())
        if (paper.pageSize().isEquivalentTo(mPageSize)) {
            // Set if the device lists a paper equivalent to the design's; otherwise the page size
            // alone describes it.
            setup.paperNumber = paper.number;
            break;
        }
    setup.bin = mDesign.PaperSource();
    const double twipsPerDot = 1440.0 / device.resolution();
    // Turned from dots to twips, at 600 dots per inch 2.4 to a dot, and subtracted from positions,
    // which are reckoned from the sheet's corner.
    const QPointF offset = QPointF(device.physicalOffset(setup)) * twipsPerDot;
    auto job = device.startJob(mDesign.documentName());
    // The whole range is printed before it is repeated, so the copies come out collated.
    for (int copy = 0; copy < std::max(1, copies); ++copy)
        for (int page = first; page <= end; ++page) {
            job->beginPage(setup);
            for (const PageOp& op : pageOps(page - 1)) {
                // The pen in whole dots, at least one: 15 twips at 600 dots per inch are 6.25, so
                // 6.
                const int pen = std::max(1, int(std::lround(op.thickness / twipsPerDot)));
                switch (op.kind) {
                case PageOp::Text:
                    // The job is given the line's top left corner and the font at its layout size,
                    // unlike the painter in paintPage.
                    job->drawText(op.rect.topLeft() - offset, op.text,
                                  mFonts[std::size_t(op.font)], op.color);
                    break;
                case PageOp::Line:
                    job->drawLine(op.rect.topLeft() - offset, op.rect.bottomRight() - offset,
                                  op.color, pen, Qt::SolidLine);
                    break;
                case PageOp::Box:
                    job->drawBox(op.rect.translated(-offset), op.color, false, pen,
                                 Qt::SolidLine);
                    break;
                }
            }
        }
    job->finish();
}

} // namespace pendrel::report
