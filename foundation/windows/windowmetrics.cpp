#include "foundation/windows/windowmetrics.h"

#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QLayout>
#include <QMainWindow>

namespace pendrel {

QWidget* firstLoadedWindow()
{
    const QList<Form*> forms = Forms::loaded();
    return forms.isEmpty() ? nullptr : forms.first();
}

QSize scaleSizeTwips(const QWidget* window)
{
    if (window->isMinimized())
        return QSize(0, 0);
    QSize inner = window->size();
    if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
        if (const QWidget* central = main->centralWidget()) {
            // A hidden window does not lay out its inner area when it is
            // sized (nor before it is first shown): lay it out anew now, so
            // that its size follows the window's.
            if (QLayout* layout = main->layout(); layout && !main->isVisible()) {
                layout->invalidate();
                layout->activate();
            }
            inner = central->size();
        }
    }
    return QSize(pixelsToTwips(inner.width()), pixelsToTwips(inner.height()));
}

QSize outerSizeTwips(const QWidget* window)
{
    const QSize outer = window->isWindow() ? window->frameGeometry().size() : window->size();
    return QSize(pixelsToTwips(outer.width()), pixelsToTwips(outer.height()));
}

} // namespace pendrel
