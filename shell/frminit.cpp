#include "shell/frminit.h"

#include "foundation/programstate.h"
#include "platform/errors/programend.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>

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
    setAskingHook([splash = QPointer<frmInit>(this)](bool asking) {
        if (splash)
            splash->stepAside(asking);
    });
}

frmInit::~frmInit()
{
    setAskingHook({});
}

void frmInit::stepAside(bool asking)
{
    mAsking = asking;
    if (asking) {
        mComeBack = mComeBack || isVisible();
        hide();
        return;
    }
    // Back once the start next lets events run: showing a splash runs them
    // at once, which would run what the user clicked meanwhile between the
    // answer and what the start does with it.
    QTimer::singleShot(0, this, [this] {
        if (mAsking || !mComeBack)
            return;
        mComeBack = false;
        if (isFormLoaded() && !ShuttingDown && !programEnding()) {
            show();
            raise();
        }
    });
}

} // namespace pendrel
