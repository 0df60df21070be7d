#include "shell/frmmdi.h"

#include "foundation/programstate.h"
#include "platform/forms/forms.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMenuBar>

namespace pendrel {

frmMDI::frmMDI() : Form(QStringLiteral("frmMDI"))
{
    setWindowTitle(QStringLiteral("Korvex Pendrel"));
    mMdiArea = new QMdiArea(this);
    setCentralWidget(mMdiArea);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(exit, &QAction::triggered, this, [this] { mnuFileExit_Click(); });
    resize(800, 600);
}

void frmMDI::mnuFileExit_Click()
{
    ShutDown();
}

void frmMDI::Form_Unload(bool& /*cancel*/)
{
    // The main window goes last: every other window is unloaded with it.
    ShuttingDown = true;
    for (Form* form : Forms::loaded())
        if (form != this)
            Forms::unload(form, UnloadMode::MdiParent);
    QCoreApplication::exit(0);
}

} // namespace pendrel
