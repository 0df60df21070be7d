#pragma once

// What the row of buttons of a report window covers of its viewer: read off
// the geometry of the widgets, so that it holds whatever the fonts.

#include "platform/report/crviewer.h"

#include <QAbstractScrollArea>
#include <QPushButton>
#include <QStringList>

namespace pendrel::test {

// Each control of the viewer's tool bar that a button covers or that lies
// outside the window's client area, and each button outside it, one line
// each; the pages count as well. Empty when all of them show.
inline QStringList coveredByButtonRow(report::CRViewer* viewer, const QList<QPushButton*>& buttons)
{
    QStringList covered;
    QWidget* client = viewer->parentWidget();
    const auto where = [](const QRect& r) {
        return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    for (QPushButton* button : buttons)
        if (!client->rect().contains(button->geometry()))
            covered << button->objectName() + QStringLiteral(" outside the window: ")
                           + where(button->geometry());
    for (QWidget* control : viewer->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden())
            continue;
        const QRect place(control->mapTo(client, QPoint(0, 0)), control->size());
        QString name = QString::fromLatin1(control->metaObject()->className());
        if (control->inherits("QAbstractScrollArea"))
            name = QStringLiteral("the pages");
        else if (const QString text = control->property("text").toString(); !text.isEmpty())
            name += QStringLiteral(" ") + text;
        if (!client->rect().contains(place))
            covered << name + QStringLiteral(" outside the window: ") + where(place);
        for (QPushButton* button : buttons)
            if (button->geometry().intersects(place))
                covered << button->objectName() + QStringLiteral(" covers ") + name + QStringLiteral(" ")
                               + where(place);
    }
    return covered;
}

} // namespace pendrel::test
