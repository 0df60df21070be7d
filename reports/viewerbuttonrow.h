#pragma once

#include <QList>
#include <QSize>

class QPushButton;
class QWidget;

namespace pendrel {

namespace report {
class CRViewer;
}

// The viewer of a report window and the row of buttons that stands along
// its top edge. The row lies over the free stretch of the viewer's tool bar
// where it fits there; where the window is too narrow for that, the viewer
// moves down below the row, so that the buttons never cover a control of
// the tool bar. The buttons keep the places the window gave them, and the
// window is never made narrower than the row and the tool bar need.
class ViewerButtonRow
{
public:
    // `viewerTop` is where the viewer begins when the row lies over it.
    ViewerButtonRow(QWidget* window, report::CRViewer* viewer, QList<QPushButton*> buttons,
                    int viewerTop);

    // Lays the viewer across the window's client area, at the top the row
    // leaves it, and keeps the window's minimum size up to date.
    void place() const;
    // The smallest client area that shows the whole row, the whole tool bar
    // and a strip of the pages.
    QSize minimumClientSize() const;

private:
    QWidget* mWindow;
    report::CRViewer* mViewer;
    QList<QPushButton*> mButtons;
    int mViewerTop;
};

} // namespace pendrel
