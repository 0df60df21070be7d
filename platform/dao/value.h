#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <variant>

namespace pendrel::dao {

// A field's value as the database layer hands it out and takes it in: Null
// (distinct from the empty text), a whole number, a floating-point number, a
// text, a date and time, or bytes. True and false are the whole numbers -1
// and 0, as yes/no fields store them.
class Value
{
public:
    enum class Kind { Null, Integer, Double, Text, DateTime, Binary };

    Value() = default;
    Value(int v) : mData(qint64(v)) {}
    Value(long v) : mData(qint64(v)) {}
    Value(qint64 v) : mData(v) {}
    Value(double v) : mData(v) {}
    Value(bool v) : mData(qint64(v ? -1 : 0)) {}
    Value(const QString& v) : mData(v) {}
    Value(const QDateTime& v) : mData(v) {}
    Value(const QByteArray& v) : mData(v) {}
    Value(const char*) = delete;  // would silently become a bool; use a QString

    Kind kind() const { return Kind(mData.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Double; }

    // Conversions as the runtime makes them: Null raises 94 (Invalid use of
    // Null), a value that cannot convert raises 13 (Type mismatch).
    qint64 toLongLong() const;   // floating point rounds half to even
    double toDouble() const;
    bool toBool() const;         // any non-zero number is true
    QString toString() const;    // numbers in the C locale, dates as yyyy-MM-dd HH:mm:ss
    QDateTime toDateTime() const;
    QByteArray toBinary() const;

    // The text of a Text value without copying it; nullptr for other kinds.
    const QString* textIf() const { return std::get_if<QString>(&mData); }

    // The text, or the empty text for Null.
    QString toStringOrEmpty() const { return isNull() ? QString() : toString(); }

    bool operator==(const Value& other) const { return mData == other.mData; }

private:
    std::variant<std::monostate, qint64, double, QString, QDateTime, QByteArray> mData;
};

// The form in which a date and time is stored in a date field.
QString storedDateText(const QDateTime& value);
// A stored date text read back; an invalid QDateTime when it is not one.
QDateTime dateFromStoredText(const QString& text);

} // namespace pendrel::dao
