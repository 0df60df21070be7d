#include "platform/forms/captionfit.h"

#include <QWidget>

#include <algorithm>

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
    control->ensurePolished();
    const int need = control->sizeHint().width();
    if (need <= control->width())
        return;
    const auto [begin, end] = roomBeside(control);
    const int left = std::max(begin, std::min(control->x(), end - need));
    control->setGeometry(left, control->y(), std::min(need, end - left), control->height());
}

} // namespace pendrel
