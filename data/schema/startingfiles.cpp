#include "data/schema/startingfiles.h"

#include "data/schema/schema.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <QFile>

#include <filesystem>
#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::schema {

namespace {

struct NumberSetting
{
    int number;
    double value;
};

// The numeric settings that the upgrade chain leaves in a database it brings
// up from the base layout (report items and layout, margins, label items,
// list sorts), so that a new installation starts as an upgraded one does.
constexpr NumberSetting kStartingNumberOptions[] = {
    {9, 0},    {10, 1},   {11, 1},    {13, 1},    {15, 1},   {18, 1},   {28, 0},
    {29, 5},   {50, 1},   {52, 0},    {53, 0},    {54, 0},   {55, 0},   {60, 1},
    {61, 1},   {62, 1},   {63, 1},    {100, 1},   {101, 1},  {102, 1},  {103, 0},
    {142, 1},  {143, 1},  {144, 1},   {145, 0},   {200, 500}, {201, 500}, {202, 1000},
    {203, 1000}, {313, 1}, {314, 1},  {525, 5},
};

void addNumberOption(dao::Recordset& rs, int number, double value,
                     const QString& description = QString())
{
    rs.addNew();
    rs.setField(u"OptionNumber"_s, dao::Value(number));
    rs.setField(u"Option"_s, dao::Value(value));
    if (!description.isNull())
        rs.setField(u"OptionDescription"_s, dao::Value(description));
    rs.update();
}

void addNumberSettings(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(u"NumberOptions"_s);
    for (const NumberSetting& setting : kStartingNumberOptions)
        addNumberOption(rs, setting.number, setting.value);
}

// The main database's own rows: the country row of the label options and the
// default captions of the custom fields.
void addMainDatabaseOptions(dao::Database& db)
{
    dao::Recordset numbers = db.openRecordset(u"NumberOptions"_s);
    addNumberOption(numbers, 4, 0, u"Include Country in Label"_s);
    dao::Recordset texts = db.openRecordset(u"StringOptions"_s);
    for (int first : {500, 510}) {
        for (int i = 0; i < 5; ++i) {
            texts.addNew();
            texts.setField(u"OptionNumber"_s, dao::Value(first + i));
            texts.setField(u"Option"_s, dao::Value(u"Custom%1"_s.arg(i + 1)));
            texts.setField(u"OptionDescription"_s, dao::Value(QString(u""_s)));
            texts.update();
        }
    }
}

// Makes a new database file at `path` through `fill`, under a temporary name
// first, and renames it into place.
void writeDatabaseFile(const QString& path, const std::function<void(dao::Database&)>& fill)
{
    const QString temporary = path + u".new"_s;
    QFile::remove(temporary);
    try {
        dao::OpenOptions options;
        options.exclusive = true;
        options.sharedFolder = true;   // one file, no write-ahead log beside it
        dao::Database db = dao::Database::create(temporary, options);
        fill(db);
        db.close();
        // Readable by every user of an installation.
        QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                            QFile::encodeName(path).toStdString(), error);
    if (error) {
        QFile::remove(temporary);
        raiseError(75);   // Path/File access error
    }
}

} // namespace

void addSampleHousehold(dao::Database& db)
{
    dao::Recordset roof = db.openRecordset(u"Roof"_s);
    roof.addNew();
    roof.setField(u"RoofNumber"_s, dao::Value(1));
    roof.setField(u"RoofName"_s, dao::Value(QString::fromUtf16(kSampleRoofName)));
    roof.setField(u"sortName"_s, dao::Value(QString::fromUtf16(kSampleSortName)));
    roof.setField(u"LastName"_s, dao::Value(u"Smith"_s));
    roof.update();
    dao::Recordset types = db.openRecordset(u"RoofTypeAssignment"_s);
    types.addNew();
    types.setField(u"RoofNumber"_s, dao::Value(1));
    types.setField(u"RoofType"_s, dao::Value(0));
    types.update();
}

void writeStartingMainDatabase(const QString& path)
{
    writeDatabaseFile(path, [](dao::Database& db) {
        createMainDatabase(db);
        dao::TransactionGuard transaction(db);
        addMainDatabaseOptions(db);
        addNumberSettings(db);
        addSampleHousehold(db);
        transaction.commit();
    });
}

void writeStartingOptionsDatabase(const QString& path)
{
    writeDatabaseFile(path, [](dao::Database& db) {
        createOptionsDatabase(db);
        dao::TransactionGuard transaction(db);
        addNumberSettings(db);
        transaction.commit();
    });
}

void writeStartingImagesDatabase(const QString& path)
{
    writeDatabaseFile(path, [](dao::Database& db) { ensureImagesTables(db); });
}

} // namespace pendrel::schema
