// The text collation as it compared before letters with a stroke took their
// base letters and ß sorted as "ss": kept here as a peer, so that a
// benchmark can weigh the present collation against it in one run.

#include "bench/earliertextcompare.h"

#include <sqlite3.h>

#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace pendrel::bench {

namespace {


bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The text's letters without their accents: decomposed, marks dropped.
QString baseLetters(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString base;
    base.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            base.append(c);
    return base;
}

// What one UTF-16 unit contributes to baseLetters(), looked up instead of
// normalizing the whole text. Decomposition works character by character and
// canonical reordering only moves non-starters, so when every unit leaves at
// most one starter the base letters are the units' contributions in a row.
// Anything else (surrogates, Hangul syllables, a kept non-starter) is
// "Complex" and takes the normalizing path.
enum class BaseKind : quint8 { Same, Other, Dropped, Complex };

struct BaseEntry
{
    char16_t unit;   // the base letter when Other
    BaseKind kind;
};

BaseEntry computeEntry(char16_t c)
{
    if (QChar::isSurrogate(c))
        return {c, BaseKind::Complex};
    const QString base = baseLetters(QStringView(&c, 1));
    if (base.isEmpty())
        return {c, BaseKind::Dropped};
    if (base.size() != 1 || base[0].isSurrogate() || base[0].combiningClass() != 0)
        return {c, BaseKind::Complex};
    return {base[0].unicode(), base[0].unicode() == c ? BaseKind::Same : BaseKind::Other};
}

// The entries, made a block of 256 units at a time when first needed.
class BaseTable
{
public:
    ~BaseTable()
    {
        for (auto& block : mBlocks)
            delete[] block.load();
    }

    BaseEntry entry(char16_t c)
    {
        std::atomic<const BaseEntry*>& slot = mBlocks[c >> 8];
        const BaseEntry* block = slot.load(std::memory_order_acquire);
        if (!block) {
            auto* made = new BaseEntry[256];
            for (int i = 0; i < 256; ++i)
                made[i] = computeEntry(char16_t((c & 0xFF00) | i));
            const BaseEntry* expected = nullptr;
            if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
                block = made;
            else {
                delete[] made;   // another thread made it first
                block = expected;
            }
        }
        return block[c & 0xFF];
    }

private:
    std::array<std::atomic<const BaseEntry*>, 256> mBlocks{};
};

BaseTable& baseTable()
{
    static BaseTable table;
    return table;
}

using Units = QVarLengthArray<char16_t, 128>;

// How a text stands towards its base letters.
enum class BaseForm { Itself, Built, Complex };

// Builds the text's base letters into `base` unless they are the text itself
// (no unit decomposes or is a mark) or need the normalizing path.
BaseForm buildBase(QStringView text, Units& base)
{
    BaseTable& table = baseTable();
    qsizetype i = 0;
    BaseEntry entry{};
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            continue;
        entry = table.entry(c);
        if (entry.kind != BaseKind::Same)
            break;
    }
    if (i == text.size())
        return BaseForm::Itself;
    if (entry.kind == BaseKind::Complex)
        return BaseForm::Complex;
    base.clear();
    base.append(text.utf16(), i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            base.append(c);
            continue;
        }
        entry = table.entry(c);
        switch (entry.kind) {
        case BaseKind::Same:
        case BaseKind::Other: base.append(entry.unit); break;
        case BaseKind::Dropped: break;
        case BaseKind::Complex: return BaseForm::Complex;
        }
    }
    return BaseForm::Built;
}

int compareViews(QStringView a, QStringView b)
{
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive);
    // Accented letters sort with their base letter ("Émile" between "Emile"
    // and "Fred"); only case makes no difference at all.
    Units baseA, baseB;
    const BaseForm formA = buildBase(a, baseA);
    const BaseForm formB = formA == BaseForm::Complex ? BaseForm::Complex : buildBase(b, baseB);
    int byBase = 0;
    if (formB != BaseForm::Complex) {
        const QStringView viewA = formA == BaseForm::Itself
            ? a : QStringView(baseA.constData(), baseA.size());
        const QStringView viewB = formB == BaseForm::Itself
            ? b : QStringView(baseB.constData(), baseB.size());
        byBase = viewA.compare(viewB, Qt::CaseInsensitive);
    } else {
        byBase = QStringView(baseLetters(a)).compare(QStringView(baseLetters(b)),
                                                      Qt::CaseInsensitive);
    }
    return byBase != 0 ? byBase : a.compare(b, Qt::CaseInsensitive);
}


// Decodes well-formed UTF-8 as QString::fromUtf8 would; false for anything
// it might treat otherwise (malformed bytes, noncharacters, a leading byte
// order mark), which then goes through QString::fromUtf8 itself.
bool decodeUtf8(const unsigned char* data, int length, Units& out)
{
    out.clear();
    out.reserve(length);
    for (int i = 0; i < length;) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            out.append(lead);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + extra >= length)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = data[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE
            || (cp == 0xFEFF && out.isEmpty()))
            return false;
        if (cp >= 0x10000) {
            out.append(QChar::highSurrogate(cp));
            out.append(QChar::lowSurrogate(cp));
        } else {
            out.append(char16_t(cp));
        }
        i += 1 + extra;
    }
    return true;
}

// The collation: ASCII compared in place; from the first other byte on, the
// rest of both texts through compareViews. Skipping the equal ASCII start
// changes nothing: ASCII letters decompose to themselves and no mark moves
// across them, and the case-insensitive comparison goes unit by unit.
int collate(void*, int lengthA, const void* dataA, int lengthB, const void* dataB)
{
    const auto* a = static_cast<const unsigned char*>(dataA);
    const auto* b = static_cast<const unsigned char*>(dataB);
    const int common = std::min(lengthA, lengthB);
    int i = 0;
    // Names in an index often share a long start: equal ASCII runs are
    // passed over a word at a time.
    for (; i + 8 <= common; i += 8) {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a + i, 8);
        std::memcpy(&wordB, b + i, 8);
        if (wordA != wordB || (wordA & 0x8080808080808080ULL) != 0)
            break;
    }
    for (; i < common; ++i) {
        if (a[i] >= 0x80 || b[i] >= 0x80)
            break;
        const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
        const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
        if (ca != cb)
            return ca - cb;
    }
    if (i == common)
        return lengthA - lengthB;  // one is a prefix of the other
    Units unitsA, unitsB;
    if (decodeUtf8(a + i, lengthA - i, unitsA) && decodeUtf8(b + i, lengthB - i, unitsB))
        return compareViews(QStringView(unitsA.constData(), unitsA.size()),
                            QStringView(unitsB.constData(), unitsB.size()));
    return compareViews(QString::fromUtf8(reinterpret_cast<const char*>(a), lengthA),
                        QString::fromUtf8(reinterpret_cast<const char*>(b), lengthB));
}

} // namespace

int registerEarlierCollation(sqlite3* db, const char* name)
{
    return sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, collate, nullptr);
}

} // namespace pendrel::bench
