#include "platform/report/pagestore.h"

#include "platform/errors/apperror.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryFile>

#include <zlib.h>

#include <cstring>

namespace pendrel::report {

namespace {

// Pages are squeezed quickly: they are read back at most a few times, and
// the file only has to stay a fraction of what the pages would take in
// memory.
constexpr int kCompression = 1;

// What a page's ops take in memory, near enough to hold the budget.
qsizetype footprint(const std::vector<PageOp>& ops)
{
    qsizetype bytes = qsizetype(ops.capacity() * sizeof(PageOp));
    for (const PageOp& op : ops)
        if (!op.text.isEmpty())
            bytes += op.text.capacity() * qsizetype(sizeof(QChar)) + 32;
    return bytes;
}

template <typename T>
void put(QByteArray& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Reads the file's own records back; a record shorter than it says is a
// file that was spoilt on the way.
class Reader
{
public:
    explicit Reader(const QByteArray& data) : mAt(data.constData()), mEnd(mAt + data.size()) {}

    template <typename T>
    T get()
    {
        T value{};
        take(&value, sizeof(T));
        return value;
    }

    void take(void* to, std::size_t bytes)
    {
        if (std::size_t(mEnd - mAt) < bytes)
            raiseError(57);
        std::memcpy(to, mAt, bytes);
        mAt += bytes;
    }

private:
    const char* mAt;
    const char* mEnd;
};

} // namespace

// Turns a page into bytes and back, squeezed by one pair of zlib streams
// kept for the store's life: setting one up costs more than a page.
class PageStore::Codec
{
public:
    Codec()
    {
        mDeflateReady = deflateInit(&mDeflate, kCompression) == Z_OK;
        mInflateReady = inflateInit(&mInflate) == Z_OK;
    }
    ~Codec()
    {
        if (mDeflateReady)
            deflateEnd(&mDeflate);
        if (mInflateReady)
            inflateEnd(&mInflate);
    }

    // The page's bytes, unsqueezed.
    static QByteArray encode(const std::vector<PageOp>& ops)
    {
        QByteArray out;
        out.reserve(qsizetype(ops.size()) * 64);
        put(out, quint32(ops.size()));
        for (const PageOp& op : ops) {
            put(out, quint8(op.kind));
            put(out, op.alignment);
            put(out, op.font);
            put(out, qint32(op.thickness));
            put(out, op.rect.x());
            put(out, op.rect.y());
            put(out, op.rect.width());
            put(out, op.rect.height());
            put(out, quint8(op.color.isValid()));
            put(out, quint64(op.color.rgba64()));
            put(out, quint32(op.text.size()));
            out.append(reinterpret_cast<const char*>(op.text.utf16()),
                       op.text.size() * qsizetype(sizeof(char16_t)));
        }
        return out;
    }

    static void decode(const QByteArray& data, std::vector<PageOp>& out)
    {
        Reader in(data);
        const quint32 count = in.get<quint32>();
        out.reserve(out.size() + count);
        for (quint32 i = 0; i < count; ++i) {
            PageOp op;
            op.kind = PageOp::Kind(in.get<quint8>());
            op.alignment = in.get<quint8>();
            op.font = in.get<qint16>();
            op.thickness = in.get<qint32>();
            const double x = in.get<double>();
            const double y = in.get<double>();
            const double w = in.get<double>();
            const double h = in.get<double>();
            op.rect = QRectF(x, y, w, h);
            const bool valid = in.get<quint8>() != 0;
            const quint64 rgba = in.get<quint64>();
            if (valid)
                op.color = QColor::fromRgba64(QRgba64::fromRgba64(rgba));
            const quint32 length = in.get<quint32>();
            if (length > 0) {
                op.text.resize(qsizetype(length));
                in.take(op.text.data(), std::size_t(length) * sizeof(char16_t));
            }
            out.push_back(std::move(op));
        }
    }

    // Empty when zlib fails.
    QByteArray squeeze(const QByteArray& data)
    {
        if (!mDeflateReady || deflateReset(&mDeflate) != Z_OK)
            return QByteArray();
        QByteArray out;
        out.resize(qsizetype(deflateBound(&mDeflate, uLong(data.size()))));
        mDeflate.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        mDeflate.avail_in = uInt(data.size());
        mDeflate.next_out = reinterpret_cast<Bytef*>(out.data());
        mDeflate.avail_out = uInt(out.size());
        if (deflate(&mDeflate, Z_FINISH) != Z_STREAM_END)
            return QByteArray();
        out.resize(qsizetype(mDeflate.total_out));
        return out;
    }

    // Raises "Device I/O error" when the bytes do not unsqueeze to their size.
    QByteArray unsqueeze(const QByteArray& data, quint32 raw)
    {
        if (!mInflateReady || inflateReset(&mInflate) != Z_OK)
            raiseError(57);
        QByteArray out;
        out.resize(qsizetype(raw));
        mInflate.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        mInflate.avail_in = uInt(data.size());
        mInflate.next_out = reinterpret_cast<Bytef*>(out.data());
        mInflate.avail_out = uInt(out.size());
        if (inflate(&mInflate, Z_FINISH) != Z_STREAM_END || mInflate.total_out != raw)
            raiseError(57);
        return out;
    }

private:
    z_stream mDeflate{};
    z_stream mInflate{};
    bool mDeflateReady = false;
    bool mInflateReady = false;
};

PageStore::PageStore() = default;

PageStore::~PageStore() = default;

void PageStore::startPage()
{
    finishOpenPage();
    mPages.emplace_back();
}

void PageStore::finishOpenPage()
{
    if (mPages.empty())
        return;
    Place& place = mPages.back();
    std::vector<PageOp> ops = std::move(mOpen);
    mOpen = {};
    const qsizetype bytes = footprint(ops);
    if (mInMemory + bytes <= mBudget || !writeOut(place, ops)) {
        mInMemory += bytes;
        place.ops = std::move(ops);
    }
}

bool PageStore::writeOut(Place& place, const std::vector<PageOp>& ops)
{
    if (mFileFailed)
        return false;
    if (!mFile) {
        mCodec = std::make_unique<Codec>();
        // A temporary folder that is not there reads as empty: the file
        // would land in the working folder.
        const QString folder = QDir::tempPath();
        mFile = std::make_unique<QTemporaryFile>(
            QDir(folder).filePath(QStringLiteral("report-pages-XXXXXX")));
        if (folder.isEmpty() || !mFile->open()) {
            mFileFailed = true;
            return false;
        }
        mEnd = 0;
    }
    const QByteArray raw = Codec::encode(ops);
    const QByteArray squeezed = mCodec->squeeze(raw);
    // A full disk or a failing stream leaves this page and the rest in
    // memory; what the file already holds stays readable.
    if (squeezed.isEmpty() || !mFile->seek(mEnd)
        || mFile->write(squeezed) != squeezed.size() || !mFile->flush()) {
        mFileFailed = true;
        return false;
    }
    place.offset = mEnd;
    place.stored = quint32(squeezed.size());
    place.raw = quint32(raw.size());
    mEnd += squeezed.size();
    ++mOnFile;
    return true;
}

void PageStore::appendPage(int index, std::vector<PageOp>& out) const
{
    if (index < 0 || index >= size())
        return;
    if (index == size() - 1) {
        out.insert(out.end(), mOpen.begin(), mOpen.end());
        return;
    }
    const Place& place = mPages[std::size_t(index)];
    if (place.offset < 0) {
        out.insert(out.end(), place.ops.begin(), place.ops.end());
        return;
    }
    if (!mFile->seek(place.offset))
        raiseError(57);
    const QByteArray squeezed = mFile->read(qint64(place.stored));
    if (squeezed.size() != qsizetype(place.stored))
        raiseError(57);
    Codec::decode(mCodec->unsqueeze(squeezed, place.raw), out);
}

} // namespace pendrel::report
