#include "exchange/import/sourcedatabase.h"

#include "data/legacy/jetconversion.h"
#include "data/legacy/jetreadingcopy.h"
#include "data/opening/openingmessages.h"
#include "foundation/dates/dates.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/fielddef.h"
#include "platform/dao/statement.h"
#include "platform/shellfolders/regularfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace pendrel {

SourceColumns::SourceColumns(QStringList names) : mNames(std::move(names))
{
    for (int i = 0; i < mNames.size(); ++i) {
        mExact.insert(mNames.at(i), i);
        mIndex.insert(mNames.at(i).toLower(), i);
    }
}

int SourceColumns::indexOf(const QString& name) const
{
    const auto exact = mExact.constFind(name);
    if (exact != mExact.constEnd())
        return *exact;
    return mIndex.value(name.toLower(), -1);
}

SourceRow::SourceRow(std::shared_ptr<const SourceColumns> columns, QList<dao::Value> values,
                     QList<bool> storedDates)
    : mColumns(std::move(columns)), mValues(std::move(values)),
      mStoredDates(std::move(storedDates))
{
}

bool SourceRow::has(const QString& column) const
{
    return mColumns->indexOf(column) >= 0;
}

const dao::Value& SourceRow::value(const QString& column) const
{
    const int index = mColumns->indexOf(column);
    if (index < 0 || index >= mValues.size())
        dao::raiseDao(dao::ItemNotFound, column);
    return valueAt(index);
}

const dao::Value& SourceRow::valueAt(int index) const
{
    if (index < 0 || index >= mValues.size())
        dao::raiseDao(dao::ItemNotFound);
    if (index < mStoredDates.size() && mStoredDates.at(index)) {
        // Turning a stored date into local time is dear; most of a row's
        // dates are never asked for.
        mStoredDates[index] = false;
        if (const QString* text = mValues.at(index).textIf()) {
            const QDateTime date = dao::dateFromStoredText(*text);
            if (date.isValid())
                mValues[index] = dao::Value(date);
        }
    }
    return mValues.at(index);
}

namespace {

// A stored date text of the usual form "yyyy-MM-dd HH:mm:ss", read without
// making a local date and time of it; false for any other text.
bool readStoredDate(const QString& text, QDate& date, QTime& time)
{
    if (text.size() != 19 || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u' '
        || text.at(13) != u':' || text.at(16) != u':')
        return false;
    const auto number = [&](int from, int digits, int& out) {
        out = 0;
        for (int i = from; i < from + digits; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)
        || !number(11, 2, hour) || !number(14, 2, minute) || !number(17, 2, second))
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return date.isValid() && time.isValid();
}

// A date and time as an import record's text: the short date, and the time
// of day when there is one.
QString dateText(const QDate& date, const QTime& time)
{
    const QLocale locale;
    QString text = locale.toString(date, shortDateFormat(locale));
    if (time != QTime(0, 0))
        text += u' ' + locale.toString(time, QLocale::ShortFormat);
    return text;
}

} // namespace

QString SourceRow::text(const QString& column) const
{
    // A date still in its stored form gives its text without the dear turn
    // into local time.
    const int index = mColumns->indexOf(column);
    if (index >= 0 && index < mStoredDates.size() && mStoredDates.at(index))
        if (const QString* stored = mValues.at(index).textIf()) {
            QDate date;
            QTime time;
            if (readStoredDate(*stored, date, time))
                return dateText(date, time);
        }
    return sourceText(value(column));
}

QString sourceText(const dao::Value& value)
{
    if (value.isNull())
        return QString();
    if (value.kind() == dao::Value::Kind::DateTime) {
        const QDateTime when = value.toDateTime();
        return dateText(when.date(), when.time());
    }
    return value.toString();
}

namespace {

class SqliteSource : public SourceDatabase
{
public:
    // `copy`: the reading copy of a legacy file that the path names, kept
    // as long as the source.
    explicit SqliteSource(const QString& path, std::unique_ptr<JetReadingCopy> copy = {})
        : mCopy(std::move(copy))
    {
        // Nothing is left beside the file, which may lie where the user may
        // only read. A file of a later version is explained in one box.
        dao::OpenOptions options;
        options.untouched = true;
        try {
            mDb = dao::Database(path, options);
        } catch (const AppError& error) {
            if (error.number() == dao::UnknownTextOrder)
                throw laterVersionFile(path, u"Nothing has been imported."_s);
            throw;
        }
        // A damaged catalogue shows now, not half way through the run.
        dao::Statement check(*mDb.connection(), u"select count(*) from sqlite_master"_s,
                             dao::SqlContext::Read);
        check.step();
    }

    bool hasTable(const QString& table) const override { return !tableName(table).isEmpty(); }

    qint64 rowCount(const QString& table) const override
    {
        dao::Statement count(*mDb.connection(),
                             u"select count(*) from "_s + dao::quoteName(existing(table)),
                             dao::SqlContext::Read);
        return count.step() ? count.value(0).toLongLong() : 0;
    }

    void readRows(const QString& table,
                  const std::function<bool(const SourceRow&)>& visit) const override
    {
        read(u"select * from "_s + dao::quoteName(existing(table)), visit);
    }

    QList<SourceRow> rowsWhere(const QString& table, const QString& column,
                               qint64 key) const override
    {
        QList<SourceRow> result;
        read(
            lookupSql(table, column),
            [&](const SourceRow& row) {
                result.append(row);
                return true;
            },
            {dao::Value(key)});
        return result;
    }

private:
    // The select of one key's rows. The file is only read, so it gets no
    // index: the keys and row ids go once into an indexed temporary table,
    // which keeps a lookup per household from scanning the whole table.
    QString lookupSql(const QString& table, const QString& column) const
    {
        // A run asks with the same few names once per household.
        for (const Lookup& known : mKnownLookups)
            if (known.table == table && known.column == column)
                return known.sql;
        const QString sql = makeLookup(table, column);
        mKnownLookups.append({table, column, sql});
        return sql;
    }

    QString makeLookup(const QString& table, const QString& column) const
    {
        const QString id = table.toLower() + u'\n' + column.toLower();
        const auto found = mLookups.constFind(id);
        if (found != mLookups.constEnd())
            return *found;
        const QString name = existing(table);
        const QString keyColumn = columnName(name, column);
        const QString lookup = u"import_lookup_"_s + QString::number(mLookups.size());
        const auto run = [this](const QString& sql) {
            dao::Statement(*mDb.connection(), sql, dao::SqlContext::Schema).run();
        };
        run(u"create temp table "_s + lookup + u" (k, r)"_s);
        run(u"insert into temp."_s + lookup + u" select "_s + dao::quoteName(keyColumn)
            + u", rowid from main."_s + dao::quoteName(name));
        run(u"create index temp."_s + lookup + u"_k on "_s + lookup + u" (k, r)"_s);
        // Joined rather than "rowid in (select ...)", which would build a
        // temporary table for every household.
        const QString sql = u"select t.* from temp."_s + lookup + u" l cross join main."_s
                            + dao::quoteName(name) + u" t on t.rowid = l.r where l.k = ? "_s
                            u"order by l.r"_s;
        mLookups.insert(id, sql);
        return sql;
    }

    // The table's name as stored; empty when there is none.
    QString tableName(const QString& table) const
    {
        dao::Statement find(*mDb.connection(),
                            u"select name from sqlite_master where type in ('table', 'view') "
                            u"and lower(name) = lower(?)"_s,
                            dao::SqlContext::Read, {dao::Value(table)});
        return find.step() ? find.value(0).toString() : QString();
    }

    QString existing(const QString& table) const
    {
        const QString name = tableName(table);
        if (name.isEmpty())
            dao::raiseDao(dao::TableNotFound, table);
        return name;
    }

    QString columnName(const QString& table, const QString& column) const
    {
        dao::Statement info(*mDb.connection(), u"select * from "_s + dao::quoteName(table),
                            dao::SqlContext::Read);
        for (int i = 0; i < info.columnCount(); ++i)
            if (info.columnName(i).compare(column, Qt::CaseInsensitive) == 0)
                return info.columnName(i);
        dao::raiseDao(dao::ItemNotFound, column);
    }

    // The columns and their field types of a statement's rows, worked out
    // once per statement text: a run reads one household's rows at a time.
    struct Shape
    {
        std::shared_ptr<const SourceColumns> columns;
        QList<dao::FieldType> types;
    };

    void read(const QString& sql, const std::function<bool(const SourceRow&)>& visit,
              const QList<dao::Value>& params = {}) const
    {
        dao::Statement rows(*mDb.connection(), sql, dao::SqlContext::Read, params);
        const int count = rows.columnCount();
        auto shape = mShapes.find(sql);
        if (shape == mShapes.end() || shape->columns->names().size() != count) {
            QStringList names;
            QList<dao::FieldType> types;
            for (int i = 0; i < count; ++i) {
                names.append(rows.columnName(i));
                const QString declared = rows.declaredType(i);
                types.append(declared.isEmpty() ? dao::FieldType::Undefined
                                                : dao::typeFromDeclared(declared));
            }
            shape = mShapes.insert(sql,
                                   Shape{std::make_shared<const SourceColumns>(names), types});
        }
        const auto& columns = shape->columns;
        const auto& types = shape->types;
        while (rows.step()) {
            QList<dao::Value> values;
            QList<bool> storedDates;
            values.reserve(count);
            for (int i = 0; i < count; ++i) {
                if (types.at(i) == dao::FieldType::DateTime) {
                    const dao::Value stored = rows.value(i, dao::FieldType::Undefined);
                    if (stored.textIf()) {
                        if (storedDates.isEmpty())
                            storedDates.resize(count, false);
                        storedDates[i] = true;
                        values.append(stored);
                        continue;
                    }
                }
                values.append(rows.value(i, types.at(i)));
            }
            if (!visit(SourceRow(columns, std::move(values), std::move(storedDates))))
                return;
        }
    }

    struct Lookup
    {
        QString table, column, sql;
    };

    std::unique_ptr<JetReadingCopy> mCopy;   // goes after the database is closed
    dao::Database mDb;
    mutable QHash<QString, QString> mLookups;
    mutable QList<Lookup> mKnownLookups;   // as asked
    mutable QHash<QString, Shape> mShapes;   // by statement text
};

} // namespace

std::unique_ptr<SourceDatabase> SourceDatabase::open(const QString& path, LegacyFileOf legacyOwner)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        dao::raiseDao(dao::FileNotFound, path);
    // A pipe, a socket or a device is no database, and is never waited on.
    QFile file;
    if (!openRegularFile(file, path))
        dao::raiseDao(errno == ENXIO ? dao::UnrecognizedFormat : dao::CannotOpen, path);
    const QByteArray start = file.read(16);
    file.close();
    if (start == QByteArrayView("SQLite format 3\0", 16))
        return std::make_unique<SqliteSource>(path);
    if (isJetDatabaseFile(path)) {
        // A legacy file is read from a copy in the program's format, made by
        // a process of its own: a damaged file raises 3049 here, and never
        // crashes or hangs the import.
        auto copy = std::make_unique<JetReadingCopy>(path, legacyOwner);
        const QString copyPath = copy->path();
        return std::make_unique<SqliteSource>(copyPath, std::move(copy));
    }
    dao::raiseDao(dao::UnrecognizedFormat, path);
}

} // namespace pendrel
