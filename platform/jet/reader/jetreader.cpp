#include "platform/jet/reader/jetreader.h"

#include "platform/errors/apperror.h"
#include "platform/jet/jetfilecopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <QtEndian>

// libmdb needs glib's types declared first.
#include <glib.h>
#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace pendrel {

namespace {

constexpr int kFileNotFound = 3024;
constexpr int kCannotOpen = 3051;
constexpr int kTableNotFound = 3078;
constexpr int kUnrecognizedFormat = 3343;

// Every long value (memo, OLE object) starts with this many bytes of header.
constexpr int kLongValueHeader = 12;

[[noreturn]] void raiseUnrecognized(const QString& path)
{
    raiseError(kUnrecognizedFormat, QStringLiteral("Unrecognized database format '%1'.").arg(path));
}

// The version of a Jet file from its first page, or nothing for any other
// file: page 0 starts with 00 01 00 00, the format's signature, and at 0x14
// the version (0 Jet 3, 1 Jet 4; later versions are a newer format). A Jet
// file is made of whole pages: one cut short is damaged.
std::optional<JetReader::Version> sniffVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        raiseError(kCannotOpen, QStringLiteral("Could not open the file '%1'.").arg(path));
    const QByteArray head = file.read(0x15);
    static const char signature[] = "\x00\x01\x00\x00Standard Jet DB";
    if (head.size() < 0x15 || std::memcmp(head.constData(), signature, sizeof signature) != 0)
        return std::nullopt;
    const char version = head.at(0x14);
    const qint64 pageSize = version == 0 ? 2048 : 4096;
    if ((version != 0 && version != 1) || file.size() < 2 * pageSize)
        return std::nullopt;
    if (file.size() % pageSize != 0)
        raiseDamagedJetFile(path);
    return version == 0 ? JetReader::Version::Jet3 : JetReader::Version::Jet4;
}

// Text stored as UCS-2, or in the "compressed" form that marks with FF FE a
// run of one-byte characters, a zero byte switching between one and two
// bytes a character.
QString decodeUcs2(const uchar* data, int size)
{
    QString text;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        text.reserve(size);
        bool compressed = true;
        int i = 2;
        while (i < size) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(char16_t(data[i])));
                ++i;
            } else if (i + 1 < size) {
                text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
                i += 2;
            } else {
                break;
            }
        }
        return text;
    }
    text.resize(size / 2);
    for (int i = 0; i < size / 2; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
    return text;
}

// An exact decimal number from the 17 bytes of a decimal column: a sign byte,
// then a 128-bit magnitude as four 32-bit little-endian words, most
// significant word first.
QString decimalFromJet(const uchar* data, int scale)
{
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = (magnitude << 32) | qFromLittleEndian<quint32>(data + 1 + 4 * word);
    const bool negative = (data[0] & 0x80) && magnitude != 0;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

QUuid uuidFromJet(const uchar* data)
{
    return QUuid(qFromLittleEndian<quint32>(data), qFromLittleEndian<quint16>(data + 4),
                 qFromLittleEndian<quint16>(data + 6), data[8], data[9], data[10], data[11],
                 data[12], data[13], data[14], data[15]);
}

JetType typeOf(const MdbColumn* column)
{
    switch (column->col_type) {
    case MDB_BOOL: return JetType::YesNo;
    case MDB_BYTE: return JetType::Byte;
    case MDB_INT: return JetType::Integer;
    case MDB_LONGINT: return column->is_long_auto ? JetType::Counter : JetType::Long;
    case MDB_MONEY: return JetType::Currency;
    case MDB_FLOAT: return JetType::Single;
    case MDB_DOUBLE: return JetType::Double;
    case MDB_DATETIME: return JetType::DateTime;
    case MDB_TEXT: return JetType::Text;
    case MDB_MEMO: return JetType::Memo;
    case MDB_OLE: return JetType::OleObject;
    case MDB_REPID: return JetType::ReplicationId;
    case MDB_NUMERIC: return JetType::Decimal;
    default: return JetType::Binary;
    }
}

// The bytes a value of a fixed-size type takes.
int fixedSize(JetType type)
{
    switch (type) {
    case JetType::YesNo: return 0;
    case JetType::Byte: return 1;
    case JetType::Integer: return 2;
    case JetType::Long:
    case JetType::Counter:
    case JetType::Single: return 4;
    case JetType::Currency:
    case JetType::Double:
    case JetType::DateTime: return 8;
    case JetType::ReplicationId: return 16;
    case JetType::Decimal: return 17;
    default: return -1;
    }
}

struct TableDefDeleter
{
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TableDef = std::unique_ptr<MdbTableDef, TableDefDeleter>;

// Raises 3049 unless the list libmdb read holds as many entries as the
// definition counts (a damaged definition leaves it short or missing).
void requireEntries(const GPtrArray* list, unsigned int count, const QString& path)
{
    if (count > 0 && (!list || list->len < count))
        raiseDamagedJetFile(path);
}

template <class T>
T* entryAt(GPtrArray* list, unsigned int index, const QString& path)
{
    auto* entry = static_cast<T*>(g_ptr_array_index(list, index));
    if (!entry)
        raiseDamagedJetFile(path);
    return entry;
}

void registerCurrencyConversions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<JetCurrency, double>(&JetCurrency::toDouble);
        QMetaType::registerConverter<JetCurrency, QString>(&JetCurrency::toString);
    });
}

} // namespace

QString jetTypeName(JetType type)
{
    switch (type) {
    case JetType::YesNo: return QStringLiteral("Yes/No");
    case JetType::Byte: return QStringLiteral("Byte");
    case JetType::Integer: return QStringLiteral("Integer");
    case JetType::Long: return QStringLiteral("Long Integer");
    case JetType::Counter: return QStringLiteral("AutoNumber");
    case JetType::Currency: return QStringLiteral("Currency");
    case JetType::Single: return QStringLiteral("Single");
    case JetType::Double: return QStringLiteral("Double");
    case JetType::DateTime: return QStringLiteral("Date/Time");
    case JetType::Text: return QStringLiteral("Text");
    case JetType::Memo: return QStringLiteral("Memo");
    case JetType::Binary: return QStringLiteral("Binary");
    case JetType::OleObject: return QStringLiteral("OLE Object");
    case JetType::ReplicationId: return QStringLiteral("Replication ID");
    case JetType::Decimal: return QStringLiteral("Decimal");
    }
    return QString();
}

QDateTime jetDateTime(double value)
{
    constexpr double kFirstDay = -657434.0;  // 1 January 100
    constexpr double kAfterLastDay = 2958466.0; // 1 January 10000
    if (!(value >= kFirstDay && value < kAfterLastDay))
        return QDateTime();
    const double whole = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - whole) * 86400000.0);
    QDate day = QDate(1899, 12, 30).addDays(qint64(whole));
    if (msecs >= 86400000) { // rounded up to the next whole day
        msecs -= 86400000;
        day = day.addDays(value < 0 ? -1 : 1);
    }
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString JetCurrency::toString() const
{
    const bool negative = tenThousandths < 0;
    // Through unsigned arithmetic, so that the smallest amount has a magnitude.
    const quint64 magnitude = negative ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    if (const quint64 fraction = magnitude % 10000) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

struct JetReader::Private
{
    MdbHandle* mdb = nullptr;
    Version version = Version::Jet4;
    QStringDecoder singleByte; // Jet 3 text, in the file's code page
    QString path;

    ~Private()
    {
        if (mdb)
            mdb_close(mdb);
    }

    // Names of the catalog come from libmdb as UTF-8.
    static QString name(const char* text) { return QString::fromUtf8(text); }

    // The catalog entry of a table (system tables included), or a raised 3078.
    MdbCatalogEntry* entry(const QString& table) const
    {
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = catalogEntry(i);
            if (entry->object_type == MDB_TABLE
                && name(entry->object_name).compare(table, Qt::CaseInsensitive) == 0)
                return entry;
        }
        raiseError(kTableNotFound, QStringLiteral("Could not find the table '%1'.").arg(table));
    }

    MdbCatalogEntry* catalogEntry(unsigned int index) const
    {
        return entryAt<MdbCatalogEntry>(mdb->catalog, index, path);
    }

    MdbColumn* column(MdbTableDef* table, unsigned int index) const
    {
        return entryAt<MdbColumn>(table->columns, index, path);
    }

    // The table's definition with its columns (and its indexes when asked),
    // each list as long as the definition counts.
    TableDef read(const QString& table, bool withIndexes = false) const
    {
        TableDef def(mdb_read_table(entry(table)));
        if (!def || !mdb_read_columns(def.get()))
            raiseDamagedJetFile(path);
        requireEntries(def->columns, def->num_cols, path);
        if (withIndexes) {
            mdb_read_indices(def.get()); // its result tells nothing: the list does
            requireEntries(def->indices, def->num_idxs, path);
        }
        return def;
    }

    // Stored text; an empty text is empty, never Null.
    QString text(const uchar* data, int size)
    {
        if (size <= 0)
            return QStringLiteral("");
        if (version == Version::Jet4)
            return decodeUcs2(data, size);
        singleByte.resetState();
        return singleByte.decode(QByteArrayView(data, size));
    }

    // The bytes of a memo or OLE value: kept in the row itself, on one page of
    // its own, or in a chain of pages.
    QByteArray longValue(int start, int size)
    {
        if (size < kLongValueHeader)
            return QByteArray();
        const uchar* head = mdb->pg_buf + start;
        const quint32 header = qFromLittleEndian<quint32>(head);
        const quint32 length = header & 0x3FFFFFFFu;
        if (header & 0x80000000u)
            return QByteArray(reinterpret_cast<const char*>(head + kLongValueHeader),
                              size - kLongValueHeader);

        qint32 pageRow = qFromLittleEndian<qint32>(head + 4);
        const bool singlePage = header & 0x40000000u;
        if (!singlePage && (header & 0xFF000000u))
            raiseDamagedJetFile(path);
        QByteArray bytes;
        while (pageRow != 0) {
            void* buffer = nullptr;
            int offset = 0;
            size_t rowSize = 0;
            if (mdb_find_pg_row(mdb, pageRow, &buffer, &offset, &rowSize) != 0 || !buffer
                || offset < 0 || qint64(offset) + qint64(rowSize) > mdb->fmt->pg_size)
                raiseDamagedJetFile(path);
            const auto* row = static_cast<const uchar*>(buffer) + offset;
            if (singlePage) {
                bytes.append(reinterpret_cast<const char*>(row), qsizetype(rowSize));
                break;
            }
            if (rowSize <= 4) // no data after the link to the next page
                break;
            bytes.append(reinterpret_cast<const char*>(row + 4), qsizetype(rowSize - 4));
            if (quint32(bytes.size()) >= length) // also ends a chain that loops
                break;
            pageRow = qFromLittleEndian<qint32>(row);
        }
        if (quint32(bytes.size()) > length)
            bytes.truncate(length);
        return bytes;
    }

    // The typed value of one field of the row that mdb->pg_buf holds.
    QVariant value(const MdbColumn* column, const MdbField& field)
    {
        const JetType type = typeOf(column);
        if (type == JetType::YesNo) // kept in the null mask: set is Yes
            return QVariant(!field.is_null);
        if (field.is_null)
            return QVariant();
        if (field.start < 0 || field.siz < 0 || field.start + field.siz > mdb->fmt->pg_size)
            raiseDamagedJetFile(path);
        const uchar* data = mdb->pg_buf + field.start;
        if (fixedSize(type) > field.siz)
            raiseDamagedJetFile(path);
        switch (type) {
        case JetType::YesNo: break;
        case JetType::Byte: return QVariant(int(data[0]));
        case JetType::Integer: return QVariant(int(qFromLittleEndian<qint16>(data)));
        case JetType::Long:
        case JetType::Counter: return QVariant(int(qFromLittleEndian<qint32>(data)));
        case JetType::Currency:
            return QVariant::fromValue(JetCurrency{qFromLittleEndian<qint64>(data)});
        case JetType::Single: return QVariant(qFromLittleEndian<float>(data));
        case JetType::Double: return QVariant(qFromLittleEndian<double>(data));
        case JetType::DateTime: return jetDateTime(qFromLittleEndian<double>(data));
        case JetType::ReplicationId: return QVariant(uuidFromJet(data));
        case JetType::Decimal: return QVariant(decimalFromJet(data, column->col_scale));
        case JetType::Text: return QVariant(text(data, field.siz));
        case JetType::Binary:
            return QVariant(QByteArray(reinterpret_cast<const char*>(data), field.siz));
        case JetType::Memo: {
            const QByteArray bytes = longValue(field.start, field.siz);
            return QVariant(text(reinterpret_cast<const uchar*>(bytes.constData()),
                                 int(bytes.size())));
        }
        case JetType::OleObject: return QVariant(longValue(field.start, field.siz));
        }
        return QVariant();
    }
};

JetReader::JetReader(const QString& path) : mPath(path), d(std::make_unique<Private>())
{
    registerCurrencyConversions();
    d->path = path;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        raiseError(kFileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    const auto version = sniffVersion(path);
    if (!version)
        raiseUnrecognized(path);
    d->version = *version;

    // From here on the file is a Jet file by its header: whatever cannot be
    // read in it is damage. Every Jet file lists its own system tables, so a
    // catalogue without them was not read whole.
    d->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!d->mdb || !d->mdb->f || !mdb_read_catalog(d->mdb, MDB_TABLE))
        raiseDamagedJetFile(path);
    requireEntries(d->mdb->catalog, d->mdb->num_catalog, path);
    bool listsItself = false;
    for (unsigned int i = 0; i < d->mdb->num_catalog; ++i) {
        const MdbCatalogEntry* entry = d->catalogEntry(i);
        listsItself = listsItself
                      || (entry->object_type == MDB_TABLE
                          && std::strcmp(entry->object_name, "MSysObjects") == 0);
    }
    if (!listsItself)
        raiseDamagedJetFile(path);

    if (d->version == Version::Jet3) {
        const int codePage = d->mdb->f->code_page ? d->mdb->f->code_page : 1252;
        const QByteArray name = "windows-" + QByteArray::number(codePage);
        d->singleByte = QStringDecoder(name.constData());
        if (!d->singleByte.isValid())
            d->singleByte = QStringDecoder("windows-1252");
    }
}

JetReader::~JetReader() = default;

JetReader::Version JetReader::version() const
{
    return d->version;
}

QStringList JetReader::tables() const
{
    QStringList names;
    for (unsigned int i = 0; i < d->mdb->num_catalog; ++i) {
        MdbCatalogEntry* entry = d->catalogEntry(i);
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.append(Private::name(entry->object_name));
    }
    return names;
}

QList<JetColumn> JetReader::columns(const QString& table) const
{
    const TableDef def = d->read(table);
    QList<JetColumn> columns;
    for (unsigned int i = 0; i < def->num_cols; ++i) {
        const MdbColumn* column = d->column(def.get(), i);
        JetColumn out;
        out.name = Private::name(column->name);
        out.type = typeOf(column);
        switch (out.type) {
        case JetType::Text:
            out.size = d->version == Version::Jet4 ? column->col_size / 2 : column->col_size;
            break;
        case JetType::Binary: out.size = column->col_size; break;
        case JetType::Memo:
        case JetType::OleObject: out.size = 0; break;
        case JetType::YesNo: out.size = 1; break;
        case JetType::Decimal: out.size = 16; break;
        default: out.size = fixedSize(out.type); break;
        }
        columns.append(out);
    }
    return columns;
}

QList<JetIndex> JetReader::indexes(const QString& table) const
{
    const TableDef def = d->read(table, true);
    QList<JetIndex> indexes;
    for (unsigned int i = 0; i < def->num_idxs; ++i) {
        const auto* index = entryAt<MdbIndex>(def->indices, i, d->path);
        if (index->index_type == 2) // the far side of a relationship
            continue;
        JetIndex out;
        out.name = Private::name(index->name);
        out.primary = index->index_type == 1;
        out.unique = (index->flags & 0x01) != 0;
        for (unsigned int k = 0; k < index->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
            const int column = index->key_col_num[k] - 1;
            if (column < 0 || unsigned(column) >= def->num_cols)
                raiseDamagedJetFile(d->path);
            out.columns.append(Private::name(d->column(def.get(), unsigned(column))->name));
        }
        indexes.append(out);
    }
    return indexes;
}

void JetReader::readRows(const QString& table,
                         const std::function<void(const QVariantList&)>& visit) const
{
    const TableDef def = d->read(table);
    MdbHandle* mdb = d->mdb;
    // Without its map of pages the table's rows cannot be found.
    if (!def->usage_map)
        raiseDamagedJetFile(d->path);
    std::vector<MdbField> fields(std::max(def->num_cols, 1u));
    mdb_rewind_table(def.get());
    // mdb_fetch_row finds the next live row and leaves its page in pg_buf;
    // the row is cracked again here to tell Null fields from empty ones.
    // The definition counts the table's live rows: a damaged map of its
    // pages shows as rows missing or over, never passed on as the table.
    unsigned int rows = 0;
    while (mdb_fetch_row(def.get())) {
        if (++rows > def->num_rows)
            raiseDamagedJetFile(d->path);
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb, int(def->cur_row) - 1, &start, &size) != 0)
            raiseDamagedJetFile(d->path);
        start &= 0x1FFF; // the offset without the row's flags
        if (qint64(start) + qint64(size) > mdb->fmt->pg_size
            || mdb_crack_row(def.get(), start, size, fields.data()) < 0)
            raiseDamagedJetFile(d->path);
        QVariantList row;
        row.reserve(def->num_cols);
        for (unsigned int i = 0; i < def->num_cols; ++i)
            row.append(d->value(d->column(def.get(), i), fields[i]));
        visit(row);
    }
    if (rows != def->num_rows)
        raiseDamagedJetFile(d->path);
}

QList<QVariantList> JetReader::rows(const QString& table) const
{
    QList<QVariantList> rows;
    readRows(table, [&](const QVariantList& row) { rows.append(row); });
    return rows;
}

} // namespace pendrel
