#include "platform/textdriver/schemaini.h"

#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"
#include "platform/textdriver/textdecoding.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

QString decodeWhole(const QByteArray& bytes)
{
    int mark = 0;
    const TextEncoding encoding = encodingFromMark(bytes, mark);
    if (mark == 0) {
        Utf8Check check;
        check.feed(bytes);
        return check.valid() ? QString::fromUtf8(bytes) : fromWindows1252(bytes.constData(), bytes.size());
    }
    TextDecoder decoder(encoding);
    return decoder.decode(bytes.mid(mark));
}

// A line's value after "key=", or a null text when the line is another key.
QString valueOf(const QString& line, const QString& key)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return {};
    return line.mid(equals + 1).trimmed();
}

void applyFormat(TextFormat& format, const QString& value)
{
    if (value.compare(u"TabDelimited"_s, Qt::CaseInsensitive) == 0) {
        format.delimiter = u'\t';
    } else if (value.startsWith(u"Delimited("_s, Qt::CaseInsensitive) && value.endsWith(u')')
               && value.size() == 12) {
        format.delimiter = value.at(10);
    } else {
        format.delimiter = u',';   // CSVDelimited and what is not understood
    }
}

void applyColumn(TextFormat& format, int number, const QString& value)
{
    QString name;
    if (value.startsWith(u'"')) {
        const qsizetype close = value.indexOf(u'"', 1);
        name = close > 0 ? value.mid(1, close - 1) : value.mid(1);
    } else {
        name = value.section(u' ', 0, 0);
    }
    while (format.columnNames.size() < number)
        format.columnNames.append(QString());
    format.columnNames[number - 1] = name;
}

// A "ColN=" line: the column's number and what follows the equals sign.
struct ColumnLine
{
    int number = 0;   // 0: no column line, or one past kMaxTextColumns
    QStringView value;
};

// Reads a trimmed line as "Col", digits, blanks and "=", without regard to
// case. A section may have hundreds of thousands of such lines, so a line is
// looked at only as far as it takes to tell.
ColumnLine columnLine(QStringView line)
{
    if (!line.startsWith(u"col", Qt::CaseInsensitive))
        return {};
    qsizetype i = 3;
    qint64 number = 0;
    while (i < line.size() && line.at(i) >= u'0' && line.at(i) <= u'9') {
        // A number past the most a section describes only needs to be told
        // as such.
        number = std::min<qint64>(number * 10 + (line.at(i).unicode() - u'0'),
                                  kMaxTextColumns + 1);
        ++i;
    }
    if (i == 3)
        return {};
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    if (i == line.size() || line.at(i) != u'=')
        return {};
    if (number < 1 || number > kMaxTextColumns)
        return {};
    return {int(number), line.sliced(i + 1)};
}

[[noreturn]] void raiseWriteError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: raiseError(70);     // Permission denied
    case ENOSPC: raiseError(61);    // Disk full
    default: raiseError(75);        // Path/File access error
    }
}

} // namespace

TextFormat readTextFormat(const QString& schemaPath, const QString& fileName)
{
    TextFormat format;
    QFile file(schemaPath);
    if (!file.open(QIODevice::ReadOnly))
        return format;
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    const QStringList lines = decodeWhole(file.readAll()).split(lineEnd);
    bool inSection = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(fileName, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.isEmpty())
            continue;
        if (const QString v = valueOf(line, u"ColNameHeader"_s); !v.isNull()) {
            format.colNameHeader = v.compare(u"True"_s, Qt::CaseInsensitive) == 0;
        } else if (const QString f = valueOf(line, u"Format"_s); !f.isNull()) {
            applyFormat(format, f);
        } else if (const ColumnLine column = columnLine(line); column.number > 0) {
            applyColumn(format, column.number, column.value.trimmed().toString());
        }
    }
    return format;
}

TextFormat stagedCopyFormat(int columns)
{
    TextFormat format;
    format.delimiter = u',';
    format.colNameHeader = false;
    for (int i = 1; i <= std::min(columns, kMaxTextColumns); ++i)
        format.columnNames.append(u"Col"_s + QString::number(i));
    return format;
}

bool isStagingSchema(const QString& schemaPath)
{
    QFile file(schemaPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark(kStagingMark);
    const QByteArray head = file.read(mark.size() + 2);
    return head == mark + "\r\n";
}

void writeSchemaIni(const QString& schemaPath, const QString& fileName, int columns)
{
    QByteArray text = kStagingMark + QByteArray("\r\n[") + fileName.toUtf8() + "]\r\n"
                      "ColNameHeader=False\r\n"
                      "Format=CSVDelimited\r\n"
                      "MaxScanRows=1\r\n";
    // Columns past the most a section describes are never read.
    for (int i = 1; i <= std::min(columns, kMaxTextColumns); ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "Col" + n + "=\"Col" + n + "\" Memo\r\n";
    }
    QSaveFile file(schemaPath);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        raiseWriteError(errno);
    // In a folder several accounts share, another's clean-up reads it.
    shareLikeItsFolder(file.handle(), QFileInfo(schemaPath).absolutePath());
    errno = 0;
    if (file.write(text) != text.size()) {
        const int error = errno;
        file.cancelWriting();
        raiseWriteError(error);
    }
    errno = 0;
    if (!file.commit())
        raiseWriteError(errno);
}

} // namespace pendrel
