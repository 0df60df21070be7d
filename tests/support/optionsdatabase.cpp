/*
 * Creates a database file and gives it two tables with the same three columns, so that their rows
 * differ only in the type of the Option value: a double in NumberOptions, text in StringOptions.
 */
#include "tests/support/optionsdatabase.h"

#include "platform/dao/schemaeditor.h"

namespace pendrel::test {

namespace {

// The value's type is the one thing the two tables don't share.
dao::TableDef optionTable(const QString& name, dao::FieldType valueType)
{
    return {name,
            {{QStringLiteral("OptionNumber"), dao::FieldType::Long},
             {QStringLiteral("Option"), valueType, 255, false, true},
             {QStringLiteral("OptionDescription"), dao::FieldType::Text, 50, false, true}},
            {}};
}

} // namespace

dao::Database makeOptionsDatabase(const QString& path)
{
    dao::Database db = dao::Database::create(path);
    dao::SchemaEditor schema(db);
    schema.createTable(optionTable(QStringLiteral("NumberOptions"), dao::FieldType::Double));
    schema.createTable(optionTable(QStringLiteral("StringOptions"), dao::FieldType::Text));
    return db;
}

} // namespace pendrel::test
