#include "platform/profile/profile.h"

#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QStringDecoder>

namespace pendrel {

namespace {

// The file's text: UTF-8 (a byte-order mark dropped) or, failing that,
// Latin-1, as older catalogues were written in a single-byte code page.
QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// A value without one pair of enclosing quotes of the same kind.
QStringView unquoted(QStringView value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// The text cut to what a buffer of that length holds with its terminator.
QString fitted(QStringView text, int length)
{
    if (length < 1)
        return QString();
    return text.left(length - 1).toString();
}

// Finds the value; false when the section or the key is missing.
bool lookUp(QStringView text, QStringView section, QStringView key, QStringView& value)
{
    bool inSection = false;
    qsizetype pos = 0;
    while (pos <= text.size()) {
        qsizetype end = pos;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        const QStringView line = trimmed(text.mid(pos, end - pos));
        // Past the line break (CR LF, LF or CR).
        pos = end + 1;
        if (end < text.size() && text.at(end) == u'\r' && pos < text.size() && text.at(pos) == u'\n')
            ++pos;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            if (inSection)
                return false;  // only the first section of the name counts
            const qsizetype close = line.indexOf(u']');
            const QStringView name = trimmed(close < 0 ? line.mid(1) : line.mid(1, close - 1));
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QStringView name = trimmed(equals < 0 ? line : line.left(equals));
        if (name.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        value = equals < 0 ? QStringView() : trimmed(line.mid(equals + 1));
        return true;
    }
    return false;
}

} // namespace

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int length, const QString& path)
{
    QString fallback = defaultValue;
    while (fallback.endsWith(u' '))
        fallback.chop(1);

    QFile file(resolvePathCase(path));
    if (!file.open(QIODevice::ReadOnly))
        return fitted(fallback, length);
    const QString text = decode(file.readAll());

    QStringView value;
    if (!lookUp(text, trimmed(section), trimmed(key), value))
        return fitted(fallback, length);
    return fitted(unquoted(value), length);
}

} // namespace pendrel
