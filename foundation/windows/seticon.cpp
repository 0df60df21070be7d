#include "foundation/windows/seticon.h"

#include <QFile>
#include <QWidget>

// The icon pictures are compiled into the foundation library; registering
// them from here keeps the linker from dropping them.
static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace pendrel {

QIcon editionIcon(const QString& name)
{
    initIconResources();
    QIcon icon;
    for (int size : {32, 16}) {
        const QString file =
            QStringLiteral(":/icons/%1-%2.png").arg(name.toLower()).arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

void SetIcon(QWidget* window, const QString& name, bool topOwnerToo)
{
    const QIcon icon = editionIcon(name);
    if (topOwnerToo) {
        QWidget* top = window->window();
        while (top->parentWidget())
            top = top->parentWidget()->window();
        top->setWindowIcon(icon);
    }
    window->setWindowIcon(icon);
}

} // namespace pendrel
