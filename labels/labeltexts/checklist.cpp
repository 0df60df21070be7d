#include "labels/labeltexts/checklist.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace pendrel {

CheckList::CheckList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, [this] { changed(); });
    connect(this, &QListWidget::currentRowChanged, this, [this] { changed(); });
}

void CheckList::changed()
{
    if (mQuiet)
        return;
    if (mUserDepth > 0) {
        mUserChanged = true;
        return;
    }
    emit Click();
}

template <class Input>
void CheckList::userInput(Input&& input)
{
    ++mUserDepth;
    if (mUserDepth == 1)
        mUserChanged = false;
    input();
    --mUserDepth;
    if (mUserDepth == 0 && mUserChanged) {
        mUserChanged = false;
        emit Click();
    }
}

// A click moves the current entry on its press and toggles the tick on its
// release: both are one change of the user's, with one Click at the release.
void CheckList::beginGesture()
{
    if (mInGesture)
        return;
    mInGesture = true;
    ++mUserDepth;
    if (mUserDepth == 1)
        mUserChanged = false;
}

void CheckList::endGesture()
{
    if (!mInGesture)
        return;
    mInGesture = false;
    --mUserDepth;
    if (mUserDepth == 0 && mUserChanged) {
        mUserChanged = false;
        emit Click();
    }
}

void CheckList::mousePressEvent(QMouseEvent* event)
{
    beginGesture();
    QListWidget::mousePressEvent(event);
    // A press on an entry's tick box makes the entry current too, as a press
    // beside it does.
    if (event->button() == Qt::LeftButton)
        if (QListWidgetItem* entry = itemAt(event->position().toPoint()))
            setCurrentItem(entry);
}

void CheckList::mouseDoubleClickEvent(QMouseEvent* event)
{
    beginGesture();
    QListWidget::mouseDoubleClickEvent(event);
}

void CheckList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    endGesture();
}

void CheckList::keyPressEvent(QKeyEvent* event)
{
    userInput([&] { QListWidget::keyPressEvent(event); });
}

void CheckList::focusInEvent(QFocusEvent* event)
{
    // The view makes an entry current when it takes the focus; that is no
    // change of the user's and raises no Click.
    const bool quiet = mQuiet;
    mQuiet = true;
    QListWidget::focusInEvent(event);
    mQuiet = quiet;
}

void CheckList::addEntry(const QString& text, int32_t data, bool ticked)
{
    mQuiet = true;
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, data);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    addItem(item);
    mQuiet = false;
}

void CheckList::removeAll()
{
    mQuiet = true;
    clear();
    mQuiet = false;
}

bool CheckList::isTicked(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry && entry->checkState() == Qt::Checked;
}

void CheckList::setTicked(int row, bool ticked)
{
    QListWidgetItem* entry = item(row);
    if (!entry || isTicked(row) == ticked)
        return;
    entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CheckList::setCurrent(int row)
{
    if (row == currentRow())
        return;
    setCurrentRow(row);
}

int32_t CheckList::dataAt(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

QList<int32_t> CheckList::tickedData() const
{
    QList<int32_t> data;
    for (int row = 0; row < count(); ++row)
        if (isTicked(row))
            data.append(dataAt(row));
    return data;
}

int CheckList::tickedCount() const
{
    int ticked = 0;
    for (int row = 0; row < count(); ++row)
        if (isTicked(row))
            ++ticked;
    return ticked;
}

} // namespace pendrel
