#pragma once

#include <QString>
#include <QStringList>

namespace pendrel::dao {

// The field types of the engine. Each has its own declared SQLite column type,
// from which it is read back: Text "TEXT(size)", Memo "LONGTEXT", Byte
// "TINYINT", Integer "SMALLINT", Long "INTEGER", Single "FLOAT", Double
// "DOUBLE", Currency "CURRENCY", DateTime "DATETIME" (stored as the text
// yyyy-MM-dd HH:mm:ss), YesNo "BOOLEAN" (-1 or 0, never Null), LongBinary
// "LONGBINARY" (bytes). Counter is a long integer that the database gives
// each new row, the table's key: "INTEGER PRIMARY KEY AUTOINCREMENT", so that
// a number once given is never given again, also after its row is deleted
// (a table has at most one). Undefined stands for a column of any other
// declared type, read as SQLite holds it.
enum class FieldType { Undefined, Text, Memo, Byte, Integer, Long, Single, Double, Currency,
                       DateTime, YesNo, Counter, LongBinary };

// The size a text field gets when none is given.
inline constexpr int kDefaultTextSize = 255;

// A field's definition: its type, the size of a text, and whether it must hold
// a value (Required) and may hold the empty text (AllowZeroLength). As in the
// engine, a new text field refuses the empty text unless AllowZeroLength is set.
struct FieldDef
{
    QString name = {};
    FieldType type = FieldType::Text;
    int size = 0;                  // characters of a Text field; 0 takes kDefaultTextSize
    bool required = false;
    bool allowZeroLength = false;
};

// An index as the engine knows it: its own name (unique within its table
// only), its fields in order and its flags. Primary implies Unique and Required.
struct IndexDef
{
    QString name = {};
    QStringList fields = {};
    bool primary = false;
    bool unique = false;
    bool required = false;
};

// A table to create: its fields in order and its indexes.
struct TableDef
{
    QString name = {};
    QList<FieldDef> fields = {};
    QList<IndexDef> indexes = {};
};

// The engine's storage size of a field of that type (Text: its size).
int fieldSize(FieldType type, int textSize);

// The declared SQLite column type of a field, and the field type and text
// size read back from a declared type.
QString declaredType(FieldType type, int textSize);
FieldType typeFromDeclared(const QString& declared, int* textSize = nullptr);

} // namespace pendrel::dao
