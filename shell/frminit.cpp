#include "shell/frminit.h"

#include "platform/runtime/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace pendrel {

frmInit::frmInit() : Form(QStringLiteral("frmInit"))
{
    setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    const QSize size(twipsToPixels(6150), twipsToPixels(645));
    setFixedSize(size);
    auto* body = new QWidget(this);
    setCentralWidget(body);
    lblInit = new QLabel(body);
    lblInit->setObjectName(QStringLiteral("lblInit"));
    lblInit->setGeometry(twipsToPixels(120), twipsToPixels(120), twipsToPixels(5775), twipsToPixels(375));
    lblInit->setAlignment(Qt::AlignCenter);
    QFont font = lblInit->font();
    font.setPointSize(12);
    font.setBold(true);
    lblInit->setFont(font);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace pendrel
