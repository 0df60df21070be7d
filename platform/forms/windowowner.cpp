#include "platform/forms/windowowner.h"

#include "platform/forms/forms.h"
#include "platform/windowsystem/windowmanager.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace pendrel {

namespace {

// The window that stands on its own and holds `window`: a popup menu's is
// the window it opened from.
QWindow* topOf(QWindow* window)
{
    while (window != nullptr) {
        if (window->parent() != nullptr)
            window = window->parent();
        else if (window->type() == Qt::Popup && window->transientParent() != nullptr)
            window = window->transientParent();
        else
            break;
    }
    return window;
}

// True when `window` is `above` or stays above it, however far up.
bool belongsTo(const QWindow* window, const QWindow* above)
{
    for (const QWindow* w = window; w != nullptr; w = w->transientParent())
        if (w == above)
            return true;
    return false;
}

} // namespace

QWindow* ownerWindowFor(const QWidget* window)
{
    const QWindow* own = window->windowHandle();
    const auto usable = [own](QWindow* candidate) {
        // Not the window itself, nor one that already stays above it.
        return candidate != nullptr && candidate->isVisible() && !belongsTo(candidate, own);
    };
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == own)
        modal = nullptr;
    QWindow* focus = topOf(QGuiApplication::focusWindow());
    if (usable(focus) && (modal == nullptr || belongsTo(focus, modal)))
        return focus;
    if (usable(modal))
        return modal;
    const QList<Form*> forms = Forms::loaded();
    if (!forms.isEmpty() && forms.first()->isWindow() && usable(forms.first()->windowHandle()))
        return forms.first()->windowHandle();
    return nullptr;
}

void keepAboveOwner(QWidget* window)
{
    if (window == nullptr || !window->isWindow())
        return;
    window->winId();  // gives the window its handle before it first shows
    setTransientParent(window->windowHandle(), ownerWindowFor(window));
}

} // namespace pendrel
