/*
 * Turns a key press into a click on a button, so that the button's own handlers do the work.
 */
#include "platform/forms/dialogkeys.h"

#include <QKeyEvent>
#include <QPushButton>

namespace pendrel {

bool pressDialogKey(const QKeyEvent* event, QPushButton* enter, QPushButton* escape)
{
    QPushButton* target = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        target = enter;
    else if (event->key() == Qt::Key_Escape)
        target = escape;
    // Either button may be null; its key then counts as not taken.
    if (target == nullptr || !target->isVisibleTo(target->window()) || !target->isEnabled())
        return false;
    target->click();
    return true;
}

} // namespace pendrel
