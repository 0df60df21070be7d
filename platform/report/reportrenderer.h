#pragma once

#include "platform/report/linewrap.h"
#include "platform/report/pagestore.h"
#include "platform/report/rendercontext.h"
#include "platform/report/reportdesign.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace pendrel {
class PrinterDevice;
}

namespace pendrel::report {

// Lays a design out in pages on its own paper settings and paints them. The
// rows are read one by one, and only as far as the pages asked for need
// them: page n is ready once the rows of pages 1 to n are laid out. Page
// headers and footers are drawn when a page is painted, so that they can
// show the page count once it is known.
// Laid-out pages beyond a memory budget wait in a temporary file (see
// PageStore), so that a report of any length is shown and printed in
// bounded memory.
//
// A design that prints several pages per sheet (pagesPerSheet above 1) is
// laid out in its own pages, each as wide as its share of the sheet, and
// printed and shown by sheets, its pages side by side from the left. The
// page numbers, counts and names its bindings see are its own pages'; what
// the members below call a page (pageCount, pageOps, the print range) is a
// printed sheet. With one page per sheet the two are the same.
class ReportRenderer
{
public:
    // Opens the design's data (its first table's file, read-only); a file
    // that cannot be opened raises its database error.
    explicit ReportRenderer(ReportDesign& design);
    ~ReportRenderer();

    // The paper (the current printer's where the design says 0) and the
    // printed page (the sheet) in twips in its orientation.
    QPageSize pageSize() const { return mPageSize; }
    QPageLayout::Orientation orientation() const { return mOrientation; }
    QSizeF pageTwips() const { return mSheet; }
    // The design's own pages on each sheet and the size of one, twips.
    int pagesPerSheet() const { return mPerSheet; }
    QSizeF designPageTwips() const { return mPage; }

    // Lays out up to that many more rows; false once the report is complete.
    bool layoutRows(int rows);
    // Lays out until that many pages are complete (or the report is).
    void layoutPages(int pages);
    void layoutAll();
    bool complete() const { return mComplete; }

    // The pages laid out so far, the last possibly still filling; at least 1.
    int pageCount() const { return sheetsOf(int(mPages.size())); }
    // Pages that will not change any more.
    int readyPages() const
    {
        return mComplete ? pageCount() : (int(mPages.size()) - 1) / mPerSheet;
    }
    // The design's own pages laid out so far.
    int designPageCount() const { return int(mPages.size()); }

    // Everything drawn on a page (0-based), its page sections included.
    std::vector<PageOp> pageOps(int index) const;
    // Paints a page (0-based) with `scale` device pixels per twip, its
    // paper corner at the painter's origin.
    void paintPage(QPainter& painter, int index, double scale) const;
    // Prints pages `from` to `to` (1-based; 0 and 0 for all) on a device,
    // `copies` times. Lays the report out completely first. The device's
    // failure at the end raises its error.
    void print(PrinterDevice& device, int from = 0, int to = 0, int copies = 1);

    const std::vector<QFont>& fonts() const { return mFonts; }
    // What laid-out pages may take in memory before the rest go to a
    // temporary file; PageStore::DefaultBudget unless set.
    void setPageMemoryBudget(qsizetype bytes) { mPages.setBudget(bytes); }
    // Pages that went to the temporary file.
    int pagesOnFile() const { return mPages.pagesOnFile(); }

private:
    // The sheet and the design's page from the design's paper settings.
    void setUpSheet();
    int sheetsOf(int pages) const { return (pages + mPerSheet - 1) / mPerSheet; }
    // Everything drawn on one of the design's pages (0-based), at its corner.
    std::vector<PageOp> designPageOps(int index) const;
    void startPage();
    void placeRow();
    // A row taller than the room below its start (notes of many lines)
    // goes on in the next column or on the next page: what it drew past the
    // body's bottom (its ops from `from` on) moves there, line by line, so
    // that nothing prints off the page. `x` is the row's column's left.
    void carryOver(std::size_t from, double x, int columns, double printable);
    void finishReport();
    RenderContext context(int pageNumber) const;
    int fontOf(const ReportObject& object) const;
    // The index of a font `factor` times the size of font `font`.
    int scaledFont(int font, double factor) const;
    // A line of a text that shrinks to fit, too wide for its `box`: drawn
    // smaller, or cut with a mark at its end. Gives the font and the text.
    std::pair<int, QString> shrunkLine(int font, const QString& text, double box) const;
    // Places a section's objects with its corner at (x, y); nothing of it
    // reaches past `right` (a column's end).
    // `shifts`, where given, moves each object up by its entry (objects
    // in the section's order).
    void placeSection(const Section& section, double x, double y, const RenderContext& context,
                      std::vector<PageOp>& ops, bool trackDuplicates,
                      const std::vector<double>* shifts = nullptr,
                      double right = std::numeric_limits<double>::infinity()) const;
    // The height a closing-up section takes for the row, and how far each
    // of its objects (in the section's order) moves up (down when negative).
    double shrunkHeight(const Section& section, const RenderContext& context,
                        std::vector<double>& shifts) const;
    void placeText(const ReportObject& object, const QString& value, double x, double y,
                   double right, std::vector<PageOp>& ops) const;
    // The lines a field that grows (notes) prints its value in, wrapped to
    // its box within the row's column, and the width wrapped to. Kept for
    // the object until its value changes: a row is measured before it is
    // placed.
    struct WrappedText
    {
        QString value;
        double width = 0;
        std::vector<WrappedLine> lines;
    };
    const WrappedText& wrappedLines(const ReportObject& object, const QString& value) const;
    // Cuts the section's texts from `first` on that would run into one of
    // the texts kept whole (their ops' ranges).
    void keepClear(std::vector<PageOp>& ops, std::size_t first,
                   const std::vector<std::pair<std::size_t, std::size_t>>& whole) const;
    double sectionsHeight(int kind) const;

    ReportDesign& mDesign;
    QVariantMap mGlobals;
    QPageSize mPageSize;
    QPageLayout::Orientation mOrientation = QPageLayout::Portrait;
    QSizeF mPage;   // one of the design's pages
    QSizeF mSheet;  // the printed sheet
    int mPerSheet = 1;
    QDate mPrintDate;

    struct Data;
    std::unique_ptr<Data> mData;
    QHash<QString, int> mColumns;
    QStringList mRow;

    mutable std::vector<QFont> mFonts;
    mutable std::vector<QFontMetricsF> mMetrics;
    mutable QHash<const ReportObject*, int> mFontOf;
    mutable QHash<const ReportObject*, QString> mLastValue;
    // What placing a row works with, kept from row to row: a report places
    // a great many rows, and allocating these for each one costs more than
    // the rest of the row.
    struct ObjectRow
    {
        int top = 0;
        double designed = 0;
        double used = 0;
        double shift = 0;
    };
    mutable std::vector<ObjectRow> mObjectRows;
    mutable std::vector<std::size_t> mRowOfObject;
    mutable std::vector<std::size_t> mRowOrder;
    mutable QHash<const ReportObject*, WrappedText> mWrapped;
    std::vector<std::vector<double>> mShifts;
    std::vector<double> mHeights;

    PageStore mPages;
    bool mComplete = false;
    bool mRowsDone = false;
    int mColumn = 0;
    double mY = 0;          // where the next row goes
    double mColumnTop = 0;  // where a column begins on this page
    double mBodyBottom = 0; // where the page footer begins
    double mColumnSpan = 0; // how wide a row's column is, from its left
    int mBreakColumn = -1;  // the row value whose change starts a page, -1 none
    QString mBreakKey;      // its group key in the row before
};

// The paper of a Windows paper number; 0 and unknown numbers give the
// current printer's own default paper (Letter when there is none), not the
// paper an earlier label or envelope job set on it.
QPageSize paperOfCode(int code);

// The paper a design prints on: its own size where it has one, else that of
// its paper number.
QPageSize paperOfDesign(const ReportDesign& design);

// How wide a line of text prints in an object's font, twips: a text wider
// than the object's box is cut at the box's end.
double textWidth(const ReportObject& object, const QString& text);

} // namespace pendrel::report
