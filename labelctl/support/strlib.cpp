#include "labelctl/support/strlib.h"

#include "labelctl/support/misc.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>

namespace vulbl {

namespace {

// Blanks, an optional sign, digits with at most one "." among or before
// them, blanks: a number without grouping or exponent.
bool isPlainDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        if (text[i] >= u'0' && text[i] <= u'9')
            digits = true;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    while (i < n && text[i] == u' ')
        ++i;
    return digits && i == n;
}

// The value of a plain decimal number, read without the locale's machinery.
double plainDecimalValue(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'+'))
        text = text.mid(1);
    char ascii[64];
    if (text.size() >= qsizetype(sizeof ascii))
        return text.toDouble();
    for (qsizetype i = 0; i < text.size(); ++i)
        ascii[i] = char(text[i].unicode());
    double value = 0;
    std::from_chars(ascii, ascii + text.size(), value);
    return value;
}

// A value that keeps producing its own placeholder would be replaced without
// end; no real label holds anywhere near this many of one placeholder.
constexpr int kMostReplacementsPerEntry = 100000;


} // namespace

QString trimSpaces(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

QString SubstituteFields(QString text, const QString& list, const QString& nameSeparator,
                         const QString& entrySeparator)
{
    // The list is read through views: it is filled in for every label that
    // is drawn or checked.
    auto blank = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c == u' '; });
    };
    QStringView rest = list;
    while (!blank(rest)) {
        const qsizetype end = rest.indexOf(entrySeparator);
        const QStringView entry = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QStringView() : rest.sliced(end + entrySeparator.size());
        const qsizetype named = entry.indexOf(nameSeparator);
        if (named < 0)
            continue;
        QString placeholder;
        placeholder.reserve(named + 4);
        placeholder.append(u"<<").append(entry.first(named)).append(u">>");
        const QStringView value = entry.sliced(named + nameSeparator.size());
        // A value holding its own placeholder is searched past, not into.
        const bool selfReferring = value.contains(placeholder);
        qsizetype from = 0;
        for (int replaced = 0; replaced < kMostReplacementsPerEntry; ++replaced) {
            const qsizetype at = text.indexOf(placeholder, from);
            if (at < 0)
                break;
            text.replace(at, placeholder.size(), value.data(), value.size());
            if (selfReferring)
                from = at + value.size();
        }
    }
    return text;
}

void SplitList(const QString& text, QStringList& pieces, QString& delimiter)
{
    if (delimiter.isEmpty())
        delimiter = GuessDelimiter(text);
    pieces.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(delimiter, start);
        if (at < 0) {
            pieces.append(text.mid(start));
            return;
        }
        pieces.append(text.mid(start, at - start));
        start = at + 1;
        if (at == text.size() - 1)
            return;
    }
}

QString GuessDelimiter(const QString& text)
{
    if (text.isEmpty())
        pendrel::raiseError(5);
    static const QString candidates = QStringLiteral("|~^\\`/,");
    const QChar lastChar = text.back();
    if (candidates.contains(lastChar))
        return QString(lastChar);
    QString chosen = QStringLiteral(" ");
    int most = 0;
    for (QChar candidate : candidates) {
        const int count = CountOccurrences(text, QString(candidate));
        if (count > most) {
            most = count;
            chosen = QString(candidate);
        }
    }
    return chosen;
}

int CountOccurrences(const QString& text, const QString& sought)
{
    int count = 0;
    qsizetype at = text.indexOf(sought);
    while (at >= 0) {
        ++count;
        if (at + 1 >= text.size())
            break;
        at = text.indexOf(sought, at + 1);
    }
    return count;
}

QString StrBefore(const QString& text, const QString& delimiter)
{
    const qsizetype at = text.indexOf(delimiter);
    return at < 0 ? text : text.left(at);
}

QString StrAfter(const QString& text, const QString& delimiter)
{
    const qsizetype at = text.indexOf(delimiter);
    return at < 0 ? QString() : text.mid(at + delimiter.size());
}

QString StrAfterLast(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty())
        return text;
    // Cut at the first delimiter again and again: with a delimiter that can
    // overlap itself this differs from cutting at the last one.
    QString rest = text;
    for (qsizetype at = rest.indexOf(delimiter); at >= 0; at = rest.indexOf(delimiter))
        rest = rest.mid(at + delimiter.size());
    return rest;
}

double StrToDouble(const QString& text)
{
    // A plain decimal number ("2.625", " 11 ") reads the same in every
    // locale; the catalogues are full of them, so they skip the locale.
    if (isPlainDecimal(text))
        return plainDecimalValue(text);
    const QString separator = GetDecimalSeparator();
    QString number = text;
    number.replace(u'.', separator);
    const QString trimmed = trimSpaces(number);
    if (trimmed.isEmpty() || trimmed == separator)
        return 0;
    bool ok = false;
    const double value = QLocale().toDouble(trimmed, &ok);
    return ok ? value : 0;
}

double StrToSingle(const QString& text)
{
    return StrToDouble(text);
}

int16_t StrToInt(const QString& text)
{
    if (isPlainDecimal(text))
        return pendrel::CInt(plainDecimalValue(text));
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? pendrel::CInt(value) : int16_t(0);
}

} // namespace vulbl
