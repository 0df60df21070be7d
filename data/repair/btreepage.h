#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace pendrel::repair {

// The pages of an SQLite database file, read one at a time straight from the
// file, so that a damaged page costs only itself: nothing here goes through
// the engine's own tree. A page that cannot be read (past the end of the
// file, or an error of the disk) comes back empty.
class PageFile
{
public:
    // Raises 3343 when the file does not start with a database header that
    // gives a page size, 3051 when it cannot be opened.
    explicit PageFile(const QString& path);

    int pageSize() const { return mPageSize; }
    // The bytes of a page that hold data (the page less the space its
    // format reserves at the end of each page).
    int usableSize() const { return mUsableSize; }
    uint32_t pageCount() const { return mPageCount; }
    uint32_t freelistTrunk() const { return mFreelistTrunk; }
    // Texts are stored in UTF-8 (1), UTF-16 little-endian (2) or big-endian (3).
    int textEncoding() const { return mTextEncoding; }

    QByteArray page(uint32_t number) const;

private:
    mutable QFile mFile;
    int mPageSize = 0;
    int mUsableSize = 0;
    uint32_t mPageCount = 0;
    uint32_t mFreelistTrunk = 0;
    int mTextEncoding = 1;
};

// The kinds of b-tree page, as the format numbers them.
enum class PageKind : uint8_t {
    IndexInterior = 2,
    TableInterior = 5,
    IndexLeaf = 10,
    TableLeaf = 13,
};

// One b-tree page whose header and cell pointers hold together: where each
// cell starts, and for an interior page its right-most child. Nothing is
// said yet of the cells themselves.
struct BtreePage
{
    PageKind kind = PageKind::TableLeaf;
    uint32_t rightChild = 0;
    QList<int> cells;   // offsets of the cells within the page

    bool isTable() const { return kind == PageKind::TableLeaf || kind == PageKind::TableInterior; }
    bool isLeaf() const { return kind == PageKind::TableLeaf || kind == PageKind::IndexLeaf; }
};

// The page read as a b-tree page, or nothing when its header or cell
// pointers do not hold together (a damaged page, an overflow or free page).
std::optional<BtreePage> parseBtreePage(const QByteArray& page, uint32_t number, int usableSize);

// Reads the page into `bytes` and parses it as parseBtreePage does; nothing
// for a page that cannot be read either.
std::optional<BtreePage> readBtreePage(const PageFile& pages, uint32_t number, QByteArray& bytes);

// Reads a variable-length integer at `at`; false when it runs past `end`.
bool readVarint(const uchar*& at, const uchar* end, uint64_t& value);

// One cell of a table interior page: the child left of the key.
struct InteriorTableCell
{
    uint32_t child = 0;
    int64_t key = 0;
};
std::optional<InteriorTableCell> interiorTableCell(const QByteArray& page, int offset);

// The child page of an index interior cell.
uint32_t interiorIndexChild(const QByteArray& page, int offset);

// One value of a stored record, as SQLite keeps it.
struct RecordValue
{
    enum class Type { Null, Integer, Real, Text, Blob } type = Type::Null;
    int64_t integer = 0;
    double real = 0;
    // Text (in the file's encoding) or blob. As readCell gives it, it lies
    // in the page or payload it was read from (see CellPayload): owned()
    // makes a value that outlives them.
    QByteArray bytes;

    RecordValue owned() const
    {
        RecordValue copy = *this;
        copy.bytes = QByteArray(bytes.constData(), bytes.size());
        return copy;
    }
};

// The payload of a cell: a row of a table leaf with its row id, or an index
// entry (whose last value is the row id of the row it stands for).
struct CellPayload
{
    int64_t rowid = 0;          // table leaf cells only
    QList<RecordValue> values;  // valid while this and the page it was read from live
    QByteArray payload;         // a payload that spans overflow pages, put together
};

// Reads the cell at `offset` of a leaf page (table or index) or of an index
// interior page, following its overflow pages through `pages`. Nothing when
// the cell, its overflow chain or its record does not hold together.
// `visitOverflow` is called for each overflow page read.
std::optional<CellPayload> readCell(const PageFile& pages, const QByteArray& page,
                                    PageKind kind, int offset,
                                    const std::function<void(uint32_t)>& visitOverflow = {});

} // namespace pendrel::repair
