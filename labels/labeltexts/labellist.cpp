/*
 * Turns a run's label texts into the rows of the label list and edits the run's two parallel
 * arrays. load() splits each text through labelLines() and swaps the finished rows in under one
 * model reset; the view then reads them through data(), where TagRole leads a row back to its
 * label. InsertIntoArray() and DeleteFromArray() change only the run, so the model shows an edit
 * after the next load().
 */
#include "labels/labeltexts/labellist.h"

using namespace Qt::StringLiterals;

namespace pendrel {

QList<QString> labelLines(const QString& text)
{
    QString normal = text;
    normal.replace(u"\r\n"_s, u"\r"_s);
    if (normal.isEmpty())
        return {u"[Blank Label]"_s};
    QList<QString> pieces = normal.split(u'\r');
    // "Smith" CR splits into "Smith" and an empty piece; its first piece is not empty, so it
    // passes here and only loses the empty piece below. CR "Smith" ends here, and its second line
    // is not shown.
    if (pieces.size() == 2 && pieces.first().isEmpty())
        return {u"[Blank Label]"_s};
    if (pieces.size() > 1 && pieces.last().trimmed().isEmpty())
        pieces.removeLast();
    return pieces;
}

int32_t LabelListModel::load(const QStringList& texts, int32_t selectedLabel,
                             const std::function<void()>& yield)
{
    // The rows are made aside and put in at once: the yield lets other
    // handlers run, and they must meet a whole list.
    const QStringList copy = texts;
    QList<LabelListRow> rows;
    int32_t firstRow = 0;
    // Index 0 is no label, so last is the label count, or -1 for an empty list; the test in
    // reserve() and the loop from 1 cover that case.
    const qsizetype last = copy.size() - 1;
    rows.reserve(last > 0 ? last * 4 : 0);
    for (qsizetype k = 1; k <= last; ++k) {
        const int32_t tag = int32_t(k);
        // With the texts "A" CR "B" CR and "C" CR and selectedLabel 2, label 1 takes rows 1 and 2
        // and its separator row 3, so firstRow becomes 4.
        if (tag == selectedLabel)
            firstRow = int32_t(rows.size()) + 1;
        for (QString& line : labelLines(copy[k]))
            rows.append({std::move(line), tag});
        if (yield && k % 100 == 0)
            yield();
        rows.append({QString(), 0});
    }
    beginResetModel();
    mRows = std::move(rows);
    endResetModel();
    return firstRow;
}

void LabelListModel::clear()
{
    beginResetModel();
    mRows.clear();
    endResetModel();
}

int LabelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(mRows.size());
}

QVariant LabelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= mRows.size())
        return {};
    const LabelListRow& r = mRows.at(index.row());
    if (role == Qt::DisplayRole)
        return r.text;
    if (role == TagRole)
        return r.tag;
    return {};
}

QVariant LabelListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return mHeader;
    return {};
}

bool LabelListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                   int role)
{
    if (section != 0 || orientation != Qt::Horizontal
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    mHeader = value.toString();
    emit headerDataChanged(orientation, 0, 0);
    return true;
}

QString labelCountCaption(int32_t count)
{
    if (count == 1)
        return u"1 Address Selected"_s;
    return QString::number(count) + u" Addresses Selected"_s;
}

void InsertIntoArray(LabelRun& run, int32_t position, const QString& text)
{
    // An erased run starts afresh with its unused index 0.
    if (run.LabelTextArray.isEmpty() || run.LabelIdArray.size() != run.LabelTextArray.size()) {
        run.LabelTextArray = QStringList{QString()};
        run.LabelIdArray = QList<int32_t>{0};
    }
    const int32_t last = run.labelCount() + 1;
    if (position <= 0)
        position = 1;
    if (position > last)
        position = last;
    run.LabelTextArray.append(QString());
    run.LabelIdArray.append(0);
    // Moves from the end downwards, so no entry is overwritten before it is copied. With 3 labels
    // and position 2, last is 4: entry 3 goes to 4, then 2 to 3, and the text lands in 2.
    for (int32_t j = last; j > position; --j) {
        run.LabelTextArray[j] = run.LabelTextArray[j - 1];
        run.LabelIdArray[j] = run.LabelIdArray[j - 1];
    }
    run.LabelTextArray[position] = text;
}

void DeleteFromArray(LabelRun& run, int32_t position)
{
    if (position < 1 || position > run.labelCount())
        return;
    run.LabelTextArray.removeAt(position);
    if (position < run.LabelIdArray.size())
        run.LabelIdArray.removeAt(position);
}

QString labelTextForEditing(const QString& text)
{
    QString shown = text;
    // Pairs are reduced to CR first; replacing CR directly would turn an existing CR LF into CR LF
    // LF.
    shown.replace(u"\r\n"_s, u"\r"_s);
    shown.replace(u"\r"_s, u"\r\n"_s);
    return shown;
}

QString labelTextFromEditing(const QString& text)
{
    QString kept = text;
    kept.replace(u"\r\n"_s, u"\r"_s);
    return kept;
}

} // namespace pendrel
