/*
 * Carries out what a field rule says for an event on a box, and holds the key code and link
 * helpers that this needs. runFieldAction names the procedure after the box and event, then runs
 * the rule's action as numbered steps. Typing goes through a code conversion to one of the
 * NoChange procedures, which show a hint when the deciding box is locked. Link clicks go through
 * openLink to openMailLink or openWebLink, where a SchemeGuard limits what may reach the desktop
 * during the call.
 */
#include "addressbook/fields/fieldactions.h"

#include "addressbook/common/dialnumber.h"
#include "foundation/errors/steps.h"
#include "foundation/helpers/getsinglerecord.h"
#include "foundation/helpers/webpage.h"
#include "platform/desktop/desktop.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Lets only addresses of the given schemes reach the desktop while it lives.
class SchemeGuard
{
public:
    // The opener installed here captures `this` and reads mPrevious when it is called, so the
    // guard must stay in place until its destructor puts the former opener back. Guards may nest
    // if they end in reverse order; an address then has to pass each of them.
    explicit SchemeGuard(QStringList schemes)
    {
        mPrevious = setUrlOpener([this, schemes = std::move(schemes)](const QUrl& url) {
            const bool allowed = schemes.contains(url.scheme().toLower())
                                 && (url.scheme().compare(u"mailto"_s, Qt::CaseInsensitive) == 0
                                     || !url.host().isEmpty());
            if (!allowed)
                return false;
            return mPrevious ? mPrevious(url) : QDesktopServices::openUrl(url);
        });
    }
    ~SchemeGuard() { setUrlOpener(std::move(mPrevious)); }
    // A copy would put the former opener back a second time, and the installed function would
    // still point at the first object.
    SchemeGuard(const SchemeGuard&) = delete;
    SchemeGuard& operator=(const SchemeGuard&) = delete;

private:
    UrlOpener mPrevious;
};

// The text of a line or notes box.
QString boxText(const QWidget* box)
{
    if (auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (auto* notes = qobject_cast<const QPlainTextEdit*>(box))
        return notes->toPlainText();
    return {};
}

// The procedure name of a handler: box, underscore, event.
QString procedureName(const FieldRule& rule)
{
    // Gives names such as "txtName_DblClick" for the box "txtName" and a double-click.
    static const QHash<FieldEvent, QString> events{
        {FieldEvent::DoubleClick, u"DblClick"_s}, {FieldEvent::KeyUp, u"KeyUp"_s},
        {FieldEvent::KeyPress, u"KeyPress"_s},    {FieldEvent::GotFocus, u"GotFocus"_s},
        {FieldEvent::LostFocus, u"LostFocus"_s},  {FieldEvent::Change, u"Change"_s},
        {FieldEvent::Click, u"Click"_s}};
    return rule.box + u'_' + events.value(rule.event);
}

// The double-click of a box: the command, then the focus where the rule says.
void changeAndFocus(FieldWindow& window, QWidget* box, const FieldRule& rule, Steps& step)
{
    step(10, [&] {
        if (rule.action == FieldAction::ChangeHousehold)
            window.changeHousehold();
        else
            window.changeIndividual();
    });
    // Tested before the argument is read as a control name. An empty argument means the box
    // itself, and any other text names the control to get the focus.
    if (rule.argument == NoFocusStep)
        return;
    step(20, [&] {
        QWidget* target = rule.argument.isEmpty() ? box : window.control(rule.argument);
        // A combo still hidden (the change did not start) leaves the focus in the box.
        if (!target || !target->isVisible())
            target = box;
        target->setFocus(Qt::OtherFocusReason);
    });
}

// A link click: only on a locked box with text, with the hourglass meanwhile.
void openLink(FieldWindow& window, QWidget* box, bool mail, Steps& step)
{
    // Declared outside the steps because the test and the opening both use the text read in step
    // 10.
    QString text;
    step(10, [&] { text = boxText(box); });
    if (!step.test(20, [&] { return window.isLocked(box) && !text.isEmpty(); }))
        return;
    step(30, [&] {
        // The pointer is set before DoEvents so that it can show while the link is being opened.
        window.window()->setCursor(Qt::WaitCursor);
        DoEvents();
    });
    step(40, [&] {
        if (mail)
            openMailLink(text);
        else
            openWebLink(text);
    });
    step(50, [&] { window.window()->unsetCursor(); });
}

} // namespace

void runFieldAction(FieldWindow& window, QWidget* box, const FieldRule& rule,
                    const FieldEventArgs& args)
{
    runProcedure(procedureName(rule), window.module(), [&](Steps& step) {
        switch (rule.action) {
        case FieldAction::ChangeHousehold:
        case FieldAction::ChangeIndividual:
            changeAndFocus(window, box, rule, step);
            break;
        case FieldAction::TypingHint:
            step(10, [&] {
                // A key release is turned into a virtual key code and any other event into a
                // character code, so the same key can give different numbers: a comma is 188 in
                // the first case and 44 in the second. A character from 32768 up turns negative in
                // 16 bits and falls outside the hint's range.
                int16_t code = int16_t(rule.event == FieldEvent::KeyUp
                                           ? virtualKeyCode(args.qtKey, args.modifiers)
                                           : characterCode(args.text));
                if (rule.argument == u"NoChangeRoof"_s)
                    NoChangeRoof(window, code);
                else if (rule.argument == u"NoChangeInd"_s)
                    NoChangeInd(window, code);
                else
                    NoChange(window, code);
            });
            break;
        case FieldAction::TypeAhead:
            step(10, [&] {
                if (auto* line = qobject_cast<QLineEdit*>(box))
                    GetSingleRecord(args.qtKey, u"Roof"_s, rule.argument, line);
            });
            break;
        case FieldAction::NumberToDial:
            // The number is replaced even when the box is empty, so an earlier box's number does
            // not linger.
            step(10, [&] { DialNumber = boxText(box); });
            break;
        case FieldAction::NotesEnterKey:
            step(10, [&] {
                // The flag is true when the focus leaves the box and false for any other event
                // that a rule ties to this action.
                window.setDefaultFlag(rule.argument, rule.event == FieldEvent::LostFocus);
            });
            break;
        case FieldAction::LinkPointer:
            step(10, [&] {
                // The hand shows only over locked text that is more than blanks. Otherwise a
                // household box gets an explicit arrow, while other boxes drop their own pointer
                // and take their parent's.
                if (window.isLocked(box) && !boxText(box).trimmed().isEmpty())
                    box->setCursor(Qt::PointingHandCursor);
                else if (rule.argument == u"household"_s)
                    box->setCursor(Qt::ArrowCursor);
                else
                    box->unsetCursor();
            });
            break;
        case FieldAction::OpenMailLink:
        case FieldAction::OpenWebLink:
            openLink(window, box, rule.action == FieldAction::OpenMailLink, step);
            break;
        case FieldAction::TitleOverlay:
            step(10, [&] {
                // Both casts must succeed before anything is written, so a rule naming a missing
                // control, or one of another class, changes nothing.
                auto* overlay = qobject_cast<QLineEdit*>(window.control(rule.argument));
                if (auto* combo = qobject_cast<QComboBox*>(box); combo && overlay)
                    overlay->setText(combo->currentText());
            });
            break;
        }
    });
}

// ---- Typing hint ------------------------------------------------------------

bool showsTypingHint(int code, bool locked)
{
    // The range is that of printable ASCII, from the space to the tilde, so Enter (13), Backspace
    // (8) and an unknown key (0) bring no hint.
    return locked && code >= 32 && code <= 126;
}

QString typingHintText(const QString& procedure)
{
    // The name compared here must stay the one that NoChangeRoof passes; every other procedure
    // gets the second wording.
    const QString first = procedure == u"NoChangeRoof"_s
                              ? u"Click the Change button in the lower left to change this information."_s
                              : u"Click the Change button below to change this information."_s;
    return first + u"\n\nClick the Add button to add a new entry."_s;
}

namespace {

// `procedure` both names the running procedure and chooses the message, while `lockBox` names the
// box whose lock stands for the whole record.
void typingHint(FieldWindow& window, const QString& procedure, const QString& lockBox, int code)
{
    runProcedure(procedure, window.module(), [&](Steps& step) {
        if (step.test(10, [&] {
                return showsTypingHint(code, window.isLocked(window.control(lockBox)));
            }))
            step(20, [&] { MsgBox(typingHintText(procedure), vbOKOnly, TypingHintTitle); });
    });
}

} // namespace

// The code comes by reference but is passed on by value, so the caller's variable is left
// unchanged; the same holds for the two procedures below.
void NoChange(FieldWindow& window, int16_t& KeyCode)
{
    typingHint(window, u"NoChange"_s, u"txtName"_s, KeyCode);
}

void NoChangeRoof(FieldWindow& window, int16_t& KeyAscii)
{
    typingHint(window, u"NoChangeRoof"_s, u"txtName"_s, KeyAscii);
}

void NoChangeInd(FieldWindow& window, int16_t& KeyAscii)
{
    typingHint(window, u"NoChangeInd"_s, u"txtFirstName"_s, KeyAscii);
}

int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad comes first because Qt gives its keys the same codes as the main ones and tells
    // them apart by the modifier. A 5 is 96 + 5 = 101 on the keypad and 53 on the main row; a
    // minus is 109 there and 189 here.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        static const QHash<int, int> pad{{Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},
                                         {Qt::Key_Minus, 109},    {Qt::Key_Period, 110},
                                         {Qt::Key_Slash, 111},    {Qt::Key_Enter, 13}};
        // A keypad key without an entry falls through to the general tables, so Left on the keypad
        // still gives 37.
        if (pad.contains(qtKey))
            return pad.value(qtKey);
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;   // Qt's letter codes are the capitals, as the virtual keys
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    // Qt numbers the function keys in one run, so the distance from F1 is enough: F5 gives 112 + 4
    // = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    static const QHash<int, int> keys{
        {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},
        {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},       {Qt::Key_Pause, 19},
        {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34},  {Qt::Key_End, 35},
        {Qt::Key_Home, 36},      {Qt::Key_Left, 37},      {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},     {Qt::Key_Down, 40},      {Qt::Key_Print, 44},
        {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},    {Qt::Key_Meta, 91},
        {Qt::Key_Super_L, 91},   {Qt::Key_Super_R, 92},   {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145},
        // Shifted digits are their digit keys.
        {Qt::Key_Exclam, 49},    {Qt::Key_At, 50},        {Qt::Key_NumberSign, 51},
        {Qt::Key_Dollar, 52},    {Qt::Key_Percent, 53},   {Qt::Key_AsciiCircum, 54},
        {Qt::Key_Ampersand, 55}, {Qt::Key_Asterisk, 56},  {Qt::Key_ParenLeft, 57},
        {Qt::Key_ParenRight, 48},
        // Punctuation keys lie above 126.
        {Qt::Key_Semicolon, 186},  {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},
        {Qt::Key_Minus, 189},      {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},      {Qt::Key_Question, 191},
        {Qt::Key_QuoteLeft, 192},  {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222}};
    // An unlisted key gives 0, which showsTypingHint turns down.
    return keys.value(qtKey, 0);
}

// Only the first UTF-16 unit counts. A key that produces no text gives 0.
int characterCode(const QString& text)
{
    return text.isEmpty() ? 0 : int(text.at(0).unicode());
}

// ---- Links ------------------------------------------------------------------

std::optional<QString> webLinkAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression web(u"^https?://"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d)"_s);
    QString address;
    // Has to come before the scheme test, whose pattern matches "http:" and "https:" as well.
    if (web.match(trimmed).hasMatch())
        address = trimmed;
    else if (scheme.match(trimmed).hasMatch() || trimmed.startsWith(u'/')
             || trimmed.startsWith(u'\\') || trimmed.startsWith(u'~')
             || trimmed.startsWith(u'.'))
        return std::nullopt;
    else
        address = u"http://"_s + trimmed;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return address;
}

void openMailLink(const QString& text)
{
    // The guard needs a name: an unnamed temporary would end with this statement, before Webpage
    // runs.
    const SchemeGuard guard({u"mailto"_s});
    Webpage(u"mailto:"_s + text);
}

void openWebLink(const QString& text)
{
    const SchemeGuard guard({u"http"_s, u"https"_s});
    // A refused text still goes to Webpage, which reports it (an empty one
    // included); the guard keeps it from the desktop.
    Webpage(webLinkAddress(text).value_or(text));
}

} // namespace pendrel
