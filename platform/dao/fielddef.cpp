/*
 * Maps field types to byte sizes and to the type names written in SQL column declarations, and
 * maps declared names back to field types. declaredType() takes the length of a text column from
 * fieldSize(), so both apply the same default. typeFromDeclared() tries the text forms first,
 * since they carry a length, and then compares the remaining names whole. The functions keep no
 * state between calls except one compiled pattern.
 */
#include "platform/dao/fielddef.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

int fieldSize(FieldType type, int textSize)
{
    switch (type) {
    // A length of zero or less means none was given, so declaredType(FieldType::Text, 0) also
    // declares the default length.
    case FieldType::Text: return textSize > 0 ? textSize : kDefaultTextSize;
    case FieldType::Byte:
    case FieldType::YesNo: return 1;
    case FieldType::Integer: return 2;
    case FieldType::Long:
    case FieldType::Counter:
    case FieldType::Single: return 4;
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::DateTime: return 8;
    // Zero here means that the type has no fixed size, not that its values are empty.
    case FieldType::Memo:
    case FieldType::LongBinary:
    case FieldType::Undefined: return 0;
    }
    return 0;
}

QString declaredType(FieldType type, int textSize)
{
    switch (type) {
    case FieldType::Text: return u"TEXT(%1)"_s.arg(fieldSize(type, textSize));
    case FieldType::Memo: return u"LONGTEXT"_s;
    case FieldType::Byte: return u"TINYINT"_s;
    case FieldType::Integer: return u"SMALLINT"_s;
    case FieldType::Long: return u"INTEGER"_s;
    case FieldType::Single: return u"FLOAT"_s;
    case FieldType::Double: return u"DOUBLE"_s;
    case FieldType::Currency: return u"CURRENCY"_s;
    case FieldType::DateTime: return u"DATETIME"_s;
    case FieldType::YesNo: return u"BOOLEAN"_s;
    // The words after INTEGER are column constraints, which SQLite leaves out of the declared
    // type. A counter column therefore reads back through typeFromDeclared() as Long, and telling
    // the two apart needs more than the type name.
    case FieldType::Counter: return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    case FieldType::LongBinary: return u"LONGBINARY"_s;
    case FieldType::Undefined: break;
    }
    return QString();
}

namespace {

// Accepts the space and tab through carriage return, the same set that \s matches in the pattern
// of typeFromDeclared().
bool isAsciiSpace(QChar c)
{
    return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}

// "TEXT(n)" with blanks anywhere between its parts, read without a regular
// expression since every recordset reads the types of all its columns;
// false for any other text, which then goes the general way.
bool readTextType(QStringView declared, int* textSize)
{
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < declared.size() && isAsciiSpace(declared[i]))
            ++i;
    };
    skipSpaces();
    if (declared.size() - i < 4 || declared.mid(i, 4).compare(u"TEXT", Qt::CaseInsensitive) != 0)
        return false;
    i += 4;
    skipSpaces();
    if (i >= declared.size() || declared[i] != u'(')
        return false;
    ++i;
    skipSpaces();
    // For "TEXT( 50 )" digits is 6 and the loop stops at 8, so number is "50".
    const qsizetype digits = i;
    while (i < declared.size() && declared[i] >= u'0' && declared[i] <= u'9')
        ++i;
    if (i == digits)
        return false;
    const QStringView number = declared.mid(digits, i - digits);
    skipSpaces();
    if (i >= declared.size() || declared[i] != u')')
        return false;
    ++i;
    skipSpaces();
    // Anything after the bracket, as in "TEXT(50) X", rejects the whole text.
    if (i != declared.size())
        return false;
    // Set only once the whole text has matched, so a failed read leaves the caller's value alone.
    // Digits too large for an int give 0.
    if (textSize)
        *textSize = number.toInt();
    return true;
}

} // namespace

FieldType typeFromDeclared(const QString& declared, int* textSize)
{
    if (readTextType(declared, textSize))
        return FieldType::Text;
    static const QRegularExpression text(u"^\\s*TEXT\\s*\\(\\s*(\\d+)\\s*\\)\\s*$"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = text.match(declared);
    if (match.hasMatch()) {
        if (textSize)
            *textSize = match.captured(1).toInt();
        return FieldType::Text;
    }
    // Case and outer blanks don't matter, but the name must otherwise match exactly: "TEXT"
    // without a length ends as Undefined. textSize stays untouched from here on.
    const QString upper = declared.trimmed().toUpper();
    if (upper == u"LONGTEXT") return FieldType::Memo;
    if (upper == u"TINYINT") return FieldType::Byte;
    if (upper == u"SMALLINT") return FieldType::Integer;
    if (upper == u"INTEGER") return FieldType::Long;
    if (upper == u"FLOAT") return FieldType::Single;
    if (upper == u"DOUBLE") return FieldType::Double;
    if (upper == u"CURRENCY") return FieldType::Currency;
    if (upper == u"DATETIME") return FieldType::DateTime;
    if (upper == u"BOOLEAN") return FieldType::YesNo;
    if (upper == u"LONGBINARY") return FieldType::LongBinary;
    return FieldType::Undefined;
}

} // namespace pendrel::dao
