/*
 * Brings the database export's template up to date in two steps, each of which looks first and
 * writes later. The look copies what matters into a TemplateState and lets go of the file; the
 * decision is made from that copy alone. Only then is the file opened exclusively, and the version
 * row and the layout of Roof change in one transaction.
 */
#include "data/upgrade/exporttemplate.h"

#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "platform/dao/database.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/shellfolders/pathnames.h"

#include <QDate>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel::upgrade {

namespace {

// What a step needs to know of the template before it decides to write.
struct TemplateState
{
    std::optional<double> version;   // none when the table has no row
    bool hasRoofTypeIndex = false;
};

TemplateState readTemplate(const QString& path)
{
    dao::OpenOptions options;
    options.readOnly = true;
    dao::Database db(path, options);
    TemplateState state;
    dao::Statement row(*db.connection(),
                       u"select ProgramVersion from ProgramVersion order by rowid limit 1"_s,
                       dao::SqlContext::Read);
    // A null version counts as 0, not as a missing row, so the row is later updated and no second
    // one is inserted.
    if (row.step())
        state.version = row.value(0).isNull() ? 0.0 : row.value(0).toDouble();
    for (const dao::IndexDef& index : dao::SchemaEditor(db).indexes(u"Roof"_s))
        if (index.name == u"RoofType")
            state.hasRoofTypeIndex = true;
    return state;
}

dao::Database openForWriting(const QString& path)
{
    dao::OpenOptions options;
    options.exclusive = true;
    // The template keeps its rollback journal, because a write-ahead log needs side files that a
    // read-only folder cannot take.
    options.keepJournalMode = true;
    return dao::Database(path, options);
}

void addVersionRow(dao::Database& db, double version, const QDate& date)
{
    db.execute(u"insert into ProgramVersion (ProgramVersion, versiondate) values (?, ?)"_s,
               {dao::Value(version), dao::Value(date.startOfDay())});
}

void setVersionRow(dao::Database& db, double version, const QDate& date)
{
    // The lowest rowid is the row readTemplate looks at, so the version tested is the version
    // changed.
    db.execute(u"update ProgramVersion set ProgramVersion = ?, versiondate = ? "
               u"where rowid = (select min(rowid) from ProgramVersion)"_s,
               {dao::Value(version), dao::Value(date.startOfDay())});
}

} // namespace

QString exportTemplateUpgradePath()
{
    return resolvePathCase(ProgramFolder + u"data/export.mdb"_s);
}

void upgradeExportTemplate20(Steps& step, int line, const QString& path)
{
    if (!FileExists(path))
        return;
    TemplateState state;
    // Stays false when the reading fails; otherwise the empty state would pass for a template
    // without a version row.
    bool read = false;
    step(line, [&] {
        state = readTemplate(path);
        read = true;
    });
    if (!read || (state.version && *state.version >= 2))
        return;
    step(line + 1, [&] {
        dao::Database db = openForWriting(path);
        db.beginTrans();
        // An empty table gets a row of version 1 first, since the update below needs a row to act
        // on; it ends as 2.
        if (!state.version)
            addVersionRow(db, 1, QDate(1999, 1, 1));
        setVersionRow(db, 2, QDate(2004, 10, 1));
        dao::SchemaEditor(db).addField(u"Roof"_s,
                                       {u"Cell"_s, dao::FieldType::Text, 25, false, true});
        db.commitTrans();
    });
}

void upgradeExportTemplate30(Steps& step, int line, const QString& path)
{
    if (!FileExists(path))
        return;
    TemplateState state;
    bool read = false;
    step(line, [&] {
        state = readTemplate(path);
        read = true;
    });
    // Version 3 with the index still there loses index and field but keeps its row; version 2
    // without the index only gets the new row.
    const bool versionDue = !state.version || *state.version < 3;
    if (!read || (!state.hasRoofTypeIndex && !versionDue))
        return;
    step(line + 1, [&] {
        dao::Database db = openForWriting(path);
        db.beginTrans();
        if (state.hasRoofTypeIndex) {
            dao::SchemaEditor editor(db);
            // The index goes first, so that it no longer stands on the field when that is deleted.
            editor.deleteIndex(u"Roof"_s, u"RoofType"_s);
            editor.deleteField(u"Roof"_s, u"RoofType"_s);
        }
        if (!state.version)
            addVersionRow(db, 3, QDate(2005, 3, 1));
        else if (versionDue)
            setVersionRow(db, 3, QDate(2005, 3, 1));
        db.commitTrans();
    });
}

} // namespace pendrel::upgrade
