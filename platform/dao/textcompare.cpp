#include "platform/dao/textcompare.h"

#include <sqlite3.h>

#include <QList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace pendrel::dao {

namespace {

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Letters with a stroke or bar through them (and a few alike) have no
// decomposition, yet are written for the letter they are made from: they
// sort with it, as accented letters do. ß sorts as "ss".
struct OwnBase
{
    char16_t letter;
    char16_t base[2];
};

constexpr OwnBase kOwnBases[] = {
    {u'\u00D0', {u'D'}},       // Ð
    {u'\u00D8', {u'O'}},       // Ø
    {u'\u00DF', {u's', u's'}}, // ß
    {u'\u00F0', {u'd'}},       // ð
    {u'\u00F8', {u'o'}},       // ø
    {u'\u0110', {u'D'}},       // Đ
    {u'\u0111', {u'd'}},       // đ
    {u'\u0126', {u'H'}},       // Ħ
    {u'\u0127', {u'h'}},       // ħ
    {u'\u0131', {u'i'}},       // ı
    {u'\u013F', {u'L'}},       // Ŀ
    {u'\u0140', {u'l'}},       // ŀ
    {u'\u0141', {u'L'}},       // Ł
    {u'\u0142', {u'l'}},       // ł
    {u'\u0166', {u'T'}},       // Ŧ
    {u'\u0167', {u't'}},       // ŧ
    {u'\u0180', {u'b'}},       // ƀ
    {u'\u0197', {u'I'}},       // Ɨ
    {u'\u019A', {u'l'}},       // ƚ
    {u'\u01B5', {u'Z'}},       // Ƶ
    {u'\u01B6', {u'z'}},       // ƶ
    {u'\u01E4', {u'G'}},       // Ǥ
    {u'\u01E5', {u'g'}},       // ǥ
    {u'\u023A', {u'A'}},       // Ⱥ
    {u'\u023B', {u'C'}},       // Ȼ
    {u'\u023C', {u'c'}},       // ȼ
    {u'\u023D', {u'L'}},       // Ƚ
    {u'\u023E', {u'T'}},       // Ⱦ
    {u'\u0243', {u'B'}},       // Ƀ
    {u'\u0246', {u'E'}},       // Ɇ
    {u'\u0247', {u'e'}},       // ɇ
    {u'\u0248', {u'J'}},       // Ɉ
    {u'\u0249', {u'j'}},       // ɉ
    {u'\u024C', {u'R'}},       // Ɍ
    {u'\u024D', {u'r'}},       // ɍ
    {u'\u024E', {u'Y'}},       // Ɏ
    {u'\u024F', {u'y'}},       // ɏ
    {u'\u0268', {u'i'}},       // ɨ
    {u'\u1E9E', {u'S', u'S'}}, // ẞ
    {u'\u2C65', {u'a'}},       // ⱥ
    {u'\u2C66', {u't'}},       // ⱦ
};
static_assert(std::is_sorted(std::begin(kOwnBases), std::end(kOwnBases),
                             [](const OwnBase& a, const OwnBase& b) { return a.letter < b.letter; }));

const OwnBase* ownBase(char16_t c)
{
    const auto* found = std::lower_bound(std::begin(kOwnBases), std::end(kOwnBases), c,
                                         [](const OwnBase& entry, char16_t letter) {
                                             return entry.letter < letter;
                                         });
    return found != std::end(kOwnBases) && found->letter == c ? found : nullptr;
}

// The text's letters without their accents: decomposed, marks dropped, and
// in the current order the letters above taken as their base letters.
QString baseLetters(QStringView text, int order)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString base;
    base.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_Enclosing)
            continue;
        const OwnBase* own = order >= kTextOrder ? ownBase(c.unicode()) : nullptr;
        if (!own) {
            base.append(c);
            continue;
        }
        for (const char16_t unit : own->base)
            if (unit != 0)
                base.append(QChar(unit));
    }
    return base;
}

// What one UTF-16 unit contributes to baseLetters(), looked up instead of
// normalizing the whole text. Decomposition works character by character and
// canonical reordering only moves non-starters, so when every unit leaves at
// most one starter the base letters are the units' contributions in a row.
// A unit that stands for two letters (ß) is a "Pair". Anything else
// (surrogates, Hangul syllables, a kept non-starter) is "Complex" and takes
// the normalizing path.
enum class BaseKind : quint8 { Same, Other, Pair, Dropped, Complex };

struct BaseEntry
{
    char16_t unit;   // the base letter when Other, the first of a Pair
    char16_t second; // the second letter of a Pair
    BaseKind kind;
};

bool plainStarter(QChar c)
{
    return !c.isSurrogate() && c.combiningClass() == 0;
}

BaseEntry computeEntry(char16_t c, int order)
{
    if (QChar::isSurrogate(c))
        return {c, 0, BaseKind::Complex};
    const QString base = baseLetters(QStringView(&c, 1), order);
    if (base.isEmpty())
        return {c, 0, BaseKind::Dropped};
    if (base.size() == 2 && plainStarter(base[0]) && plainStarter(base[1]))
        return {base[0].unicode(), base[1].unicode(), BaseKind::Pair};
    if (base.size() != 1 || !plainStarter(base[0]))
        return {c, 0, BaseKind::Complex};
    return {base[0].unicode(), 0, base[0].unicode() == c ? BaseKind::Same : BaseKind::Other};
}

// The entries of one order, made a block of 256 units at a time when first
// needed.
class BaseTable
{
public:
    explicit BaseTable(int order) : mOrder(order) {}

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
                made[i] = computeEntry(char16_t((c & 0xFF00) | i), mOrder);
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
    const int mOrder;
    std::array<std::atomic<const BaseEntry*>, 256> mBlocks{};
};

BaseTable& baseTable(int order)
{
    static BaseTable current(kTextOrder);
    static BaseTable first(kFirstTextOrder);
    return order >= kTextOrder ? current : first;
}

using Units = QVarLengthArray<char16_t, 128>;

// How a text stands towards its base letters.
enum class BaseForm { Itself, Built, Complex };

// Builds the text's base letters into `base` unless they are the text itself
// (no unit decomposes or is a mark) or need the normalizing path.
BaseForm buildBase(QStringView text, Units& base, BaseTable& table)
{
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
        case BaseKind::Pair:
            base.append(entry.unit);
            base.append(entry.second);
            break;
        case BaseKind::Dropped: break;
        case BaseKind::Complex: return BaseForm::Complex;
        }
    }
    return BaseForm::Built;
}

int compareViews(QStringView a, QStringView b, int order = kTextOrder)
{
    if (isAscii(a) && isAscii(b))
        return a.compare(b, Qt::CaseInsensitive);
    // Accented letters sort with their base letter ("Émile" between "Emile"
    // and "Fred"); only case makes no difference at all.
    BaseTable& table = baseTable(order);
    Units baseA, baseB;
    const BaseForm formA = buildBase(a, baseA, table);
    const BaseForm formB =
        formA == BaseForm::Complex ? BaseForm::Complex : buildBase(b, baseB, table);
    int byBase = 0;
    if (formB != BaseForm::Complex) {
        const QStringView viewA = formA == BaseForm::Itself
            ? a : QStringView(baseA.constData(), baseA.size());
        const QStringView viewB = formB == BaseForm::Itself
            ? b : QStringView(baseB.constData(), baseB.size());
        byBase = viewA.compare(viewB, Qt::CaseInsensitive);
    } else {
        byBase = QStringView(baseLetters(a, order))
                     .compare(QStringView(baseLetters(b, order)), Qt::CaseInsensitive);
    }
    return byBase != 0 ? byBase : a.compare(b, Qt::CaseInsensitive);
}

} // namespace

int compareText(const QString& a, const QString& b)
{
    return compareViews(a, b);
}

QString textBase(const QString& text)
{
    Units base;
    switch (buildBase(text, base, baseTable(kTextOrder))) {
    case BaseForm::Itself: return text;
    case BaseForm::Built: return QString(reinterpret_cast<const QChar*>(base.constData()), base.size());
    case BaseForm::Complex: break;
    }
    return baseLetters(text, kTextOrder);
}

namespace {

// Matches folded code points; "%" may back-track to the last one seen.
bool likeFolded(const QList<uint>& text, const QList<uint>& pattern, uint escape)
{
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const uint pc = pattern[p];
            if (escape != 0 && pc == escape && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == u'_' || pc == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

// SQLite's text as a QString.
QString argText(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                             sqlite3_value_bytes(value));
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
// rest of both texts through compareText. Skipping the equal ASCII start
// changes nothing: ASCII letters decompose to themselves and no mark moves
// across them, and the case-insensitive comparison goes unit by unit.
int collate(void* orderArg, int lengthA, const void* dataA, int lengthB, const void* dataB)
{
    const int order = *static_cast<const int*>(orderArg);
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
                            QStringView(unitsB.constData(), unitsB.size()), order);
    return compareViews(QString::fromUtf8(reinterpret_cast<const char*>(a), lengthA),
                        QString::fromUtf8(reinterpret_cast<const char*>(b), lengthB), order);
}

// like(pattern, text [, escape]), as "text LIKE pattern [ESCAPE escape]" calls it.
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(context, likeText(argText(argv[1]), argText(argv[0]), escape) ? 1 : 0);
}

} // namespace

bool likeText(const QString& text, const QString& pattern, QChar escape)
{
    const uint esc = escape.isNull() ? 0 : QString(escape).toCaseFolded().toUcs4().value(0);
    return likeFolded(text.toCaseFolded().toUcs4(), pattern.toCaseFolded().toUcs4(), esc);
}

int registerTextFunctions(sqlite3* db, int firstNameOrder)
{
    // The collation's argument: which order it compares in.
    static const int orders[] = {kFirstTextOrder, kTextOrder};
    const int* firstNameArg = firstNameOrder >= kTextOrder ? &orders[1] : &orders[0];
    int rc = sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8,
                                         const_cast<int*>(&orders[1]), collate, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, kFirstTextCollation, SQLITE_UTF8,
                                         const_cast<int*>(firstNameArg), collate, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr,
                                        nullptr, nullptr);
    return rc;
}

bool isKnownCollation(const QString& name)
{
    for (const char* known : {"BINARY", "NOCASE", "RTRIM", kTextCollation, kFirstTextCollation})
        if (name.compare(QLatin1StringView(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace pendrel::dao
