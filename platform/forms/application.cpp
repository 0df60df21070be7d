#include "platform/forms/application.h"

#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/forms/focushandover.h"
#include "platform/forms/keysforthefocus.h"
#include "platform/forms/usercommand.h"
#include "platform/windowsystem/keysforawindowgone.h"

#include <QAbstractButton>
#include <QDebug>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcutEvent>
#include <QTextEdit>

namespace pendrel {

namespace {

// A button's mnemonic (Alt and its underlined letter) presses it at once.
// The toolkit's own press is drawn out over a tenth of a second, and the
// keys typed meanwhile went to the control the button's command moves the
// focus from: Alt+A and a name lost the name's first letters to the
// listing. Installed before any other filter, it sees only the shortcuts
// that the others (the load gate) let through.
class ButtonMnemonics : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return unmatchedMnemonic(receiver, static_cast<const QKeyEvent*>(event));
        if (event->type() != QEvent::Shortcut)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(receiver);
        // An ambiguous one moves the focus between the buttons, as always.
        if (button == nullptr || static_cast<QShortcutEvent*>(event)->isAmbiguous()
            || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

private:
    // Alt and a letter that no button or menu took as its mnemonic: it types
    // nothing into a box (the letter alone would).
    static bool unmatchedMnemonic(QObject* receiver, const QKeyEvent* key)
    {
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier)
            || key->text().isEmpty() || !key->text().at(0).isPrint())
            return false;
        return qobject_cast<QLineEdit*>(receiver) != nullptr
               || qobject_cast<QPlainTextEdit*>(receiver) != nullptr
               || qobject_cast<QTextEdit*>(receiver) != nullptr;
    }
};

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installEventFilter(new ButtonMnemonics(this));
    installEventFilter(new FocusHandOver(this));
    // Installed last, so it sees the keys first.
    installEventFilter(new KeysForTheFocus(this));
    // Listening from the first input on: a click lost during the start.
    KeysForAWindowGone::instance();
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    const UserCommandScope command(event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramEnd&) {
        setProgramEnding(true);
        quitEventLoops();
    } catch (const AppError& error) {
        qCritical().noquote() << "Unhandled error" << error.number() << error.description();
    } catch (const std::exception& error) {
        qCritical() << "Unhandled exception:" << error.what();
    }
    return false;
}

} // namespace pendrel
