#include "foundation/helpers/listhelpers.h"

#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeView>

namespace pendrel {

namespace {

// The entry LBToolTip found under the mouse last, for every list.
int32_t gLastToolTipIndex = 0;

// The height of one row of an item view in pixels.
int rowHeight(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (model && model->rowCount() > 0) {
        const int height = view->visualRect(model->index(0, 0)).height();
        if (height > 0)
            return height;
        if (view->sizeHintForRow(0) > 0)
            return view->sizeHintForRow(0);
    }
    return view->fontMetrics().height();
}

// The 0-based row at the top of an item view's visible area.
int topRow(const QAbstractItemView* view)
{
    const QModelIndex top = view->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : 0;
}

// Asks a list view's row (1-based) to make itself visible.
void ensureVisible(QTreeView* view, int32_t row)
{
    view->scrollTo(view->model()->index(row - 1, 0), QAbstractItemView::EnsureVisible);
}

} // namespace

void SetListIndex(QComboBox* box, int32_t Index)
{
    runProcedure(u"SetListIndex", u"MISC", [&](Steps& step) {
        step(10, [&] {
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(Index >= 0 && Index < box->count() ? Index : -1);
        });
    });
}

void LBToolTip(QListWidget* list, float y)
{
    runProcedure(u"LBToolTip", u"MISC", [&](Steps& step) {
        int pixels = 0;
        step(10, [&] { pixels = rowHeight(list); });
        int twips = 0;
        step(20, [&] {
            const QWidget* parent = list->parentWidget() ? list->parentWidget() : list;
            twips = int(roundHalfEven(double(pixels) * TwipsPerInch / parent->logicalDpiY()));
        });
        int32_t index = 0;
        step(30, [&] {
            if (twips == 0)
                raiseError(11);
            index = int32_t(roundHalfEven(y)) / twips + topRow(list);
        });
        if (step.test(40, [&] { return index == gLastToolTipIndex; }))
            return;
        step(50, [&] {
            list->setToolTip(index >= 0 && index < list->count() ? list->item(index)->text()
                                                                 : QString());
        });
        step(60, [&] { gLastToolTipIndex = index; });
    });
}

int32_t ListView_GetTopIndex(const QTreeView* view)
{
    int32_t top = 0;
    runProcedure(u"ListView_GetTopIndex", u"MISC",
                 [&](Steps& step) { step(10, [&] { top = topRow(view); }); });
    return top;
}

int32_t ListView_GetVisibleCount(const QTreeView* view)
{
    int32_t count = 0;
    runProcedure(u"ListView_GetVisibleCount", u"MISC", [&](Steps& step) {
        step(10, [&] { count = view->viewport()->height() / rowHeight(view); });
    });
    return count;
}

int32_t ListView_SetTopIndex(QTreeView* view, int32_t Index)
{
    int32_t result = 0;
    runProcedure(u"ListView_SetTopIndex", u"MISC", [&](Steps& step) {
        int32_t top = 0;
        int32_t page = 0;
        step(10, [&] {
            top = ListView_GetTopIndex(view) + 1;
            page = ListView_GetVisibleCount(view);
        });
        if (step.test(20, [&] { return Index < top; })) {
            step(30, [&] { ensureVisible(view, Index); });
        } else if (step.test(40, [&] { return Index - top >= page; })) {
            step(50, [&] {
                const int32_t count = view->model()->rowCount();
                ensureVisible(view, Index + page > count ? count : Index + page - 1);
            });
        }
        step(60, [&] { result = ListView_GetTopIndex(view) + 1; });
    });
    return result;
}

void lvAutosizeControl(QTreeView* view)
{
    runProcedure(u"lvAutosizeControl", u"Common", [&](Steps& step) {
        int columns = 0;
        step(10, [&] { columns = view->header()->count(); });
        for (int column = 0; column < columns; ++column)
            step(20, [&] { view->resizeColumnToContents(column); });
    });
}

void EnableContainer(QWidget* form, const QString& ContainerName, bool enabled)
{
    if (!form)
        return;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        QWidget* container = control->parentWidget();
        if (container && container->objectName() == ContainerName) {
            container->setEnabled(enabled);
            control->setEnabled(enabled);
        }
    }
}

void ClearToolTips(QWidget* form)
{
    // Every tool tip stays as the window defines it.
    (void)form;
}

} // namespace pendrel
