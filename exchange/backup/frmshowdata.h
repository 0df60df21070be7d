#pragma once

#include "platform/dao/database.h"
#include "platform/forms/form.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

class QPushButton;
class QTabBar;
class QTableView;

namespace pendrel {

// A column the data viewer shows: the field's position in the table and
// the column's header.
struct ViewerColumn
{
    int field = 0;
    QString header;
};

// Which fields of a table become the viewer's columns, in the table's field
// order, and under which headers. The Office edition shows every field; the
// Home edition a fixed set for households (a query text naming "roof") and
// another for everything else.
QList<ViewerColumn> viewerColumns(const QStringList& fieldNames, const QString& sqlText, bool office);

// The rows of one table as the viewer lists them: texts by row and column.
class ViewerRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Puts new headers and rows in place of the old ones.
    void reset(QStringList headers, QList<QStringList> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList mHeaders;
    QList<QStringList> mRows;
};

// The data viewer: the households and individuals of a database file,
// read-only, one tab per table. It opens the file with a database object of
// its own and never touches the main database.
class frmShowData : public Form
{
    Q_OBJECT

public:
    frmShowData();

    // Opens the file and lists the first table. The lists' element 0 is
    // unused; element i names the table and the caption of tab i.
    void ViewData(const QString& dbFile, const QStringList& tableName, const QStringList& tableDescription);

    // Whether ViewData opened its file: one it could not open was explained
    // to the user, and there is nothing to show.
    bool hasFile() const { return ThisDB.isOpen(); }

    // Lists the named table of the open file.
    void RunSQL(const QString& sqlText);

    void TabStrip1_Click();
    void cmdClose_Click();

    QTabBar* TabStrip1 = nullptr;
    QTableView* ListView1 = nullptr;
    QPushButton* cmdClose = nullptr;
    ViewerRowsModel* rows = nullptr;

    // The table each tab lists, by tab position.
    QStringList tabKeys;

protected:
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    dao::Database ThisDB;
};

} // namespace pendrel
