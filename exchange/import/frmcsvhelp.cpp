/*
 * Asks whether to read the help before a comma-delimited import, then opens the import window from
 * inside the click handler. Both buttons first store the tick as option 524; frmImport reads that
 * option and shows this question only while it is 0. Read Help then hides this window, while Skip
 * Help unloads it. The import window is shown modally, so either handler returns only after it has
 * closed.
 */
#include "exchange/import/frmcsvhelp.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/options/options.h"
#include "platform/forms/dialogkeys.h"
#include "platform/forms/formcatalog.h"
#include "platform/errors/apperror.h"
#include "platform/forms/formfont.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

// The catalog is asked for the form by name and edition. If it yields null, nothing is shown and
// the caller gets no error.
void showCommaDelimitedImport()
{
    QPointer<Form> window(FormCatalog::create(u"frmCommaDelimitedImport"_s, IsThisOfficeEdition()));
    if (window)
        window->showModal();
}

frmCSVHelp::frmCSVHelp() : Form(u"frmCSVHelp"_s)
{
    setWindowTitle(u"Comma Delimited Import"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(4800), twipsToPixels(2160));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    Label1 = new QLabel(u"If this is the first time you're importing, we strongly recommend reading "
                        u"the help before proceeding."_s,
                        body);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    QFont font = formFont(9.75);
    font.setBold(true);
    Label1->setFont(font);
    setGeometryTwips(Label1, 240, 120, 4320, 855);

    chkDontShow = new QCheckBox(u"Don't show this again"_s, body);
    chkDontShow->setObjectName(u"chkDontShow"_s);
    setGeometryTwips(chkDontShow, 240, 1080, 3000, 255);

    cmdReadHelp = new QPushButton(u"&Read Help"_s, body);
    cmdReadHelp->setObjectName(u"cmdReadHelp"_s);
    cmdReadHelp->setDefault(true);
    setGeometryTwips(cmdReadHelp, 960, 1560, 1335, 375);
    cmdSkipHelp = new QPushButton(u"&Skip Help"_s, body);
    cmdSkipHelp->setObjectName(u"cmdSkipHelp"_s);
    cmdSkipHelp->setAutoDefault(false);
    setGeometryTwips(cmdSkipHelp, 2520, 1560, 1335, 375);

    connect(cmdReadHelp, &QPushButton::clicked, this, [this] { cmdReadHelp_Click(); });
    connect(cmdSkipHelp, &QPushButton::clicked, this, [this] { cmdSkipHelp_Click(); });
}

void frmCSVHelp::cmdReadHelp_Click()
{
    runProcedure(u"cmdReadHelp_Click", u"frmCSVHelp", [this](Steps& step) {
        step(10, [this] { SetNOption(524, chkDontShow->isChecked() ? 1 : 0); });
        step(20, [this] { hide(); });
        step(30, [] { showCommaDelimitedImport(); });
    });
}

void frmCSVHelp::cmdSkipHelp_Click()
{
    runProcedure(u"cmdSkipHelp_Click", u"frmCSVHelp", [this](Steps& step) {
        // Stored before step 20, because the checkbox must not be read once the window has been
        // unloaded.
        step(10, [this] { SetNOption(524, chkDontShow->isChecked() ? 1 : 0); });
        // After the unload no member may be touched. The call that follows is a free function and
        // needs nothing from this window.
        step(20, [this] { Forms::unload(this); });
        // A comma-delimited window that fails to open is passed over.
        try {
            showCommaDelimitedImport();
        } catch (const AppError&) {
        }
    });
}

// Enter presses Read Help, the default; Esc presses Skip Help.
void frmCSVHelp::keyPressEvent(QKeyEvent* event)
{
    // A false result means the key was neither of the two dialog keys, so the base class gets it.
    if (!pressDialogKey(event, cmdReadHelp, cmdSkipHelp))
        Form::keyPressEvent(event);
}

} // namespace pendrel
