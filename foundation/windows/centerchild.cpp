#include "foundation/windows/centerchild.h"

#include "foundation/windows/windowmetrics.h"
#include "platform/runtime/twips.h"

#include <QWidget>

namespace pendrel {

QPointF centerChildPosition(QSizeF mainInner, QSizeF child)
{
    // Single precision, as the positions were always worked out.
    const float left = (float(mainInner.width()) - float(child.width())) / 2.0f;
    float top = (float(mainInner.height()) - float(child.height())) / 2.0f - 800.0f;
    if (top < 0.0f)
        top = 0.0f;
    return QPointF(left, top);
}

void CenterChild(QWidget* child, QWidget* mainWindow)
{
    if (!child)
        return;
    QWidget* main = mainWindow ? mainWindow : firstLoadedWindow();
    if (!main) {
        // Without a main window only the rule that keeps the top on show applies.
        if (child->pos().y() < 0)
            child->move(child->pos().x(), 0);
        return;
    }
    const QPointF place = centerChildPosition(QSizeF(scaleSizeTwips(main)),
                                              QSizeF(outerSizeTwips(child)));
    child->move(twipsToPixels(place.x()), twipsToPixels(place.y()));
}

} // namespace pendrel
