/*
 * Reads address types from the main database in two ways. GetTypes joins the descriptions assigned
 * to one household into a single text, while both LoadRoofTypes overloads append the whole type
 * table to a box. The overloads wrap their box in a small target struct with an add() of the same
 * shape, so that one template holds the query and the loop for both. Each loop tests eof() before
 * it reads a row.
 */
#include "foundation/helpers/rooftypes.h"

#include "foundation/errors/steps.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"

#include <QComboBox>
#include <QListWidget>

namespace pendrel {

namespace {

const QString kNoTypes = QStringLiteral("No Types Assigned");

// Adds entries to a list box; a sorted box puts them where they belong.
struct ListTarget
{
    QListWidget* box;
    void add(const QString& text, int32_t number, bool selected) const
    {
        auto* item = new QListWidgetItem(text);
        item->setData(RoofTypeNumberRole, number);
        box->addItem(item);
        // The item must be in the list by now: a QListWidgetItem keeps its selection in its list
        // widget, so setSelected() before addItem() would have no effect.
        item->setSelected(selected);
    }
};

// Adds entries to a combo box, which keeps no selection per entry.
struct ComboTarget
{
    QComboBox* box;
    void add(const QString& text, int32_t number, bool) const
    {
        box->addItem(text, number);
    }
};

template <class Target>
void loadRoofTypes(const Target& target, bool AddNoTypes, bool SelectAll)
{
    runProcedure(u"LoadRoofTypes", u"MISC", [&](Steps& step) {
        if (step.test(10, [&] { return AddNoTypes; }))
            step(20, [&] { target.add(kNoTypes, 0, SelectAll); });
        dao::Recordset types;
        step(30, [&] {
            types = MainDatabase.openRecordset(
                QStringLiteral("select * from rooftype order by description"),
                dao::RecordsetType::Snapshot);
        });
        while (!step.test(40, [&] { return types.eof(); })) {
            step(50, [&] {
                target.add(types.field(QStringLiteral("Description")).toString(),
                           int32_t(types.field(QStringLiteral("RoofTypeNumber")).toLongLong()),
                           SelectAll);
            });
            step(60, [&] { types.moveNext(); });
        }
    });
}

} // namespace

QString GetTypes(int32_t RoofNumber, int32_t& LastType, int32_t& Count)
{
    QString result;
    runProcedure(u"GetTypes", u"MISC", [&](Steps& step) {
        QString text;
        dao::Recordset rows;
        step(10, [&] {
            // Both tables must match, so an assignment whose number has no row in RoofType adds
            // neither text nor count.
            rows = MainDatabase.openRecordset(
                QStringLiteral("Select * from RoofTypeAssignment, RoofType where RoofNumber = ? "
                               "and rooftype.rooftypenumber = rooftypeassignment.rooftype"),
                dao::RecordsetType::Snapshot, {RoofNumber});
        });
        while (!step.test(20, [&] { return rows.eof(); })) {
            step(30, [&] {
                // Count is added to, not reset: 2 on entry and three rows give 5. LastType is
                // overwritten by each row.
                ++Count;
                LastType = int32_t(rows.field(QStringLiteral("RoofType")).toLongLong());
                text += rows.field(QStringLiteral("Description")).toStringOrEmpty()
                        + QStringLiteral(", ");
            });
            step(40, [&] { rows.moveNext(); });
        }
        step(50, [&] {
            // Each description brought its own ", " along, so "A, B, " becomes "A, B" here;
            // without rows the text is empty and stays so.
            if (text.size() > 2)
                text.chop(2);
        });
        step(60, [&] { result = text; });
    });
    return result;
}

void LoadRoofTypes(QListWidget* box, bool AddNoTypes, bool SelectAll)
{
    loadRoofTypes(ListTarget{box}, AddNoTypes, SelectAll);
}

void LoadRoofTypes(QComboBox* box, bool AddNoTypes, bool SelectAll)
{
    loadRoofTypes(ComboTarget{box}, AddNoTypes, SelectAll);
}

} // namespace pendrel
