#pragma once

#include <QtGlobal>

namespace pendrel {

namespace dao {
class Database;
}

// The rows that writes of the program's settings (the number and text
// options) changed through a database's open connection, out of all the
// rows its writes changed: readings of the other tables, which no setting
// alters, stay as they were for them.
qint64 settingsChanges(const dao::Database& db);

// Counts the rows changed through the database's connection while it lives
// as changes of settings.
class SettingsWrite
{
public:
    explicit SettingsWrite(dao::Database& db);
    ~SettingsWrite();
    SettingsWrite(const SettingsWrite&) = delete;
    SettingsWrite& operator=(const SettingsWrite&) = delete;

private:
    dao::Database& mDb;
    qint64 mBefore;
};

} // namespace pendrel
