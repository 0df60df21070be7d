#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace pendrel {

// The column types of a legacy Jet table.
enum class JetType {
    YesNo,         // bool
    Byte,          // int, 0 to 255
    Integer,       // int, 16 bits
    Long,          // int, 32 bits
    Counter,       // int, 32 bits, numbered by the engine
    Currency,      // JetCurrency
    Single,        // float
    Double,        // double
    DateTime,      // QDateTime, local wall-clock time
    Text,          // QString
    Memo,          // QString
    Binary,        // QByteArray
    OleObject,     // QByteArray
    ReplicationId, // QUuid
    Decimal,       // QString, the exact decimal number ("-12.50")
};

// The name of a type as the legacy engine showed it ("Text", "Yes/No").
QString jetTypeName(JetType type);

// A column of a Jet table. Size: characters for Text, bytes for Binary and
// the fixed-size types, 0 for Memo and OLE objects.
struct JetColumn
{
    QString name;
    JetType type = JetType::Text;
    int size = 0;
};

// An index of a Jet table over its columns, in key order.
struct JetIndex
{
    QString name;
    QStringList columns;
    bool primary = false;
    bool unique = false;
};

// The local date and time that a Jet date value stands for: whole days since
// 30 December 1899, the fraction the time of day (positive also before that
// day), to the millisecond. Invalid outside the years 100 to 9999.
QDateTime jetDateTime(double value);

// An exact currency amount, as the file stores it: a whole number of
// ten-thousandths of the unit.
struct JetCurrency
{
    qint64 tenThousandths = 0;

    double toDouble() const { return double(tenThousandths) / 10000.0; }
    // The exact amount without trailing zeros ("3.5", "-0.0001", "12").
    QString toString() const;
    friend bool operator==(const JetCurrency&, const JetCurrency&) = default;
};

// Read-only access to a legacy Jet 3 or Jet 4 database file (".mdb"): its user
// tables, their columns and indexes, and their rows with typed values. The
// file is never written. Whatever of a damaged file cannot be read raises
// 3049. libmdb, which it reads through, has no checks of its own against
// some damage (it may crash or loop): the program uses this class only in a
// process of its own (see jetfilecopy.h).
//
// A row is a list of values in column order; a Null value is an invalid
// QVariant (distinct from an empty text). Table names are matched without
// regard to case.
class JetReader
{
public:
    enum class Version { Jet3, Jet4 };

    // Opens the file and reads its catalogue. Raises 3024 when it does not
    // exist, 3051 when it cannot be opened, 3343 when it is not a Jet 3 or
    // Jet 4 database and 3049 when it is one that is damaged.
    explicit JetReader(const QString& path);
    ~JetReader();

    JetReader(const JetReader&) = delete;
    JetReader& operator=(const JetReader&) = delete;

    const QString& path() const { return mPath; }
    Version version() const;

    // The user tables in the order the file lists them, system tables left out.
    QStringList tables() const;

    // The table's columns in their order. Unknown tables raise 3078.
    QList<JetColumn> columns(const QString& table) const;

    // The table's indexes (relationship indexes left out).
    QList<JetIndex> indexes(const QString& table) const;

    // Hands every row of the table, in stored order, to visit.
    void readRows(const QString& table, const std::function<void(const QVariantList&)>& visit) const;

    // Every row of the table, in stored order.
    QList<QVariantList> rows(const QString& table) const;

private:
    struct Private;
    QString mPath;
    std::unique_ptr<Private> d;
};

} // namespace pendrel

Q_DECLARE_METATYPE(pendrel::JetCurrency)
