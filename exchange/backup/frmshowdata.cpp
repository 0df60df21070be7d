/*
 * Shows the tables of one database file as lists in a dialog, one tab to a table. ViewData opens
 * the file into ThisDB, builds the tabs and loads the first table; a click on a tab ends in
 * RunSQL, which reads that table from the same open database. Every value is turned into text
 * first, and ViewerRowsModel then serves those strings, so painting and scrolling never go back to
 * the file. The tabs and tabKeys run in parallel and must change together. ThisDB stays open
 * between clicks, until the Close button or the unloading closes it.
 */
#include "exchange/backup/frmshowdata.h"

#include "data/opening/openingmessages.h"
#include "foundation/dates/dates.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/helpers/listhelpers.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "platform/forms/dialogkeys.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"
#include "platform/shellfolders/pathnames.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include <algorithm>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"frmShowData"_s;

// A field's value as the list shows it: Null empty, yes/no as True or
// False, dates in the short date form.
QString shownText(const dao::Value& value, dao::FieldType type)
{
    // Tested before the type, so that a yes/no field without a value shows blank instead of False.
    if (value.isNull())
        return QString();
    switch (type) {
    case dao::FieldType::YesNo:
        return value.toBool() ? u"True"_s : u"False"_s;
    case dao::FieldType::DateTime:
        return FormatDate(QVariant(value.toDateTime()));
    default:
        return value.toString();
    }
}

} // namespace

// Each column keeps the position of its field in fieldNames, since skipped fields make the two
// counts differ. Outside the Office edition, a roof query over RoofNumber, SortName, RoofName
// drops the first and gives {1, "SortName"} and {2, "Listing"}.
QList<ViewerColumn> viewerColumns(const QStringList& fieldNames, const QString& sqlText, bool office)
{
    // The entries must be in lower case: field names are lowered before they are looked up here,
    // so one with a capital would never match.
    static const QStringList kHomeHouseholds = {
        u"sortname"_s, u"roofname"_s, u"address1"_s, u"address2"_s, u"city"_s, u"state"_s, u"zip"_s,
        u"country"_s, u"phone"_s, u"fax"_s, u"email"_s, u"anniversary"_s, u"notes"_s, u"cell"_s};
    static const QStringList kHomeOthers = {u"firstname"_s, u"lastname"_s, u"work"_s, u"workphone"_s,
                                            u"birthdate"_s, u"email"_s, u"notes"_s};
    // Looks at the whole statement, so any table with "roof" in its name, in any letter case, gets
    // the household list.
    const bool households = sqlText.toLower().contains(u"roof"_s);
    QList<ViewerColumn> columns;
    for (int i = 0; i < fieldNames.size(); ++i) {
        const QString name = fieldNames.at(i).toLower();
        if (!office && !(households ? kHomeHouseholds : kHomeOthers).contains(name))
            continue;
        // The field's own spelling stands unless a caption below replaces it. Of these, "Listing
        // Index", "Selected" and "Listed" can appear only in the Office edition, as the lists
        // above leave their fields out.
        QString header = fieldNames.at(i);
        if (name == u"roofnumber")
            header = u"Listing Index"_s;
        else if (name == u"roofname")
            header = u"Listing"_s;
        else if (name == u"roofselected")
            header = u"Selected"_s;
        else if (name == u"rooflisted")
            header = u"Listed"_s;
        else if (name == u"anniversary")
            header = office ? u"Anniversary"_s : u"Important Date"_s;
        columns.append({i, header});
    }
    return columns;
}

// Headers and rows must both change between the begin and end calls: the view then drops its old
// indexes and asks for the new sizes together.
void ViewerRowsModel::reset(QStringList headers, QList<QStringList> rows)
{
    beginResetModel();
    mHeaders = std::move(headers);
    mRows = std::move(rows);
    endResetModel();
}

int ViewerRowsModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(mRows.size());
}

int ViewerRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mHeaders.size());
}

QVariant ViewerRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const QStringList& row = mRows.at(index.row());
    // A row shorter than the headers gives blank cells instead of a read past its end.
    return index.column() < row.size() ? QVariant(row.at(index.column())) : QVariant();
}

QVariant ViewerRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < mHeaders.size() ? QVariant(mHeaders.at(section)) : QVariant();
    return QVariant(section + 1);
}

frmShowData::frmShowData() : Form(u"frmShowData"_s)
{
    setWindowTitle(u"Korvex Pendrel Backup Data"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);

    TabStrip1 = new QTabBar(central);
    TabStrip1->setObjectName(u"TabStrip1"_s);
    setGeometryTwips(TabStrip1, 120, 120, 8775, 480);
    ListView1 = new QTableView(central);
    ListView1->setObjectName(u"ListView1"_s);
    setGeometryTwips(ListView1, 240, 600, 8535, 4335);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->verticalHeader()->hide();
    // The list is made the model's parent because setModel does not take ownership; the model is
    // deleted with it.
    rows = new ViewerRowsModel(ListView1);
    ListView1->setModel(rows);
    cmdClose = new QPushButton(u"&Close"_s, central);
    cmdClose->setObjectName(u"cmdClose"_s);
    setGeometryTwips(cmdClose, 7440, 5160, 1455, 495);
    cmdClose->setDefault(true);
    // Set after the text: a button text with "&" sets a shortcut of its own and would replace Esc.
    cmdClose->setShortcut(Qt::Key_Escape);
    setFixedSize(twipsToPixels(9090), twipsToPixels(5790));

    // The click signal is used, not the change of the current tab, so ViewData can rebuild the
    // tabs without starting a query for each. The clicked tab is made current first, because
    // TabStrip1_Click reads the current index.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index != TabStrip1->currentIndex())
            TabStrip1->setCurrentIndex(index);
        TabStrip1_Click();
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

void frmShowData::ViewData(const QString& dbFile, const QStringList& tableName,
                           const QStringList& tableDescription)
{
    runProcedure(u"ViewData", kModule, [&](Steps& step) {
        bool refused = false;
        step(10, [&] {
            dao::OpenOptions options;
            options.untouched = true;
            try {
                ThisDB = dao::Database(resolvePathCase(dbFile), options);
            } catch (const dao::ReadingCopyRefused& refusal) {
                // Carried out of the step by a flag, so that no tabs are built for a file that was
                // not opened.
                refused = true;
                reportNoRoomForReadingCopy(refusal);
            } catch (const AppError& error) {
                // Told in one box; the viewer is left.
                if (error.number() == dao::UnknownTextOrder)
                    throw laterVersionFile(resolvePathCase(dbFile),
                                           u"Please try a different file."_s);
                throw;
            }
        });
        if (refused)
            step.leave();
        step(20, [&] {
            tabKeys.clear();
            while (TabStrip1->count() > 0)
                TabStrip1->removeTab(0);
            // Element 0 of both lists is a placeholder. With tables "", Roof, Person, tab 0 gets
            // the key Roof and tab 1 gets Person.
            for (qsizetype i = 1; i < tableDescription.size(); ++i) {
                TabStrip1->addTab(tableDescription.at(i));
                // A caption without a table still gets an empty key, which keeps tab and key
                // indexes equal.
                tabKeys.append(i < tableName.size() ? tableName.at(i) : QString());
            }
        });
        if (TabStrip1->count() > 0) {
            step(30, [&] {
                TabStrip1->setCurrentIndex(0);
                RunSQL(tabKeys.constFirst());
            });
        }
    });
}

// The argument is a table name, not a statement: it is quoted and put into a select of all fields.
void frmShowData::RunSQL(const QString& sqlText)
{
    runProcedure(u"RunSQL", kModule, [&](Steps& step) {
        const QString sql = u"select * from "_s + dao::quoteName(sqlText);
        dao::Recordset rs;
        step(10, [&] { rs = ThisDB.openRecordset(sql, dao::RecordsetType::Snapshot); });
        step(20, [&] { ListView1->hide(); });
        QStringList headers;
        QList<dao::FieldDef> fields;
        QList<ViewerColumn> columns;
        step(30, [&] {
            fields = rs.fields();
            QStringList names;
            for (const dao::FieldDef& field : fields)
                names.append(field.name);
            columns = viewerColumns(names, sql, IsThisOfficeEdition());
            for (const ViewerColumn& column : columns)
                headers.append(column.header);
        });
        // The rows are gathered first and handed to the list in one piece, so
        // that it is laid out once, not row by row.
        QList<QStringList> listed;
        step(40, [&] {
            listed.clear();
            while (!rs.eof()) {
                QStringList row;
                row.reserve(columns.size());
                for (const ViewerColumn& column : columns) {
                    // column.field counts in the full field list, not among the shown columns, so
                    // the first shown column may well be field 1.
                    const dao::FieldDef& field = fields.at(column.field);
                    row.append(shownText(rs.field(field.name), field.type));
                }
                listed.append(std::move(row));
                rs.moveNext();
            }
        });
        step(50, [&] { rs.close(); });
        step(60, [&] {
            rows->reset(headers, std::move(listed));
            sizeColumnsToSample(ListView1);
            ListView1->show();
            unsetCursor();
        });
    });
}

void frmShowData::TabStrip1_Click()
{
    runProcedure(u"TabStrip1_Click", kModule, [&](Steps& step) {
        step(10, [&] {
            const int index = TabStrip1->currentIndex();
            // The index is -1 when there are no tabs; nothing is read then.
            if (index >= 0 && index < tabKeys.size())
                RunSQL(tabKeys.at(index));
        });
    });
}

void frmShowData::cmdClose_Click()
{
    runProcedure(u"cmdClose_Click", kModule, [&](Steps& step) {
        // Disabled before DoEvents, which may deliver a second click or Esc that would otherwise
        // start the closing again.
        step(10, [&] { cmdClose->setEnabled(false); });
        step(20, [&] { setCursor(Qt::WaitCursor); });
        DoEvents();
        step(30, [&] { ThisDB.close(); });
        // Unloading comes last, as nothing of the form may be used after it.
        step(40, [&] { Forms::unload(this); });
    });
}

// Enter presses Close, the window's one button (Esc is its shortcut).
void frmShowData::keyPressEvent(QKeyEvent* event)
{
    if (!pressDialogKey(event, cmdClose, nullptr))
        Form::keyPressEvent(event);
}

// Leaves cancel as it came, so this handler never holds up the unloading.
void frmShowData::Form_Unload(bool& /*cancel*/)
{
    // Closed from its title bar, the window still lets go of its file.
    ThisDB.close();
}

} // namespace pendrel
