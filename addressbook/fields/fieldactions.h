#pragma once

#include "addressbook/fields/fieldtable.h"

#include <QString>
#include <Qt>

#include <cstdint>
#include <optional>

class QWidget;

namespace pendrel {

// What an address-book window offers its field actions: its controls, its
// lock test, its record commands and its default button. One per window.
class FieldWindow
{
public:
    virtual ~FieldWindow() = default;
    // The window itself (its pointer shows the hourglass while a link opens).
    virtual QWidget* window() const = 0;
    // The control of that design name, or nullptr.
    virtual QWidget* control(const QString& name) const = 0;
    // True while a box is locked (browse mode).
    virtual bool isLocked(const QWidget* box) const = 0;
    // The window's Change commands.
    virtual void changeHousehold() = 0;
    virtual void changeIndividual() = 0;
    // Makes the button the window's default button, or takes the flag away.
    virtual void setDefaultFlag(const QString& button, bool on) = 0;
    // The module name its handlers report errors under.
    virtual QString module() const = 0;
    // True when the window runs the change-event actions of its boxes itself
    // (link pointer, title overlay), so the installer leaves them alone.
    virtual bool runsChangeActions() const { return false; }
};

// The event details an action may need.
struct FieldEventArgs
{
    int qtKey = 0;                       // key events: Qt's key code
    Qt::KeyboardModifiers modifiers;     // key events
    QString text;                        // key press: the typed text
};

// Runs one rule of a field table on its box, under the error convention.
void runFieldAction(FieldWindow& window, QWidget* box, const FieldRule& rule,
                    const FieldEventArgs& args);

// ---- Typing hint ------------------------------------------------------------

// True when a key or character code gives the typing hint: 32 to 126 while
// the tested box is locked.
bool showsTypingHint(int code, bool locked);
// The hint's text for the hint procedure (NoChange, NoChangeRoof, NoChangeInd).
QString typingHintText(const QString& procedure);
inline const QString TypingHintTitle = QStringLiteral("How to make changes");

// The typing hint procedures: the code is left unchanged.
void NoChange(FieldWindow& window, int16_t& KeyCode);       // Office: tests txtName
void NoChangeRoof(FieldWindow& window, int16_t& KeyAscii);  // Home: tests txtName
void NoChangeInd(FieldWindow& window, int16_t& KeyAscii);   // Home: tests txtFirstName

// The keyboard's virtual-key code of a released Qt key (US layout), as the
// Office hint compares it; 0 for a key without one.
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
// The character code of typed text (its first character); 0 when nothing
// was typed.
int characterCode(const QString& text);

// ---- Links ------------------------------------------------------------------

// The address a web link box opens: http and https addresses as written, a
// text without a scheme behind "http://"; nothing for any other scheme,
// a file or program path, or a text without a host.
std::optional<QString> webLinkAddress(const QString& text);

// Opens a link box's text with Webpage: "mailto:" and the text, or the web
// address; only mail and web addresses ever reach the desktop, and a refused
// text gets Webpage's message.
void openMailLink(const QString& text);
void openWebLink(const QString& text);

} // namespace pendrel
