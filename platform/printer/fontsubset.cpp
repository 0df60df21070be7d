#include "platform/printer/fontsubset.h"

#include <QtEndian>

#include <hb-subset.h>
#include <hb.h>

namespace pendrel {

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
        QByteArray padded = data;
        while (padded.size() % 4)
            padded.append('\0');
        quint32 sum = 0;
        for (qsizetype i = 0; i < padded.size(); i += 4)
            sum += qFromBigEndian<quint32>(padded.constData() + i);
        out.append(tag);
        put32(sum);
        put32(offset);
        put32(quint32(data.size()));
        offset += quint32(padded.size());
    }
    for (const auto& [tag, data] : tables) {
        out.append(data);
        while (out.size() % 4)
            out.append('\0');
    }
    return out;
}

QByteArray subsetProgram(const QByteArray& program, const QList<quint32>& glyphs)
{
    if (program.isEmpty())
        return QByteArray();
    hb_blob_t* blob = hb_blob_create(program.constData(), unsigned(program.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    QByteArray out;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        hb_set_t* kept = hb_subset_input_glyph_set(input);
        hb_set_add(kept, 0);
        for (const quint32 glyph : glyphs)
            hb_set_add(kept, glyph);
        // The pages name glyphs by their numbers in the whole font; the empty
        // glyph keeps its box, drawn where a text has no glyph at all.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS
                                             | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
        if (hb_face_t* subset = hb_subset_or_fail(face, input)) {
            hb_blob_t* result = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(result, &length);
            out = QByteArray(data, qsizetype(length));
            hb_blob_destroy(result);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    return out;
}

} // namespace pendrel
