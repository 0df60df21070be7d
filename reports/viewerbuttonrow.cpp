#include "reports/viewerbuttonrow.h"

#include "platform/report/crviewer.h"

#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

namespace pendrel {

namespace {

// The place the buttons take together.
QRect rowOf(const QList<QPushButton*>& buttons)
{
    QRect row;
    for (const QPushButton* button : buttons)
        row |= button->geometry();
    return row;
}

} // namespace

ViewerButtonRow::ViewerButtonRow(QWidget* window, report::CRViewer* viewer,
                                 QList<QPushButton*> buttons, int viewerTop)
    : mWindow(window), mViewer(viewer), mButtons(std::move(buttons)), mViewerTop(viewerTop)
{
}

QSize ViewerButtonRow::minimumClientSize() const
{
    const QRect row = rowOf(mButtons);
    const report::CRViewer::ToolbarEnds ends = mViewer->toolbarEnds();
    // The row keeps the margin above it at its right end and below it.
    const int width = std::max(row.right() + 1 + row.top(), ends.left + ends.right);
    const int height = row.bottom() + 1 + row.top() + mViewer->minimumSizeHint().height();
    return {width, height};
}

void ViewerButtonRow::place() const
{
    QWidget* client = mViewer->parentWidget();
    const QSize least = minimumClientSize() + (mWindow->size() - client->size());
    mWindow->setMinimumSize(least);
    // Inside the main window the frame keeps that size as well.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(mWindow->parentWidget()))
        frame->setMinimumSize(least.grownBy(frame->contentsMargins()));
    const QRect row = rowOf(mButtons);
    const report::CRViewer::ToolbarEnds ends = mViewer->toolbarEnds();
    const int width = client->width();
    // Over the bar the row stays right of its page and zoom controls and
    // left of its search buttons, and the bar grows to hold it with the
    // margin it has above.
    const bool overBar = row.left() >= ends.left && row.right() < width - ends.right;
    mViewer->setToolbarMinimumHeight(overBar ? row.bottom() + 1 + row.top() - mViewerTop : 0);
    const int top = overBar ? mViewerTop : row.bottom() + 1 + row.top();
    if (client->height() < top)
        return;
    mViewer->setGeometry(0, top, width, client->height() - top);
    for (QPushButton* button : mButtons)
        button->raise();
}

} // namespace pendrel
