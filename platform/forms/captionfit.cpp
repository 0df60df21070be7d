#include "platform/forms/captionfit.h"

#include <QWidget>

#include <algorithm>
#include <climits>

namespace pendrel {

namespace {

// The room beside a control on its row, in its parent's coordinates: from
// the right edge of the nearest control on its left (or the parent's left
// edge) to the left edge of the nearest one on its right (or the parent's
// right edge).
std::pair<int, int> roomBeside(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    int begin = 0;
    int end = parent->width();
    const QRect place = control->geometry();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.top() > place.bottom() || other.bottom() < place.top())
            continue;
        if (other.left() > place.left())
            end = std::min(end, other.left());
        else if (other.right() < place.left())
            begin = std::max(begin, other.right() + 1);
    }
    return {begin, end};
}

} // namespace

void widenToCaption(QWidget* control)
{
    widenToCaptions({control});
}

void widenToCaptions(const QList<QWidget*>& column)
{
    if (column.isEmpty())
        return;
    // How far the column must move left, and may.
    int shift = 0;
    int allowed = INT_MAX;
    QList<std::pair<int, int>> rooms;
    for (QWidget* control : column) {
        control->ensurePolished();
        const auto room = roomBeside(control);
        rooms.append(room);
        shift = std::max(shift, control->x() + control->sizeHint().width() - room.second);
        allowed = std::min(allowed, control->x() - room.first);
    }
    shift = std::clamp(shift, 0, std::max(allowed, 0));
    for (qsizetype i = 0; i < column.size(); ++i) {
        QWidget* control = column[i];
        const int left = control->x() - shift;
        const int width = std::min(control->sizeHint().width(), rooms[i].second - left);
        control->setGeometry(left, control->y(), std::max(width, control->width()),
                             control->height());
    }
}

} // namespace pendrel
