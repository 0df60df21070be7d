#include "foundation/helpers/getsinglerecord.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/forms/forms.h"

#include <QLineEdit>

namespace pendrel {

namespace {

// The keys that complete: letters, digits and the space bar.
bool completingKey(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)
           || key == Qt::Key_Space;
}

// A table or field name as an SQL identifier.
QString quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A LIKE pattern that matches texts starting with `prefix` as it is written.
QString prefixPattern(const QString& prefix)
{
    QString pattern;
    pattern.reserve(prefix.size() + 1);
    for (QChar c : prefix) {
        if (c == u'\\' || c == u'%' || c == u'_')
            pattern += u'\\';
        pattern += c;
    }
    return pattern + u'%';
}

} // namespace

void GetSingleRecord(int KeyCode, const QString& TableName, const QString& FieldName,
                     QLineEdit* TextBox)
{
    runProcedure(u"GetSingleRecord", u"MISC", [&](Steps& step) {
        if (step.test(10, [&] { return TextBox->isReadOnly(); }))
            return;
        bool complete = false;
        step(20, [&] { complete = GetNOption(150, -1) == 1 && completingKey(KeyCode); });
        if (complete) {
            step(30, [&] {
                if (TextBox->hasSelectedText())
                    TextBox->setText(TextBox->text().left(TextBox->selectionStart()));
            });
            QString typed;
            step(40, [&] { typed = TextBox->text(); });
            // A query of its own: the shared household recordset and any row
            // lock held through it are left alone.
            dao::Recordset values;
            step(50, [&] {
                const QString field = quotedName(FieldName);
                values = MainDatabase.openRecordset(
                    QStringLiteral("select distinct %1 from %2 where %1 like ? escape '\\' "
                                   "order by %1")
                        .arg(field, quotedName(TableName)),
                    dao::RecordsetType::Snapshot, {prefixPattern(typed)});
            });
            if (step.test(60, [&] { return !values.eof(); })) {
                step(70, [&] {
                    const QString proposal = values.field(FieldName).toString();
                    const qsizetype added = qMax<qsizetype>(0, proposal.size() - typed.size());
                    TextBox->setText(typed + proposal.right(added));
                    TextBox->setSelection(int(typed.size()), int(added));
                });
            }
            step(80, [&] { values.close(); });
        }
        step(90, [] { DoEvents(); });
    });
}

} // namespace pendrel
