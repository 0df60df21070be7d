#pragma once

#include <QString>

#include <cstdint>

class QAbstractItemView;
class QComboBox;
class QListWidget;
class QTreeView;
class QWidget;

namespace pendrel {

// Small routines for lists, combo boxes, list views and containers.

// Selects entry Index of a combo box (-1 clears the selection) without
// emitting any of its signals, so the window's click handler does not run.
void SetListIndex(QComboBox* box, int32_t Index);

// From a list's mouse move: makes the tool tip the text of the entry under
// the mouse (y in twips within the list), or empty below the last entry. The
// tool tip is set only when the entry under the mouse changes; one last
// entry is remembered for all lists.
void LBToolTip(QListWidget* list, float y);

// The 0-based index of the first visible row of a list view.
int32_t ListView_GetTopIndex(const QTreeView* view);
// The number of rows that fit wholly on one page of a list view.
int32_t ListView_GetVisibleCount(const QTreeView* view);
// Scrolls a list view so that row Index (1-based) is the first visible one,
// as far as the list allows; a row already on the page does not scroll.
// Returns the 1-based first visible row afterwards.
int32_t ListView_SetTopIndex(QTreeView* view, int32_t Index);

// Sizes every column of a list view to fit its header and contents, from a
// sample of its values (sampledColumnWidth).
void lvAutosizeControl(QTreeView* view);

// The width that column `column` of a list view (a QTreeView) or a table
// (a QTableView) needs for its header and its values, measured as the
// view's own sizing measures them but on a bounded sample: the rows from the
// top of the view on, no more than 4,000 values in all the columns, and no
// more than the first 256 characters of a value. A value of a million
// characters, or a list of a million rows, costs no more than a short one.
int sampledColumnWidth(const QAbstractItemView* view, int column);

// Sizes every shown column of a list view or a table to sampledColumnWidth.
void sizeColumnsToSample(QAbstractItemView* view);

// Enables or disables the container named ContainerName (letter case
// counts) together with every control directly inside it.
void EnableContainer(QWidget* form, const QString& ContainerName, bool enabled);

// Leaves a window's tool tips as the window defines them; windows call it
// when they load.
void ClearToolTips(QWidget* form);

} // namespace pendrel
