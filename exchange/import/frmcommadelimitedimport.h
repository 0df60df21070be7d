#pragma once

#include "exchange/import/csvrecords.h"
#include "platform/forms/form.h"

#include <QAbstractTableModel>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace pendrel {

// The staged rows as the list shows them, headed by their assignments;
// a model over the rows, not one item per cell.
class CsvRowsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(CsvRows rows, QStringList headers);
    void setHeader(int column, const QString& text);
    const CsvRows& rows() const { return mRows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    CsvRows mRows;
    QStringList mHeaders;
};

// The modal "Comma Delimited Import": the file named in frmImport's Tag is
// staged and read into the list when the window loads; a click on a column
// header assigns the column a field through frmColumnSelect, and Import
// hands every row to the record importer. The answer goes back in
// frmImport's Tag: "complete" after a run, "error" when the file was in use
// or cannot be listed (no text, a quote never closed; the window then
// unloads during its load), the path unchanged on Cancel.
class frmCommaDelimitedImport : public Form
{
    Q_OBJECT

public:
    frmCommaDelimitedImport();

    QLabel* LabelSourceFile;
    QGroupBox* Frame1;
    QCheckBox* CheckSkip1stRow;
    QLabel* Label2;
    QComboBox* ComboCategory;
    QLabel* LabelAssignData;
    QTreeView* ListView1;
    QLabel* Label1;
    QPushButton* CommandImport;
    QPushButton* CommandCancel;
    QPushButton* CommandHelp;

    const ColumnAssignment& assignment() const { return mAssignment; }
    const CsvRowsModel& rows() const { return mModel; }

    // Column i (1-based) of the list was clicked: choose its field.
    void ListView1_ColumnClick(int column);
    void CommandImport_Click();
    void CommandCancel_Click();
    void CommandHelp_Click();

protected:
    void Form_Load() override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RefreshColumnNames();

    CsvRowsModel mModel;
    ColumnAssignment mAssignment;
    bool mPainted = false;
};

} // namespace pendrel
