#pragma once

#include "labels/labeltexts/labelrun.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// One row of the label list: a line of a label (tag = the label's number),
// "[Blank Label]" for a blank label, or the empty separator after each label
// (tag 0).
struct LabelListRow
{
    QString text;
    int32_t tag = 0;
};

// The rows one label shows, without its separator: CR LF counts as one line
// break, a lone line feed stays inside its line, a trailing empty (or blank)
// last line after a break is dropped, and a text that begins with its only
// line break shows "[Blank Label]".
QList<QString> labelLines(const QString& text);

// The label list's rows over the label texts of a run. The rows are held
// here, one small entry per line, so that a view shows a long run without
// one widget item per row.
class LabelListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int TagRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // Rebuilds every row from texts 1 to the last; `yield` runs after every
    // 100th label. Returns the 1-based row of label `selectedLabel`'s first
    // row, 0 when there is no such label.
    int32_t load(const QStringList& texts, int32_t selectedLabel,
                 const std::function<void()>& yield = {});
    void clear();

    int count() const { return int(mRows.size()); }
    const LabelListRow& row(int index) const { return mRows.at(index); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    QList<LabelListRow> mRows;
    QString mHeader;
};

// "1 Address Selected", else the number and " Addresses Selected".
QString labelCountCaption(int32_t count);

// Makes `text` label `position` (0 taken as 1; one past the last appends),
// moving the labels from there one place on in both arrays. The new label
// takes the id of the label it pushes on (0 when it is appended).
void InsertIntoArray(LabelRun& run, int32_t position, const QString& text);

// Removes label `position` from both arrays; a position that is no label
// changes nothing.
void DeleteFromArray(LabelRun& run, int32_t position);

// Text as the edit box shows it (line breaks CR LF) and as the run keeps
// what the box holds (line breaks CR).
QString labelTextForEditing(const QString& text);
QString labelTextFromEditing(const QString& text);

} // namespace pendrel
