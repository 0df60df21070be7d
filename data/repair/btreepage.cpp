/*
 * Reads an SQLite file page by page and decodes its b-tree pages, cells and records without the
 * engine. PageFile checks the file header and hands out raw pages; parseBtreePage checks a page's
 * header and cell pointers; readCell then takes one of those offsets, gathers the payload, through
 * overflow pages if need be, and splits it into values. Damage in a page or cell comes back as an
 * empty result, so a caller can go on with the next one; only opening the file raises errors.
 */
#include "data/repair/btreepage.h"

#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::repair {

namespace {

// The terminating zero counts: sizeof gives 16, and the file's first 16 bytes must match, zero
// included.
constexpr char kMagic[] = "SQLite format 3";
constexpr int kFileHeaderSize = 100;

uint32_t read32(const uchar* at)
{
    return qFromBigEndian<quint32>(at);
}

uint16_t read16(const uchar* at)
{
    return qFromBigEndian<quint16>(at);
}

const uchar* bytesOf(const QByteArray& page)
{
    return reinterpret_cast<const uchar*>(page.constData());
}

// The size in the record's body of a value of that serial type; -1 for the
// types the format keeps for itself.
int64_t serialSize(uint64_t type)
{
    // Types 0, 8 and 9 take no body bytes: Null and the constants 0 and 1 are told by the type
    // alone.
    static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 12)
        return kSizes[type];
    // Even types are blobs, odd ones texts: 17 is a text of (17 - 12) / 2 = 2 bytes, 18 a blob of
    // 3.
    return int64_t((type - 12) / 2);
}

// Decodes a record (header of serial types, then the body), which must fill
// the payload exactly. Texts and blobs are left where they lie.
std::optional<QList<RecordValue>> decodeRecord(const char* data, qsizetype size)
{
    const auto* begin = reinterpret_cast<const uchar*>(data);
    const uchar* end = begin + size;
    const uchar* at = begin;
    uint64_t headerSize = 0;
    // The header size counts its own varint, so it can be no smaller than the bytes just read.
    if (!readVarint(at, end, headerSize) || headerSize < uint64_t(at - begin)
        || headerSize > uint64_t(size))
        return std::nullopt;
    const uchar* headerEnd = begin + headerSize;
    QVarLengthArray<uint64_t, 64> types;
    int64_t bodySize = 0;
    while (at < headerEnd) {
        uint64_t type = 0;
        if (!readVarint(at, headerEnd, type))
            return std::nullopt;
        const int64_t valueSize = serialSize(type);
        // Bounding each value by the record's size also keeps the sum in bodySize from
        // overflowing.
        if (valueSize < 0 || valueSize > size)
            return std::nullopt;
        types.append(type);
        bodySize += valueSize;
    }
    // This exact match is what lets the second pass read the body without any bounds check.
    if (at != headerEnd || int64_t(headerSize) + bodySize != size)
        return std::nullopt;

    QList<RecordValue> values;
    values.reserve(types.size());
    const uchar* body = headerEnd;
    for (const uint64_t type : types) {
        RecordValue value;
        const int64_t valueSize = serialSize(type);
        if (type >= 1 && type <= 6) {
            // Big-endian two's complement of 1 to 6 types' widths: the bytes FF 7F start as -1,
            // then become -256 | 127 = -129. The shift goes through unsigned because the number
            // may be negative.
            int64_t number = int8_t(body[0]);   // sign from the first byte
            for (int64_t i = 1; i < valueSize; ++i)
                number = int64_t(uint64_t(number) << 8) | body[i];
            value.type = RecordValue::Type::Integer;
            value.integer = number;
        } else if (type == 7) {
            const uint64_t bits = qFromBigEndian<quint64>(body);
            std::memcpy(&value.real, &bits, sizeof bits);
            value.type = RecordValue::Type::Real;
        } else if (type == 8 || type == 9) {
            value.type = RecordValue::Type::Integer;
            value.integer = type == 9 ? 1 : 0;
        } else if (type >= 12) {
            value.type = type % 2 == 0 ? RecordValue::Type::Blob : RecordValue::Type::Text;
            // Points into the record without copying, so the value must not outlive the page or
            // payload beneath it.
            value.bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(body), valueSize);
        }
        body += valueSize;
        values.append(value);
    }
    return values;
}

} // namespace

PageFile::PageFile(const QString& path)
    : mFile(path)
{
    if (!mFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        raiseError(dao::CannotOpen, dao::daoErrorText(dao::CannotOpen, path));
    const QByteArray header = mFile.read(kFileHeaderSize);
    const uchar* at = bytesOf(header);
    if (header.size() < kFileHeaderSize || std::memcmp(at, kMagic, sizeof kMagic) != 0)
        raiseError(dao::UnrecognizedFormat, dao::daoErrorText(dao::UnrecognizedFormat, path));
    // The 16-bit field cannot hold 65536, so the format writes 1 for it.
    const int stored = read16(at + 16);
    mPageSize = stored == 1 ? 65536 : stored;
    // A power of two from 512 to 65536, or the header is not to be trusted.
    if (mPageSize < 512 || mPageSize > 65536 || (mPageSize & (mPageSize - 1)) != 0)
        raiseError(dao::UnrecognizedFormat, dao::daoErrorText(dao::UnrecognizedFormat, path));
    // Byte 20 is the space reserved at each page's end. A remainder under 480, the least the
    // format allows, is not believed: 512 less 40 gives 472, and the whole 512 is used.
    mUsableSize = mPageSize - at[20];
    if (mUsableSize < 480)
        mUsableSize = mPageSize;
    // Rounds down, so a cut-off last page is not counted. The size comes from the file's length,
    // not from the count in its header.
    mPageCount = uint32_t(std::min<qint64>(mFile.size() / mPageSize, UINT32_MAX));
    mFreelistTrunk = read32(at + 32);
    const uint32_t encoding = read32(at + 56);
    mTextEncoding = encoding >= 1 && encoding <= 3 ? int(encoding) : 1;
}

QByteArray PageFile::page(uint32_t number) const
{
    if (number == 0 || number > mPageCount)
        return {};
    QByteArray bytes(mPageSize, Qt::Uninitialized);
    // pread, never a mapping: a bad sector must come back as an error, not
    // as a signal that ends the program.
    const qint64 offset = qint64(number - 1) * mPageSize;
    qint64 done = 0;
    while (done < mPageSize) {
        const ssize_t got = ::pread(mFile.handle(), bytes.data() + done, size_t(mPageSize - done),
                                    off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // End of file or a disk error gives up the whole page; a partly filled buffer is never
        // returned.
        if (got <= 0)
            return {};
        done += got;
    }
    return bytes;
}

bool readVarint(const uchar*& at, const uchar* end, uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= end)
            return false;
        const uchar byte = *at++;
        // The ninth byte gives all eight bits, 8 * 7 + 8 = 64 in total. Earlier bytes give seven:
        // 81 00 reads as (1 << 7) | 0 = 128.
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

std::optional<BtreePage> parseBtreePage(const QByteArray& page, uint32_t number, int usableSize)
{
    if (page.size() < usableSize || usableSize < 480)
        return std::nullopt;
    const uchar* bytes = bytesOf(page);
    // Page 1 carries the file header before its b-tree header, yet its cell offsets still count
    // from the start of the page.
    const int start = number == 1 ? kFileHeaderSize : 0;
    BtreePage parsed;
    const uchar kind = bytes[start];
    if (kind != 2 && kind != 5 && kind != 10 && kind != 13)
        return std::nullopt;
    parsed.kind = PageKind(kind);
    const bool interior = !parsed.isLeaf();
    const int headerSize = interior ? 12 : 8;
    const int cellCount = read16(bytes + start + 3);
    // Zero stands for 65536, which the check below lets through only when the usable size is that
    // large.
    const int contentStart = read16(bytes + start + 5) == 0 ? 65536 : read16(bytes + start + 5);
    const int firstFreeblock = read16(bytes + start + 1);
    const int fragmented = bytes[start + 7];
    const int pointersEnd = start + headerSize + 2 * cellCount;
    // A cell takes at least four bytes; the pointers must leave room for them.
    if (pointersEnd + 4 * cellCount > usableSize || fragmented > 60
        || (contentStart < pointersEnd && cellCount > 0) || contentStart > usableSize
        || (firstFreeblock != 0 && (firstFreeblock < pointersEnd || firstFreeblock > usableSize - 4)))
        return std::nullopt;
    if (interior) {
        parsed.rightChild = read32(bytes + start + 8);
        if (parsed.rightChild == 0)
            return std::nullopt;
    }
    parsed.cells.reserve(cellCount);
    for (int i = 0; i < cellCount; ++i) {
        const int offset = read16(bytes + start + headerSize + 2 * i);
        // One bad pointer rejects the whole page. The four bytes kept free at the end let a child
        // page number be read at any accepted offset.
        if (offset < pointersEnd || offset < contentStart || offset > usableSize - 4)
            return std::nullopt;
        parsed.cells.append(offset);
    }
    return parsed;
}

std::optional<BtreePage> readBtreePage(const PageFile& pages, uint32_t number, QByteArray& bytes)
{
    bytes = pages.page(number);
    if (bytes.isEmpty())
        return std::nullopt;
    return parseBtreePage(bytes, number, pages.usableSize());
}

std::optional<InteriorTableCell> interiorTableCell(const QByteArray& page, int offset)
{
    const uchar* at = bytesOf(page) + offset;
    const uchar* end = bytesOf(page) + page.size();
    if (end - at < 5)
        return std::nullopt;
    InteriorTableCell cell;
    cell.child = read32(at);
    at += 4;
    uint64_t key = 0;
    if (cell.child == 0 || !readVarint(at, end, key))
        return std::nullopt;
    cell.key = int64_t(key);
    return cell;
}

uint32_t interiorIndexChild(const QByteArray& page, int offset)
{
    // Zero is no page number, so it serves as the answer for a cell that does not fit.
    return offset + 4 <= page.size() ? read32(bytesOf(page) + offset) : 0;
}

std::optional<CellPayload> readCell(const PageFile& pages, const QByteArray& page, PageKind kind,
                                    int offset, const std::function<void(uint32_t)>& visitOverflow)
{
    const int usable = pages.usableSize();
    const uchar* at = bytesOf(page) + offset;
    const uchar* end = bytesOf(page) + usable;
    if (kind == PageKind::IndexInterior)
        at += 4;   // the child page
    uint64_t payloadSize = 0;
    CellPayload cell;
    if (!readVarint(at, end, payloadSize))
        return std::nullopt;
    if (kind == PageKind::TableLeaf) {
        uint64_t rowid = 0;
        if (!readVarint(at, end, rowid))
            return std::nullopt;
        cell.rowid = int64_t(rowid);
    }
    // No value in the program's files comes near a gigabyte; a larger size is
    // damage, never something to make room for.
    if (payloadSize > (1u << 30))
        return std::nullopt;

    // How much of the payload lies on the page itself, the rest on a chain of
    // overflow pages.
    const int64_t maxLocal = kind == PageKind::TableLeaf ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    // With 4096 usable bytes, minLocal is 489 and maxLocal is 4061 for a table leaf, 1002 for an
    // index page.
    const int64_t minLocal = (usable - 12) * 32 / 255 - 23;
    int64_t local = int64_t(payloadSize);
    if (local > maxLocal) {
        // Tries to fill the last overflow page exactly. For a table leaf at 4096, a payload of
        // 5000 keeps 489 + 4511 % 4092 = 908 here and leaves 4092, one full page; 4500 would keep
        // 4500, over the limit, so it falls back to 489.
        const int64_t surplus = minLocal + (int64_t(payloadSize) - minLocal) % (usable - 4);
        local = surplus <= maxLocal ? surplus : minLocal;
    }
    // A payload that spills is followed by the four-byte number of its first overflow page.
    if (end - at < local + (local < int64_t(payloadSize) ? 4 : 0))
        return std::nullopt;
    if (local == int64_t(payloadSize)) {
        // On the page alone: read where it lies.
        std::optional<QList<RecordValue>> values =
            decodeRecord(reinterpret_cast<const char*>(at), local);
        if (!values)
            return std::nullopt;
        cell.values = std::move(*values);
        return cell;
    }
    QByteArray& payload = cell.payload;
    payload.reserve(qsizetype(payloadSize));
    payload.append(reinterpret_cast<const char*>(at), local);
    uint32_t next = read32(at + local);
    // A chain can be no longer than the pages it needs: a loop ends there.
    int64_t left = int64_t(payloadSize) - local;
    // Rounds up to whole pages of usable - 4 bytes: at 4096, 4092 bytes left need one hop, 4093
    // need two.
    for (int64_t hops = (left + usable - 5) / (usable - 4); left > 0; --hops) {
        if (hops <= 0 || next == 0 || next > pages.pageCount())
            return std::nullopt;
        const QByteArray overflow = pages.page(next);
        if (overflow.isEmpty())
            return std::nullopt;
        // Called before the record is decoded, so pages are reported even when the cell is refused
        // later.
        if (visitOverflow)
            visitOverflow(next);
        const int64_t take = std::min<int64_t>(left, usable - 4);
        payload.append(overflow.constData() + 4, take);
        left -= take;
        // Each overflow page starts with the number of the next; what the last needed page names
        // is ignored.
        next = read32(bytesOf(overflow));
    }
    // Decoded only once the payload is whole: the values point into its buffer, which a later
    // append could move.
    std::optional<QList<RecordValue>> values = decodeRecord(payload.constData(), payload.size());
    if (!values)
        return std::nullopt;
    cell.values = std::move(*values);
    return cell;
}

} // namespace pendrel::repair
