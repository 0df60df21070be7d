#include "platform/dao/textcompare.h"

#include <sqlite3.h>

#include <QList>

namespace pendrel::dao {

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The text's letters without their accents: decomposed, marks dropped.
QString baseLetters(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString base;
    base.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            base.append(c);
    return base;
}

} // namespace

int compareText(const QString& a, const QString& b)
{
    if (isAscii(a) && isAscii(b))
        return QString::compare(a, b, Qt::CaseInsensitive);
    // Accented letters sort with their base letter ("Émile" between "Emile"
    // and "Fred"); only case makes no difference at all.
    const int byBase = QString::compare(baseLetters(a), baseLetters(b), Qt::CaseInsensitive);
    return byBase != 0 ? byBase : QString::compare(a, b, Qt::CaseInsensitive);
}

QString textBase(const QString& text)
{
    return isAscii(text) ? text : baseLetters(text);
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

// The collation: ASCII compared in place, anything else through compareText.
int collate(void*, int lengthA, const void* dataA, int lengthB, const void* dataB)
{
    const auto* a = static_cast<const unsigned char*>(dataA);
    const auto* b = static_cast<const unsigned char*>(dataB);
    const int common = std::min(lengthA, lengthB);
    int i = 0;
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
    return compareText(QString::fromUtf8(reinterpret_cast<const char*>(a), lengthA),
                       QString::fromUtf8(reinterpret_cast<const char*>(b), lengthB));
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

int registerTextFunctions(sqlite3* db)
{
    int rc = sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, collate,
                                         nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr,
                                        nullptr, nullptr);
    return rc;
}

} // namespace pendrel::dao
