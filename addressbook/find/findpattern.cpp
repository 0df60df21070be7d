#include "addressbook/find/findpattern.h"

#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"

#include <sqlite3.h>

#include <cstring>
#include <optional>

namespace pendrel {

namespace {

// The text as the database compares it: its base letters ("Łukasz" as
// "Lukasz", "Straße" as "Strasse"), letter case folded.
QList<char32_t> foldedPoints(QStringView text)
{
    QList<char32_t> points;
    const QList<uint> ucs4 = dao::textBase(text.toString()).toCaseFolded().toUcs4();
    points.reserve(ucs4.size());
    for (uint c : ucs4)
        points.append(char32_t(c));
    return points;
}

} // namespace

FindPattern::FindPattern(QStringView pattern)
{
    const QList<char32_t> points = foldedPoints(pattern);
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = points[i];
        Token token;
        if (c == U'*') {
            // Runs of "*" act as one.
            if (!mTokens.isEmpty() && mTokens.last().kind == Token::AnyRun)
                continue;
            token.kind = Token::AnyRun;
        } else if (c == U'?') {
            token.kind = Token::AnyOne;
        } else if (c == U'#') {
            token.kind = Token::Digit;
        } else if (c == U'[' && points.indexOf(U']', i + 1) > i) {
            const qsizetype close = points.indexOf(U']', i + 1);
            const QList<char32_t> body = points.mid(i + 1, close - i - 1);
            i = close;
            if (body.isEmpty())
                continue;   // "[]" stands for no character at all
            token.kind = Token::List;
            qsizetype k = 0;
            if (body.size() > 1 && body[0] == U'!') {
                token.negated = true;
                k = 1;
            }
            for (; k < body.size(); ++k) {
                // A "-" between two characters makes a range; at either end
                // it stands for itself.
                if (k + 2 < body.size() && body[k + 1] == U'-') {
                    token.ranges.append({body[k], body[k + 2]});
                    k += 2;
                } else {
                    token.singles.append(body[k]);
                }
            }
        } else {
            token.ch = c;
        }
        mTokens.append(token);
    }

    if (mTokens.size() >= 2 && mTokens.first().kind == Token::AnyRun
        && mTokens.last().kind == Token::AnyRun) {
        mPlainContains = true;
        for (qsizetype i = 1; i + 1 < mTokens.size() && mPlainContains; ++i) {
            const Token& token = mTokens[i];
            mPlainContains = token.kind == Token::Literal && token.ch < 0x80;
            mNeedle.append(char(token.ch));
        }
    }
}

QString FindPattern::containing(QStringView text)
{
    return QLatin1Char('*') + text.toString() + QLatin1Char('*');
}

bool FindPattern::tokenMatches(const Token& token, char32_t c) const
{
    switch (token.kind) {
    case Token::Literal:
        return token.ch == c;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= U'0' && c <= U'9';
    case Token::List: {
        bool in = token.singles.contains(c);
        for (const auto& [low, high] : token.ranges)
            in = in || (c >= low && c <= high);   // a reversed range holds nothing
        return in != token.negated;
    }
    case Token::AnyRun:
        break;
    }
    return false;
}

// Matches folded characters; a "*" may take back characters up to the last
// "*" seen, as every other token takes exactly one character.
template <class Text>
bool FindPattern::matchFolded(const Text& text, qsizetype length) const
{
    const qsizetype m = mTokens.size();
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < length) {
        if (p < m && mTokens[p].kind == Token::AnyRun) {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < m && tokenMatches(mTokens[p], text[t])) {
            ++p;
            ++t;
            continue;
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < m && mTokens[p].kind == Token::AnyRun)
        ++p;
    return p == m;
}

bool FindPattern::matches(QStringView text) const
{
    const QList<char32_t> points = foldedPoints(text);
    return matchFolded(points, points.size());
}

namespace {

// ASCII text read with its letters folded, without copying it.
struct FoldedAscii
{
    const unsigned char* data;
    char32_t operator[](qsizetype i) const
    {
        const unsigned char c = data[i];
        return (c >= 'A' && c <= 'Z') ? char32_t(c + 32) : char32_t(c);
    }
};

} // namespace

// True when a byte of the text is outside ASCII; eight bytes at a time, as
// most texts are plain ASCII and every field of every row is looked at.
static bool hasNonAscii(const unsigned char* bytes, int length)
{
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ULL)
            return true;
    }
    for (; i < length; ++i)
        if (bytes[i] >= 0x80)
            return true;
    return false;
}

bool FindPattern::matchesUtf8(const char* text, int length) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (hasNonAscii(bytes, length))
        return matches(QString::fromUtf8(text, length));
    if (mPlainContains) {
        // Folded needle against the text's letters folded on the fly, tried
        // only where the needle's first character stands, in either case:
        // memchr finds those places far faster than a step per byte.
        const qsizetype m = mNeedle.size();
        if (m == 0)
            return true;
        if (m > length)
            return false;
        const auto* needle = reinterpret_cast<const unsigned char*>(mNeedle.constData());
        const FoldedAscii folded{bytes};
        const unsigned char lower = needle[0];
        const unsigned char upper = lower >= 'a' && lower <= 'z' ? lower - 32 : lower;
        const unsigned char* const last = bytes + (length - m);   // the last place to try
        const auto find = [last](const unsigned char* from, unsigned char c) {
            return from > last ? nullptr
                               : static_cast<const unsigned char*>(
                                     std::memchr(from, c, size_t(last - from + 1)));
        };
        const unsigned char* nextLower = find(bytes, lower);
        const unsigned char* nextUpper = upper != lower ? find(bytes, upper) : nullptr;
        while (nextLower || nextUpper) {
            const bool takeLower = nextLower && (!nextUpper || nextLower < nextUpper);
            const unsigned char* start = takeLower ? nextLower : nextUpper;
            const qsizetype at = start - bytes;
            qsizetype k = 1;
            while (k < m && folded[at + k] == needle[k])
                ++k;
            if (k == m)
                return true;
            if (takeLower)
                nextLower = find(start + 1, lower);
            else
                nextUpper = find(start + 1, upper);
        }
        return false;
    }
    return matchFolded(FoldedAscii{bytes}, length);
}

namespace {

void deletePattern(void* pattern)
{
    delete static_cast<FindPattern*>(pattern);
}

// findlike(pattern, column...): the pattern is compiled once per statement.
void findLikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    auto* pattern = static_cast<FindPattern*>(sqlite3_get_auxdata(context, 0));
    if (pattern == nullptr) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int bytes = sqlite3_value_bytes(argv[0]);
        pattern = new FindPattern(QString::fromUtf8(text, bytes));
        sqlite3_set_auxdata(context, 0, pattern, deletePattern);
        // SQLite may drop it at once; fetch it back, or compile it again.
        pattern = static_cast<FindPattern*>(sqlite3_get_auxdata(context, 0));
    }
    std::optional<FindPattern> local;
    if (pattern == nullptr) {
        local.emplace(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                                        sqlite3_value_bytes(argv[0])));
        pattern = &*local;
    }
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        if (pattern->matchesUtf8(text, sqlite3_value_bytes(argv[i]))) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

} // namespace

void registerFindFunction(sqlite3* db)
{
    const int rc = sqlite3_create_function_v2(db, "findlike", -1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              findLikeFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        raiseError(3001, QString::fromUtf8(sqlite3_errstr(rc)));
}

} // namespace pendrel
