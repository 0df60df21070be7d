/*
 * Connects the field tables to live address-book windows. An adapter wraps the Home or Office
 * window, and a listener object, created as a child of that window, looks up each row's box
 * through the adapter. Change rows become signal connections; the others are kept per box and
 * served by an event filter. The filter turns Qt events into field events and hands the matching
 * rows to runFieldAction. Installing and removing both find the listener by its object name, so
 * the two must go on using the same constant.
 */
#include "addressbook/fields/fieldbehaviour.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"

#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kBehaviourName = u"fieldBehaviour"_s;

// Listens to the boxes of one window and runs their rules.
class FieldBehaviour : public QObject
{
public:
    // The window is the QObject parent and so owns the listener. The base class is initialised
    // before mWindow, which is why window->window() can still be read here before the pointer is
    // moved.
    FieldBehaviour(std::unique_ptr<FieldWindow> window, const FieldTable& table)
        : QObject(window->window()), mWindow(std::move(window))
    {
        setObjectName(kBehaviourName);
        for (const FieldRule& rule : table) {
            QWidget* box = mWindow->control(rule.box);
            if (!box)
                continue;
            if (rule.event == FieldEvent::Change) {
                // Change rows never enter mRules. The Office adapter answers true here, so its
                // change rows get no connection and stay the window's own work.
                if (!mWindow->runsChangeActions())
                    connectChange(box, rule);
                continue;
            }
            // Several rows may name the same box: the first one sets up the filter, the later ones
            // only join the box's list.
            if (!mRules.contains(box)) {
                box->installEventFilter(this);
                // Mouse events over a QPlainTextEdit arrive at its viewport and not at the edit
                // itself, so the viewport is watched too and mapped back to its box.
                if (auto* notes = qobject_cast<QPlainTextEdit*>(box)) {
                    notes->viewport()->installEventFilter(this);
                    mViewports.insert(notes->viewport(), box);
                }
            }
            mRules[box].append(rule);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* box = mViewports.value(watched, qobject_cast<QWidget*>(watched));
        if (!box || !mRules.contains(box))
            return false;
        FieldEventArgs args;
        std::optional<FieldEvent> which;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A double-click arrives as press, release, double-click, release. The first release
            // still counts as a Click and only the second is held back, so double-clicking a mail
            // box runs its Click rows and then its DoubleClick rows.
            mDoublePress = false;
            break;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                mDoublePress = true;
                which = FieldEvent::DoubleClick;
            }
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is relative to the watched widget, which for notes is the viewport, so
            // that widget's rectangle is tested. A button let go outside it gives no click.
            auto* target = static_cast<QWidget*>(watched);
            // The release that ends a double-click is no click of its own.
            if (!mDoublePress && mouse->button() == Qt::LeftButton
                && target->rect().contains(mouse->position().toPoint()))
                which = FieldEvent::Click;
            mDoublePress = false;
            break;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Key and focus rows answer to the box alone; its viewport counts only for the mouse.
            if (watched == box) {
                args.text = key->text();
                // Keys without text, such as the arrows, give no KeyPress. Backspace does carry a
                // control character, so its code reaches the action and has to be sorted out
                // there.
                if (!args.text.isEmpty())
                    which = FieldEvent::KeyPress;
            }
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key sends repeated releases in Qt; only the real one at the end counts.
            if (watched == box && !key->isAutoRepeat()) {
                args.qtKey = key->key();
                args.modifiers = key->modifiers();
                which = FieldEvent::KeyUp;
            }
            break;
        }
        case QEvent::FocusIn:
            if (watched == box)
                which = FieldEvent::GotFocus;
            break;
        case QEvent::FocusOut:
            if (watched == box)
                which = FieldEvent::LostFocus;
            break;
        default:
            break;
        }
        // The filter runs before the box sees the event. A KeyPress row therefore runs while the
        // typed character is not yet in the text, a KeyUp row after it has gone in.
        if (which)
            run(box, *which, args);
        return false;
    }

private:
    // Runs the rules of a box for one event, in table order.
    void run(QWidget* box, FieldEvent event, const FieldEventArgs& args)
    {
        // The loop works on its own copy of the list and a guarded pointer, because an action may
        // destroy the box. Once the box is gone, nothing of this object is touched again here.
        const QList<FieldRule> rules = mRules.value(box);
        QPointer<QWidget> guard(box);
        for (const FieldRule& rule : rules) {
            if (rule.event != event)
                continue;
            runFieldAction(*mWindow, box, rule, args);
            if (!guard)
                return;
        }
    }

    void connectChange(QWidget* box, const FieldRule& rule)
    {
        // The rule is captured by value because the table may be a temporary that ends with the
        // install call. Passing this as the context object ends the connection together with the
        // listener.
        auto handler = [this, box, rule] { runFieldAction(*mWindow, box, rule, {}); };
        if (auto* line = qobject_cast<QLineEdit*>(box))
            connect(line, &QLineEdit::textChanged, this, handler);
        else if (auto* combo = qobject_cast<QComboBox*>(box))
            connect(combo, &QComboBox::currentTextChanged, this, handler);
    }

    std::unique_ptr<FieldWindow> mWindow;
    QHash<QWidget*, QList<FieldRule>> mRules;
    QHash<QObject*, QWidget*> mViewports;
    bool mDoublePress = false;   // the last press was the second of a double-click
};

// The Home window as its field actions see it.
class HomeFieldWindow : public FieldWindow
{
public:
    explicit HomeFieldWindow(AddressBook& book) : mBook(book) {}
    QWidget* window() const override { return &mBook; }
    QWidget* control(const QString& name) const override { return mBook.control(name); }
    bool isLocked(const QWidget* box) const override { return AddressBook::isLocked(box); }
    void changeHousehold() override { mBook.cmdChange_Click(); }
    void changeIndividual() override { mBook.cmdIndChange_Click(); }
    void setDefaultFlag(const QString& button, bool on) override
    {
        mBook.setDefaultFlag(qobject_cast<QPushButton*>(mBook.control(button)), on);
    }
    QString module() const override { return u"AddressBook"_s; }

private:
    AddressBook& mBook;
};

// The Office window as its field actions see it. The window runs the link
// pointers and title overlays itself (its mode switch calls them too).
class OfficeFieldWindow : public FieldWindow
{
public:
    explicit OfficeFieldWindow(AddressBookOE& book) : mBook(book) {}
    QWidget* window() const override { return &mBook; }
    QWidget* control(const QString& name) const override { return mBook.control(name); }
    bool isLocked(const QWidget* box) const override { return AddressBookOE::isLocked(box); }
    // Every household box passes index 0, whatever page it stands on.
    void changeHousehold() override { mBook.cmdChange_Click(0); }
    void changeIndividual() override { mBook.cmdIndChange_Click(); }
    // A window has one default button: setting it takes the flag from the others.
    void setDefaultFlag(const QString& name, bool on) override
    {
        auto* target = qobject_cast<QPushButton*>(mBook.control(name));
        if (!target)
            return;
        // Switching the flag off touches the target alone; no other button becomes the default in
        // its place. An unknown button name has already returned, leaving the flags as they were.
        if (on)
            for (QPushButton* b : mBook.findChildren<QPushButton*>())
                if (b != target)
                    b->setDefault(false);
        target->setDefault(on);
    }
    QString module() const override { return u"AddressBookOE"_s; }
    bool runsChangeActions() const override { return true; }

private:
    AddressBookOE& mBook;
};

} // namespace

// The adapter belongs to this call from the start, so on the early return it is destroyed and the
// listener already in place keeps its own.
void installFieldBehaviour(std::unique_ptr<FieldWindow> window, const FieldTable& table)
{
    // Once per window: a second call would run every action twice.
    if (window->window()->findChild<QObject*>(kBehaviourName, Qt::FindDirectChildrenOnly))
        return;
    new FieldBehaviour(std::move(window), table);
}

void removeFieldBehaviour(QWidget& window)
{
    // Destroying the listener also takes away its event filters and connections. When none is
    // installed the pointer is null and delete does nothing.
    delete window.findChild<QObject*>(kBehaviourName, Qt::FindDirectChildrenOnly);
}

void installHomeFieldBehaviour(AddressBook& book)
{
    installFieldBehaviour(std::make_unique<HomeFieldWindow>(book), homeFields());
}

void installOfficeFieldBehaviour(AddressBookOE& book)
{
    installFieldBehaviour(std::make_unique<OfficeFieldWindow>(book), officeFields());
}

} // namespace pendrel
