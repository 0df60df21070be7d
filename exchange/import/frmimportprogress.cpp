/*
 * Shows how far an import has come and lets the user ask for it to stop. The importing code calls
 * showRow for a row, which updates the text and bar and makes the window visible. Cancelling goes
 * the other way through the shared ImportCancelled flag: loading clears it, and a confirmed cancel
 * sets it to -1.
 */
#include "exchange/import/frmimportprogress.h"

#include "exchange/import/recordimporter.h"
#include "foundation/errors/steps.h"
#include "platform/forms/formfont.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace pendrel {

frmImportProgress::frmImportProgress() : Form(u"frmImportProgress"_s)
{
    setWindowTitle(u"Import Progress"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(4680), twipsToPixels(1800));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    LabelProgress = new QLabel(u"Importing record x of x"_s, body);
    LabelProgress->setObjectName(u"LabelProgress"_s);
    LabelProgress->setAlignment(Qt::AlignCenter);
    QFont font = formFont(8.25);
    font.setBold(true);
    LabelProgress->setFont(font);
    setGeometryTwips(LabelProgress, 120, 240, 4335, 255);

    ProgressBar1 = new QProgressBar(body);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    setGeometryTwips(ProgressBar1, 120, 720, 4335, 255);

    CommandCancelImport = new QPushButton(u"&Cancel Import"_s, body);
    CommandCancelImport->setObjectName(u"CommandCancelImport"_s);
    CommandCancelImport->setAutoDefault(false);
    setGeometryTwips(CommandCancelImport, 1320, 1200, 1935, 375);
    connect(CommandCancelImport, &QPushButton::clicked, this,
            [this] { CommandCancelImport_Click(); });

    // Subtracting the window's own centre gives its top left corner. With an available area of
    // 1920 by 1040 and a window of 312 by 120, that is (959 - 155, 519 - 59) = (804, 460).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmImportProgress::Form_Load()
{
    // Clears a cancel left from an earlier run, which would otherwise still be set when this one
    // starts.
    ImportCancelled = 0;
}

void frmImportProgress::showRow(int32_t row, int32_t count)
{
    LabelProgress->setText(u"Importing record %1 of %2"_s.arg(row).arg(count));
    // Row 3 of 8 gives 37.5, cut to 37. A count of 0 gives 0 instead of a division by zero, and a
    // row beyond the count stops at 100.
    const double share = count > 0 ? double(row) / double(count) * 100.0 : 0.0;
    ProgressBar1->setValue(int(std::clamp(share, 0.0, 100.0)));
    show();
}

// Confirming only raises the flag; it neither closes the window nor interrupts anything. The
// import has to test the flag itself.
void frmImportProgress::CommandCancelImport_Click()
{
    runProcedure(u"CommandCancelImport_Click", u"frmImportProgress", [](Steps& step) {
        step(10, [] {
            if (MsgBox(u"Are you sure you want to cancel the import?"_s, vbYesNo,
                       u"Cancel Import Warning"_s)
                == vbYes)
                ImportCancelled = -1;
        });
    });
}

void frmImportProgress::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        CommandCancelImport_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
