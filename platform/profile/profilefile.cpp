#include "platform/profile/profilefile.h"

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

QString folded(QStringView name)
{
    return name.toString().toCaseFolded();
}

} // namespace

ProfileFile ProfileFile::fromBytes(const QByteArray& bytes)
{
    ProfileFile file;
    const QString text = decode(bytes);
    const QStringView all(text);
    // The section the lines belong to; none before the first header and in a
    // later section of a name already seen (only the first one counts).
    QHash<QString, QString>* section = nullptr;
    qsizetype pos = 0;
    while (pos <= all.size()) {
        qsizetype end = pos;
        while (end < all.size() && all.at(end) != u'\n' && all.at(end) != u'\r')
            ++end;
        const QStringView line = trimmed(all.mid(pos, end - pos));
        // Past the line break (CR LF, LF or CR).
        pos = end + 1;
        if (end < all.size() && all.at(end) == u'\r' && pos < all.size() && all.at(pos) == u'\n')
            ++pos;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            const QString name = folded(trimmed(close < 0 ? line.mid(1) : line.mid(1, close - 1)));
            section = file.mSections.contains(name) ? nullptr : &file.mSections[name];
            continue;
        }
        if (!section)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString name = folded(trimmed(equals < 0 ? line : line.left(equals)));
        if (!section->contains(name))
            section->insert(name, equals < 0 ? QString() : trimmed(line.mid(equals + 1)).toString());
    }
    return file;
}

std::optional<ProfileFile> ProfileFile::read(const QString& path)
{
    QFile file(resolvePathCase(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromBytes(file.readAll());
}

QString ProfileFile::value(const QString& section, const QString& key,
                           const QString& defaultValue, int length) const
{
    const auto foundSection = mSections.constFind(folded(trimmed(section)));
    if (foundSection != mSections.constEnd()) {
        const auto foundKey = foundSection->constFind(folded(trimmed(key)));
        if (foundKey != foundSection->constEnd())
            return fitted(unquoted(*foundKey), length);
    }
    QStringView fallback(defaultValue);
    while (fallback.endsWith(u' '))
        fallback.chop(1);
    return fitted(fallback, length);
}

} // namespace pendrel
