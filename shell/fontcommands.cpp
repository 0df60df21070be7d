// Edit > Font, Edit > Font Color and the toolbar's font boxes: the working
// font goes into the slot of the current view, which is then rebuilt; and
// the toolbar's double-click, which restores a maximised address book.

#include "foundation/common/isloaded.h"
#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/colors.h"
#include "shell/addressbookhost.h"
#include "shell/frmcommondialog.h"
#include "shell/frmmdi.h"
#include "shell/outputcommands.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

// Key releases in the size box and double-clicks on the toolbar.
class ToolbarEvents : public QObject
{
public:
    // The window is the parent, so Qt deletes the filter along with it and wireFontBoxes can drop
    // its pointer.
    explicit ToolbarEvents(frmMDI& window) : QObject(&window), mWindow(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && mWindow.cmbFontSize
            && watched == mWindow.cmbFontSize->lineEdit()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Both Enter keys become 13, the value cmbFontSize_KeyUp tests for; Qt's own codes for
            // them are far larger and would never match it.
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            mWindow.cmbFontSize_KeyUp(enter ? 13 : key->key(), 0);
        } else if (event->type() == QEvent::MouseButtonDblClick && watched == mWindow.PNOToolbar) {
            mWindow.PNOToolbar_DblClick();
        }
        // The event is only observed, not consumed, so the size box and the toolbar still handle
        // it themselves.
        return QObject::eventFilter(watched, event);
    }

private:
    frmMDI& mWindow;
};

} // namespace

void frmMDI::wireFontBoxes()
{
    // The order matters: a combo box has a line edit only once it is editable, and the filter
    // below is installed on that line edit.
    cmbFontSize->setEditable(true);
    // A size typed and confirmed with Enter applies without being added to the list.
    cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
    auto* events = new ToolbarEvents(*this);
    cmbFontSize->lineEdit()->installEventFilter(events);
    PNOToolbar->installEventFilter(events);
    // Once the program ends the boxes change nothing: the size box that loses
    // the focus as the main window goes away would otherwise load and store
    // its font in databases already closed.
    connect(cmbFonts, &QComboBox::activated, this, [this] {
        if (!ShuttingDown)
            cmbFonts_Click();
    });
    connect(cmbFontSize, &QComboBox::activated, this, [this] {
        if (!ShuttingDown)
            cmbFontSize_Click();
    });
}

// Each rebuild goes through runCommand under its own name, so a view with no command set for that
// name is left as it is.
void frmMDI::rebuildView(OutputOwner view)
{
    switch (view) {
    case OutputOwner::AddressReport:
        RefreshOEReport();
        break;
    case OutputOwner::DateReport:
        RefreshReport();
        break;
    case OutputOwner::Preview:
        LoadEnvix();
        break;
    case OutputOwner::None:
        break;
    }
}

void frmMDI::mnu_Font_Click()
{
    runProcedure(u"mnu_Font_Click", u"frmMDI", [&](Steps& step) {
        // Looked up before the dialog opens, so the slot stored and the view rebuilt both belong
        // to the activity the command was started in.
        const ActivityRoute& route = routeOf(CurrentActivity);
        FontChoice choice;
        step(10, [&] {
            choice.name = PictureFont.name();
            choice.size = PictureFont.size();
            choice.bold = PictureFont.bold();
            choice.italic = PictureFont.italic();
            choice.underline = PictureFont.underline();
            choice.strikethrough = PictureFont.strikethrough();
        });
        // A cancel leaves the choice as filled in: the font is stored and
        // the view rebuilt all the same.
        step(20, [&] { prompts().chooseFont(choice); });
        step(30, [&] {
            PictureFont.setName(choice.name);
            PictureFont.setSize(choice.size);
            PictureFont.setBold(choice.bold);
            PictureFont.setItalic(choice.italic);
            PictureFont.setUnderline(choice.underline);
            PictureFont.setStrikethrough(choice.strikethrough);
        });
        // Slot 0 means that this activity has no slot for the dialog's font: PictureFont still
        // changes and the view is rebuilt, but nothing is stored.
        if (route.fontDialogSlot != 0)
            step(40, [&] { SaveFont(route.fontDialogSlot, PictureFont); });
        step(50, [] { SetCmbFonts(); });
        if (route.rebuild == OutputOwner::AddressReport) {
            step(60, [] {
                ReturnToAddressBook = false;
                SetCmbFonts();
            });
        }
        step(70, [&] { rebuildView(route.rebuild); });
    });
}

void frmMDI::cmbFonts_Click()
{
    runProcedure(u"cmbFonts_Click", u"frmMDI", [&](Steps& step) {
        const ActivityRoute& route = routeOf(CurrentActivity);
        // The slot is read back first because PictureFont is shared and may hold another view's
        // font; only the name then changes. With Arial 10 bold stored, picking Courier stores
        // Courier 10 bold.
        step(10, [&] { LoadFont(route.fontNameSlot, PictureFont); });
        step(20, [&] { PictureFont.setName(cmbFonts->currentText()); });
        step(30, [&] { SaveFont(route.fontNameSlot, PictureFont); });
        // A loaded address report shows the slot's font even while hidden.
        if (step.test(40, [] { return IsLoaded(u"frmaddressrpt"_s); })) {
            step(50, [&] {
                ReturnToAddressBook = false;
                RefreshOEReport();
            });
        }
        // While the program itself fills the controls the rebuild is skipped; the name has been
        // stored by then, unlike in cmbFontSize_Click, which leaves before it touches the slot.
        if (UpdatingControls)
            step.leave();
        // The address report is left out here because step 50 has already refreshed it if it was
        // loaded.
        if (route.rebuild == OutputOwner::Preview || route.rebuild == OutputOwner::DateReport)
            step(60, [&] { rebuildView(route.rebuild); });
    });
}

void frmMDI::cmbFontSize_Click()
{
    runProcedure(u"cmbFontSize_Click", u"frmMDI", [&](Steps& step) {
        const int size = fontSizeFromText(cmbFontSize->currentText());
        if (UpdatingControls)
            step.leave();
        const ActivityRoute& route = routeOf(CurrentActivity);
        // Load, change and save as for the name, but on the route's size slot, which is a separate
        // field from its name slot.
        step(10, [&] { LoadFont(route.fontSizeSlot, PictureFont); });
        step(20, [&] { PictureFont.setSize(size); });
        step(30, [&] { SaveFont(route.fontSizeSlot, PictureFont); });
        step(40, [&] { rebuildView(route.rebuild); });
    });
}

void frmMDI::cmbFontSize_KeyUp(int keyCode, int /*shift*/)
{
    // The text is written back only when typedFontSizeText changed it, since setting it moves the
    // cursor to the end and would disturb editing in the middle.
    const QString text = cmbFontSize->currentText();
    if (const QString cut = typedFontSizeText(text); cut != text)
        cmbFontSize->setEditText(cut);
    if (keyCode == 13)
        cmbFontSize_Click();
}

void frmMDI::mnuFontColor_Click()
{
    runProcedure(u"mnuFontColor_Click", u"frmMDI", [&](Steps& step) {
        frmCommonDialog* host = nullptr;
        step(10, [&] {
            host = frmCommonDialog::instance();
            DoEvents();
        });
        QColor color;
        step(20, [&] {
            // Option 519 holds the colour as a number, 0 when nothing is stored; a number that
            // gives no valid colour starts the dialog at black.
            QColor stored = colorFromNumber(static_cast<int32_t>(GetNOption(519, 0)));
            if (!stored.isValid())
                stored = Qt::black;
            host->setVisible(true);
            color = host->chooseColor(stored);
        });
        // Cancel stores nothing and leaves the host loaded.
        if (!color.isValid())
            step.leave();
        step(30, [&] { SetNOption(519, colorNumber(color)); });
        step(40, [&] { Forms::unload(host); });
        // The preview is reloaded whatever the current activity is; no route is consulted here.
        step(50, [&] { LoadEnvix(); });
    });
}

void frmMDI::PNOToolbar_DblClick()
{
    runProcedure(u"PNOToolbar_DblClick", u"frmMDI", [&](Steps& step) {
        Form* book = loadedAddressBook();
        if (book == nullptr)
            return;
        // In the client area the frame holds the window's state and place.
        QWidget* frame = book;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(book->parentWidget()))
            frame = sub;
        if (!frame->isMaximized())
            return;
        step(10, [&] {
            // Restored first, since the place to correct is that of the normal state. Each
            // negative coordinate becomes 0 and the other stays: (-40, 12) moves to (0, 12), while
            // (30, 12) needs no move.
            frame->showNormal();
            QPoint at = frame->pos();
            if (at.y() < 0)
                at.setY(0);
            if (at.x() < 0)
                at.setX(0);
            if (at != frame->pos())
                frame->move(at);
        });
    });
}

} // namespace pendrel
