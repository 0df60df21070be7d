#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

struct sqlite3;

namespace pendrel {

// A search pattern of the Find windows, in the wildcard language the users
// know: "*" any run of characters, "?" any one character, "#" one digit,
// "[abc]" / "[a-c]" one character of a list, "[!abc]" one character outside
// it. Any other character, and a "[" that has no closing "]", stands for
// itself, so no search text is an invalid pattern. Letters match as the
// database compares texts: without regard to case, by their base letters
// ("lukasz" finds "Łukasz", "Strasse" finds "Straße" and the other way round).
class FindPattern
{
public:
    FindPattern() = default;
    explicit FindPattern(QStringView pattern);

    // The pattern that finds the text anywhere in a value: "*" text "*".
    static QString containing(QStringView text);

    // True when the whole of the text matches the pattern.
    bool matches(QStringView text) const;
    // The same for UTF-8 text as the database hands it out.
    bool matchesUtf8(const char* text, int length) const;

private:
    struct Token
    {
        enum Kind { Literal, AnyRun, AnyOne, Digit, List };
        Kind kind = Literal;
        char32_t ch = 0;            // Literal: the folded character
        bool negated = false;       // List
        QList<char32_t> singles;    // List: folded characters
        QList<std::pair<char32_t, char32_t>> ranges;   // List: folded bounds
    };

    template <class Text>
    bool matchFolded(const Text& text, qsizetype length) const;
    bool tokenMatches(const Token& token, char32_t c) const;

    QList<Token> mTokens;
    // When the pattern is "*", plain ASCII characters and "*": those
    // characters, folded, to be found anywhere; the common search.
    bool mPlainContains = false;
    QByteArray mNeedle;
};

// The SQL function by which the Find windows' statements test columns:
// findlike(pattern, column...) is 1 when any of the columns (Null ones never)
// matches the pattern, else 0. Registers it on the connection; registering it
// again does no harm. Raises the database error when the connection refuses.
void registerFindFunction(sqlite3* db);

} // namespace pendrel
