/*
 * Scrolls and measures item views, sets combo selections and list tool tips, and enables groups of
 * controls. Row arithmetic rests on rowHeight and topRow, which treat a view as a flat list of
 * equally high rows. Column widths come from sampledColumnWidth, which measures a bounded sample
 * so that a large model needs no full scan; lvAutosizeControl and sizeColumnsToSample polish the
 * view first and then apply those widths. The state kept between calls is the entry index
 * LBToolTip last handled.
 */
#include "foundation/helpers/listhelpers.h"

#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace pendrel {

namespace {

// The entry LBToolTip found under the mouse last, for every list.
int32_t gLastToolTipIndex = 0;

// The height of one row of an item view in pixels.
int rowHeight(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (model && model->rowCount() > 0) {
        // The first row stands for all of them; an empty rectangle falls through to the size hint.
        const int height = view->visualRect(model->index(0, 0)).height();
        if (height > 0)
            return height;
        if (view->sizeHintForRow(0) > 0)
            return view->sizeHintForRow(0);
    }
    // Without rows there is nothing to measure, so the font's line height serves as the divisor
    // for the callers.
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

// The most values and characters of a value that sampledColumnWidth
// measures, and the most rows it takes.
constexpr qsizetype kSampledValues = 4000;
constexpr qsizetype kSampledCharacters = 256;
constexpr int kSampledRows = 1000;

// A view's column header: a list view's header, or a table's horizontal one.
QHeaderView* columnHeader(const QAbstractItemView* view)
{
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    return nullptr;
}

// The options a view hands its delegate for an item.
QStyleOptionViewItem viewItemOption(const QAbstractItemView* view)
{
    // initViewItemOption is protected. The using-declaration makes it nameable, and the resulting
    // pointer is still a member of QAbstractItemView, so it can be called on the view without an
    // Access object ever existing.
    struct Access : QAbstractItemView
    {
        using QAbstractItemView::initViewItemOption;
    };
    QStyleOptionViewItem option;
    (view->*&Access::initViewItemOption)(&option);
    return option;
}

// The width the view's delegate asks for the value at `index`; a long text
// is measured on its beginning only.
int valueWidth(const QAbstractItemView* view, const QStyleOptionViewItem& option,
               const QModelIndex& index)
{
    const QVariant value = index.data(Qt::DisplayRole);
    const QString text = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (text.size() <= kSampledCharacters)
        return view->itemDelegateForIndex(index)->sizeHint(option, index).width();
    // Measured through the style directly, because a standard delegate would fetch the whole text
    // from the index again.
    QStyleOptionViewItem cut = option;
    cut.index = index;
    // Without this flag the style takes the item to have no text and leaves it out of the width.
    cut.features |= QStyleOptionViewItem::HasDisplay;
    // Line breaks are shown as the delegate shows them: each begins a line.
    cut.text = text.first(kSampledCharacters).replace(u'\n', QChar::LineSeparator);
    const QStyle* style = view->style();
    return style->sizeFromContents(QStyle::CT_ItemViewItem, &cut, QSize(), view).width();
}

} // namespace

void SetListIndex(QComboBox* box, int32_t Index)
{
    runProcedure(u"SetListIndex", u"MISC", [&](Steps& step) {
        step(10, [&] {
            // Keeps handlers of the box's change signals from running for a selection made by
            // code.
            const QSignalBlocker quiet(box);
            // With 3 entries, 2 selects the last one, while 3 or a negative number clears the
            // selection.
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
            // Converts the row height to the unit of y: 17 pixels at 96 dpi are 17 * 1440 / 96 =
            // 255 twips.
            twips = int(roundHalfEven(double(pixels) * TwipsPerInch / parent->logicalDpiY()));
        });
        int32_t index = 0;
        step(30, [&] {
            // The integer division below is undefined for 0, so a rounded height of 0 becomes an
            // error first.
            if (twips == 0)
                raiseError(11);
            // With 255 twips a row, y = 600 lies in visible row 2; if row 4 is at the top, the
            // entry is 6.
            index = int32_t(roundHalfEven(y)) / twips + topRow(list);
        });
        if (step.test(40, [&] { return index == gLastToolTipIndex; }))
            return;
        step(50, [&] {
            // Below the last entry the tip is emptied.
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
        // Counts whole rows only: 200 pixels with rows of 17 give 11.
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
            // ListView_GetTopIndex counts from 0, while Index and the result here count from 1.
            top = ListView_GetTopIndex(view) + 1;
            page = ListView_GetVisibleCount(view);
        });
        // Scrolling goes only as far as needed, so a row above the page ends up at its top. An
        // Index already on the page scrolls nothing.
        if (step.test(20, [&] { return Index < top; })) {
            step(30, [&] { ensureVisible(view, Index); });
        } else if (step.test(40, [&] { return Index - top >= page; })) {
            step(50, [&] {
                const int32_t count = view->model()->rowCount();
                // Going down, the last row of the wanted page is asked for, which pulls Index to
                // the top: with a page of 10, Index 25 asks for row 34. Near the end the last row
                // is used: of 100 rows, Index 95 asks for row 100.
                ensureVisible(view, Index + page > count ? count : Index + page - 1);
            });
        }
        // Read back from the view, since near the end the top row can be smaller than Index.
        step(60, [&] { result = ListView_GetTopIndex(view) + 1; });
    });
    return result;
}

void lvAutosizeControl(QTreeView* view)
{
    runProcedure(u"lvAutosizeControl", u"Common", [&](Steps& step) {
        int columns = 0;
        step(10, [&] {
            // Applies the final style and font before anything is measured.
            view->ensurePolished();
            columns = view->header()->count();
        });
        for (int column = 0; column < columns; ++column)
            step(20, [&] {
                view->header()->resizeSection(column, sampledColumnWidth(view, column));
            });
    });
}

int sampledColumnWidth(const QAbstractItemView* view, int column)
{
    const QHeaderView* header = columnHeader(view);
    int width = header && !header->isHidden() ? header->sectionSizeHint(column) : 0;
    const QAbstractItemModel* model = view->model();
    if (!model)
        return width;
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    // At least 1, as it is the divisor below.
    const int columns = std::max(1, model->columnCount(root));
    // Shares the value budget among the columns: 10 columns give 400 rows, 1 column is held to
    // 1000, and very wide models still get 1 row.
    const int sampled =
        int(std::clamp<qsizetype>(kSampledValues / columns, 1, kSampledRows));
    // Starts at the visible top but moves back near the end to keep the sample full: with 1200
    // rows, 400 sampled and top row 1100, it measures rows 800 to 1199. The inner max keeps the
    // upper bound from falling below 0 in short lists.
    const int first = std::clamp(topRow(view), 0, std::max(0, rows - sampled));
    const int last = std::min(rows, first + sampled);
    const QStyleOptionViewItem option = viewItemOption(view);
    int values = 0;
    for (int row = first; row < last; ++row)
        values = std::max(values, valueWidth(view, option, model->index(row, column, root)));
    if (const auto* tree = qobject_cast<const QTreeView*>(view)) {
        // Top-level items of a list are indented only by the root's branch.
        if (column == tree->treePosition() && tree->rootIsDecorated())
            values += tree->indentation();
    } else if (const auto* table = qobject_cast<const QTableView*>(view)) {
        // The grid line takes one pixel of the cell.
        if (table->showGrid())
            values += 1;
    }
    return std::max(width, values);
}

void sizeColumnsToSample(QAbstractItemView* view)
{
    QHeaderView* header = columnHeader(view);
    // Views other than trees and tables have no column header and are left as they are.
    if (!header)
        return;
    view->ensurePolished();
    for (int column = 0; column < header->count(); ++column)
        if (!header->isSectionHidden(column))
            header->resizeSection(column, sampledColumnWidth(view, column));
}

void EnableContainer(QWidget* form, const QString& ContainerName, bool enabled)
{
    if (!form)
        return;
    // The search covers all depths, but only direct children of a container with that name are
    // switched; deeper widgets merely follow their parents.
    for (QWidget* control : form->findChildren<QWidget*>()) {
        QWidget* container = control->parentWidget();
        if (container && container->objectName() == ContainerName) {
            container->setEnabled(enabled);
            // A child disabled by its own flag would stay disabled when the container is enabled,
            // so that flag is set too.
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
