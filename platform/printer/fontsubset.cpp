#include "platform/printer/fontsubset.h"

#include <QtEndian>

#include <algorithm>

#include <hb-subset.h>
#include <hb.h>

namespace pendrel {

namespace {

// The checksum of a font table: its 32-bit words summed, the last one
// padded with zeros.
quint32 tableSum(const uchar* data, qsizetype size)
{
    quint32 sum = 0;
    qsizetype at = 0;
    for (; at + 4 <= size; at += 4)
        sum += qFromBigEndian<quint32>(data + at);
    if (at < size) {
        uchar last[4] = {};
        std::copy(data + at, data + size, last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// Big-endian numbers of a font table, read and written within its bounds:
// anything outside leaves the table marked bad.
class TableBytes
{
public:
    TableBytes(uchar* data, qsizetype size) : mData(data), mSize(size) {}

    bool bad() const { return mBad; }
    void fail() { mBad = true; }
    uchar* data() { return mData; }
    quint32 get(qsizetype at, int bytes)
    {
        if (!inside(at, bytes))
            return 0;
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | mData[at + i];
        return value;
    }
    void put(qsizetype at, quint32 value, int bytes)
    {
        if (!inside(at, bytes))
            return;
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            mData[at + i] = uchar(value);
    }

private:
    bool inside(qsizetype at, int bytes)
    {
        mBad = mBad || at < 0 || at > mSize - bytes;
        return !mBad;
    }

    uchar* mData;
    qsizetype mSize;
    bool mBad = false;
};

// Where the items of a CFF INDEX lie: item i from offset(i) to
// offset(i + 1).
struct CffIndex
{
    quint32 count = 0;
    int offsetSize = 0;
    qsizetype offsets = 0;  // where the offsets begin
    qsizetype base = 0;     // where an offset of 1 points
    qsizetype end = 0;      // past the INDEX

    CffIndex(TableBytes& table, qsizetype at)
    {
        count = table.get(at, 2);
        end = at + 2;
        if (count == 0)
            return;
        offsetSize = int(table.get(at + 2, 1));
        if (offsetSize < 1 || offsetSize > 4)
            table.fail();
        offsets = at + 3;
        base = offsets + qsizetype(count + 1) * offsetSize - 1;
        end = offset(table, count);
    }
    qsizetype offset(TableBytes& table, quint32 item) const
    {
        return base + table.get(offsets + qsizetype(item) * offsetSize, offsetSize);
    }
};

// A CID-keyed CFF font's CIDs made its glyph numbers, in place: PDF readers
// differ on whether they find its glyphs by CID through the charset or by
// number, and agree once the two are one. The charset is rewritten in its
// own format, which then takes no more room than it had. Fonts keyed by
// glyph names are left as they are; false where the table cannot be read.
bool numberCffCids(TableBytes& cff)
{
    const CffIndex names(cff, cff.get(2, 1));
    const CffIndex topDicts(cff, names.end);
    if (cff.bad() || topDicts.count == 0)
        return false;
    // The top DICT's operators that matter here take one whole number.
    bool keyed = false;
    qint64 charset = 0;
    qint64 charStrings = 0;
    qint64 operand = 0;
    const qsizetype end = topDicts.offset(cff, 1);
    for (qsizetype at = topDicts.offset(cff, 0); at < end && !cff.bad();) {
        const quint32 b0 = cff.get(at, 1);
        if (b0 <= 21) {
            const quint32 op = b0 == 12 ? 1200 + cff.get(at + 1, 1) : b0;
            at += b0 == 12 ? 2 : 1;
            keyed = keyed || op == 1230;  // ROS
            if (op == 15)
                charset = operand;
            else if (op == 17)
                charStrings = operand;
        } else if (b0 == 28) {
            operand = qint16(cff.get(at + 1, 2));
            at += 3;
        } else if (b0 == 29) {
            operand = qint32(cff.get(at + 1, 4));
            at += 5;
        } else if (b0 == 30) {  // a real number, in nibbles up to an 0xf
            quint32 byte = 0;
            do
                byte = cff.get(++at, 1);
            while (!cff.bad() && (byte & 0xF0) != 0xF0 && (byte & 0x0F) != 0x0F);
            ++at;
            operand = 0;
        } else if (b0 >= 32 && b0 <= 246) {
            operand = qint64(b0) - 139;
            at += 1;
        } else if (b0 >= 247 && b0 <= 254) {
            const qint64 value = (qint64(b0 <= 250 ? b0 - 247 : b0 - 251) << 8)
                                 + cff.get(at + 1, 1) + 108;
            operand = b0 <= 250 ? value : -value;
            at += 2;
        } else {
            return false;
        }
    }
    if (cff.bad())
        return false;
    if (!keyed)
        return true;
    if (charStrings <= 0 || charset < 3)
        return false;
    const quint32 glyphs = CffIndex(cff, charStrings).count;
    if (cff.bad() || glyphs < 2)
        return !cff.bad();
    // Glyphs 1 to glyphs - 1, as the charset holds them: a CID each, or
    // ranges of CIDs of at most 256 (format 1) or 65,536 glyphs (format 2).
    const quint32 format = cff.get(charset, 1);
    if (format == 0) {
        for (quint32 glyph = 1; glyph < glyphs; ++glyph)
            cff.put(charset + 1 + 2 * qsizetype(glyph - 1), glyph, 2);
        return !cff.bad();
    }
    if (format != 1 && format != 2)
        return false;
    const int countSize = int(format);
    qsizetype room = 1;
    for (quint32 covered = 0; covered < glyphs - 1 && !cff.bad(); room += 2 + countSize)
        covered += cff.get(charset + room + 2, countSize) + 1;
    const quint32 most = format == 1 ? 256 : 65536;
    qsizetype at = charset + 1;
    for (quint32 glyph = 1; glyph < glyphs; glyph += most, at += 2 + countSize) {
        if (at + 2 + countSize > charset + room)
            return false;
        const quint32 left = std::min(most, glyphs - glyph) - 1;
        cff.put(at, glyph, 2);
        cff.put(at + 2, left, countSize);
    }
    return !cff.bad();
}

// The same in an OpenType program's CFF table, whose checksum follows.
void numberCids(QByteArray& program)
{
    if (!program.startsWith("OTTO"))
        return;
    TableBytes font(reinterpret_cast<uchar*>(program.data()), program.size());
    const quint32 tables = font.get(4, 2);
    for (quint32 i = 0; i < tables && !font.bad(); ++i) {
        const qsizetype record = 12 + 16 * qsizetype(i);
        if (font.get(record, 4) != 0x43464620)  // "CFF "
            continue;
        const qsizetype offset = font.get(record + 8, 4);
        const qsizetype length = font.get(record + 12, 4);
        if (font.bad() || offset > program.size() || length > program.size() - offset)
            return;
        TableBytes cff(font.data() + offset, length);
        if (numberCffCids(cff))
            font.put(record + 4, tableSum(cff.data(), length), 4);
        return;
    }
}

} // namespace

QByteArray fontProgram(const QRawFont& face)
{
    static const char* const tags[] = {"CFF ", "OS/2", "cmap", "cvt ", "fpgm", "glyf", "head",
                                       "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};
    QList<std::pair<QByteArray, QByteArray>> tables;
    for (const char* tag : tags) {
        const QByteArray data = face.fontTable(tag);
        if (!data.isEmpty())
            tables.append({QByteArray(tag, 4), data});
    }
    if (tables.isEmpty())
        return QByteArray();  // not an outline font: shown by the reader's own
    const int count = int(tables.size());
    int power = 1;
    int log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    QByteArray out;
    auto put32 = [&out](quint32 v) {
        const quint32 big = qToBigEndian(v);
        out.append(reinterpret_cast<const char*>(&big), 4);
    };
    auto put16 = [&out](quint16 v) {
        const quint16 big = qToBigEndian(v);
        out.append(reinterpret_cast<const char*>(&big), 2);
    };
    // Outlines in CFF make an OpenType font, else a TrueType one.
    put32(tables.first().first == "CFF " ? 0x4F54544F : 0x00010000);
    put16(quint16(count));
    put16(quint16(power * 16));
    put16(quint16(log));
    put16(quint16(count * 16 - power * 16));
    quint32 offset = 12 + 16 * count;
    for (const auto& [tag, data] : tables) {
        out.append(tag);
        put32(tableSum(reinterpret_cast<const uchar*>(data.constData()), data.size()));
        put32(offset);
        put32(quint32(data.size()));
        offset += quint32((data.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        while (out.size() % 4)
            out.append('\0');
    }
    return out;
}

FontSubset subsetProgram(const QByteArray& program, const QList<quint32>& glyphs)
{
    FontSubset cut;
    if (program.isEmpty())
        return cut;
    hb_blob_t* blob = hb_blob_create(program.constData(), unsigned(program.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* kept = hb_subset_input_glyph_set(input);
        hb_set_add(kept, 0);
        for (const quint32 glyph : glyphs)
            hb_set_add(kept, glyph);
        // The empty glyph keeps its box, drawn where a text has no glyph at
        // all.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
        if (hb_subset_plan_t* plan = hb_subset_plan_create_or_fail(face, input)) {
            if (hb_face_t* subset = hb_subset_plan_execute_or_fail(plan)) {
                hb_blob_t* result = hb_face_reference_blob(subset);
                unsigned length = 0;
                const char* data = hb_blob_get_data(result, &length);
                cut.program = QByteArray(data, qsizetype(length));
                cut.cut = true;
                hb_blob_destroy(result);
                hb_face_destroy(subset);
                const hb_map_t* numbers = hb_subset_plan_old_to_new_glyph_mapping(plan);
                cut.numbers.reserve(glyphs.size());
                for (const quint32 glyph : glyphs) {
                    const hb_codepoint_t number = hb_map_get(numbers, glyph);
                    cut.numbers.insert(glyph, number == HB_MAP_VALUE_INVALID ? 0 : number);
                }
            }
            hb_subset_plan_destroy(plan);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    if (!cut.cut) {
        cut.program = program;
        for (const quint32 glyph : glyphs)
            cut.numbers.insert(glyph, glyph);
    }
    numberCids(cut.program);
    return cut;
}

} // namespace pendrel
