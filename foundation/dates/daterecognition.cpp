/*
 * Turns typed text into a date in two stages. tokenize() first cuts the text into numbers and
 * words, noting the mark in front of each, and recogniseDate() then picks the numeric or the named
 * reading by the count of words. The helpers report an unusable part as -1 or 0 instead of
 * stopping, and makeValid() is the one gate that turns such values, and days that do not exist,
 * into nullopt.
 */
#include "foundation/dates/daterecognition.h"

#include "platform/runtime/clock.h"

#include <QList>
#include <QString>

namespace pendrel {

namespace {

struct Token
{
    bool isNumber = false;
    QString text;
    // Null for the first token and where blanks alone separate; numericDate() relies on this to
    // refuse "8 19 1961".
    QChar separatorBefore;  // the punctuation of the separator in front, or null
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isSeparatorMark(QChar c)
{
    return c == u'/' || c == u'-' || c == u'.' || c == u',';
}

// Splits the text into numbers and words; nullopt when a separator is
// missing, doubled or made of anything else.
std::optional<QList<Token>> tokenize(QStringView text)
{
    // Blank text gives an empty list, not nullopt; the count check in recogniseDate() refuses it.
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        Token token;
        if (!tokens.isEmpty()) {
            bool any = false;
            while (i < n && isBlank(text[i])) {
                ++i;
                any = true;
            }
            if (i < n && isSeparatorMark(text[i])) {
                token.separatorBefore = text[i];
                ++i;
                any = true;
            }
            while (i < n && isBlank(text[i])) {
                ++i;
                any = true;
            }
            if (i == n) {
                // Blanks may trail; a mark may not ("8/19/").
                if (!token.separatorBefore.isNull())
                    return std::nullopt;
                break;
            }
            // Digits and letters that touch, as in "19Aug", are refused here.
            if (!any)
                return std::nullopt;
        }
        const qsizetype start = i;
        if (text[i].isDigit()) {
            token.isNumber = true;
            while (i < n && text[i].isDigit())
                ++i;
        } else if (text[i].isLetter()) {
            while (i < n && text[i].isLetter())
                ++i;
        } else {
            // A second mark ends up here, as in "8//19": one separator takes a single mark.
            return std::nullopt;
        }
        token.text = text.mid(start, i - start).toString();
        tokens.append(token);
    }
    return tokens;
}

// The month number of a full or short month name, or 0.
int monthFromName(const QString& word, const QLocale& locale)
{
    for (int month = 1; month <= 12; ++month) {
        for (auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            for (const QString& name :
                 {locale.monthName(month, format), locale.standaloneMonthName(month, format)}) {
                // tokenize() treats a dot as a separator, so a word never holds one; the locale's
                // "Aug." must lose its dot to match.
                QString bare = name;
                while (bare.endsWith(u'.'))
                    bare.chop(1);
                if (!bare.isEmpty() && word.compare(bare, Qt::CaseInsensitive) == 0)
                    return month;
            }
        }
    }
    return 0;
}

// A day or month number of one or two digits, or -1.
int smallNumber(const Token& token)
{
    // The length limit also keeps toInt() from overflowing on long digit runs.
    if (!token.isNumber || token.text.size() > 2)
        return -1;
    return token.text.toInt();
}

// The year a number stands for, or -1.
int yearNumber(const Token& token)
{
    if (!token.isNumber || token.text.size() > 4)
        return -1;
    const int value = token.text.toInt();
    // "29" gives 2029 and "30" gives 1930. The count of digits decides, not the value: "061" is
    // not windowed and fails the test for 100 below.
    if (token.text.size() <= 2)
        return value < 30 ? 2000 + value : 1900 + value;
    return value >= 100 ? value : -1;
}

std::optional<QDate> makeValid(int year, int month, int day)
{
    // The test for a negative year is needed because QDate accepts years before the common era, so
    // the -1 of yearNumber() would pass as a real year.
    if (year < 0 || month < 1 || day < 1 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

std::optional<QDate> numericDate(const QList<Token>& tokens, bool dayFirst, int yearWhenMissing)
{
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QChar mark = tokens[i].separatorBefore;
        if (mark != u'/' && mark != u'-' && mark != u'.')
            return std::nullopt;
    }
    // A long first number is the year whatever the locale's order. With two tokens, "1961-08" goes
    // on below and fails as a day or month.
    if (tokens.size() == 3 && tokens[0].text.size() >= 3)
        return makeValid(yearNumber(tokens[0]), smallNumber(tokens[1]), smallNumber(tokens[2]));
    const int first = smallNumber(tokens[0]);
    const int second = smallNumber(tokens[1]);
    const int year = tokens.size() == 3 ? yearNumber(tokens[2]) : yearWhenMissing;
    return dayFirst ? makeValid(year, second, first) : makeValid(year, first, second);
}

std::optional<QDate> namedDate(const QList<Token>& tokens, const QLocale& locale,
                               int yearWhenMissing)
{
    const int year = tokens.size() == 3 ? yearNumber(tokens[2]) : yearWhenMissing;
    if (tokens.size() == 3 && !tokens[2].isNumber)
        return std::nullopt;
    // The number beside the month is always taken as the day, so "August 1961" is refused and not
    // read as a month and year.
    if (!tokens[0].isNumber && tokens[1].isNumber)
        return makeValid(year, monthFromName(tokens[0].text, locale), smallNumber(tokens[1]));
    if (tokens[0].isNumber && !tokens[1].isNumber)
        return makeValid(year, monthFromName(tokens[1].text, locale), smallNumber(tokens[0]));
    return std::nullopt;
}

} // namespace

bool dayBeforeMonth(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = format.indexOf(u'd');
    const qsizetype month = format.indexOf(u'M');
    // "M/d/yy" gives false and "dd/MM/yyyy" true; a year-first format with the month before the
    // day gives false.
    return day >= 0 && month >= 0 && day < month;
}

std::optional<QDate> recogniseDate(QStringView text, const QLocale& locale, int yearWhenMissing)
{
    const auto tokens = tokenize(text);
    // MakeDate() depends on the upper limit: it appends "/3964", which makes "8/19" a full date
    // but gives "8/19/1961" a fourth token and so a refusal. The lower limit protects the readers
    // below, which use the first two tokens unchecked.
    if (!tokens || tokens->size() < 2 || tokens->size() > 3)
        return std::nullopt;
    qsizetype words = 0;
    for (const Token& token : *tokens)
        words += token.isNumber ? 0 : 1;
    if (words == 0)
        return numericDate(*tokens, dayBeforeMonth(locale), yearWhenMissing);
    if (words == 1)
        return namedDate(*tokens, locale, yearWhenMissing);
    return std::nullopt;
}

std::optional<QDate> recogniseDate(QStringView text)
{
    // The year is taken from the clock at each call, so "2/29" is accepted only in a leap year.
    return recogniseDate(text, QLocale(), Now().date().year());
}

} // namespace pendrel
