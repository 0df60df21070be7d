#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace pendrel::report {

// One thing drawn on a page, in twips from the paper's corner.
struct PageOp
{
    enum Kind : quint8 { Text, Line, Box };
    Kind kind = Text;
    quint8 alignment = 0;  // a text's: 0 and 1 left, 2 centred, 3 right
    qint16 font = 0;       // index into the renderer's fonts
    QRectF rect;           // a text's box; a line's ends (top left to bottom right)
    QString text;
    QColor color;
    int thickness = 0;     // a line's or box's pen, twips

    bool operator==(const PageOp&) const = default;
};

// The pages a report has laid out, in order, the last one still open for
// drawing. Finished pages stay in memory until they take up the budget;
// every page finished after that is squeezed into a temporary file and read
// back when it is asked for, so that a report of any length holds little
// more than its budget. Where the file cannot be made or written, pages
// stay in memory: the report is never short of a page.
class PageStore
{
public:
    // What finished pages may take in memory before they go to the file.
    static constexpr qsizetype DefaultBudget = 16 * 1024 * 1024;

    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    void setBudget(qsizetype bytes) { mBudget = bytes; }

    // Pages so far, the open one included.
    int size() const { return int(mPages.size()); }
    // Finishes the open page, if any, and opens an empty one.
    void startPage();
    // The page being drawn; a page must have been started.
    std::vector<PageOp>& openPage() { return mOpen; }
    // Appends the ops of a page (0-based) to `out`. A page that went to the
    // file and cannot be read back raises "Device I/O error".
    void appendPage(int index, std::vector<PageOp>& out) const;
    // Pages that went to the file.
    int pagesOnFile() const { return mOnFile; }

private:
    struct Place
    {
        qint64 offset = -1;  // where its record begins in the file; -1 in memory
        quint32 stored = 0;  // the record's squeezed size
        quint32 raw = 0;     // its size unsqueezed
        std::vector<PageOp> ops;  // the page itself while in memory
    };
    class Codec;

    void finishOpenPage();
    bool writeOut(Place& place, const std::vector<PageOp>& ops);

    std::vector<Place> mPages;
    std::vector<PageOp> mOpen;
    qsizetype mBudget = DefaultBudget;
    qsizetype mInMemory = 0;
    int mOnFile = 0;
    bool mFileFailed = false;
    qint64 mEnd = 0;
    std::unique_ptr<QTemporaryFile> mFile;
    std::unique_ptr<Codec> mCodec;
};

} // namespace pendrel::report
