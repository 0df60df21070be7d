// Impatient input, chosen at random from a fixed seed, through a real
// keyboard and mouse into the program as main wires and starts it, with
// 100,000 households, on X servers of their own under a window manager,
// while the program runs on a quarter of one processor, so that its loads
// and saves take long against the typing: keys, clicks, menus, Find, saves,
// deletes, closes of windows and of the program (the next sequences start
// it again). Each sequence is judged by what the user could have seen:
// nothing crashes or hangs, nothing is stored or deleted that the user's
// visible actions did not ask for, no key lands in a control that did not
// have the focus when it was typed.
//
// A failing sequence is printed with its seed, its steps, what reached the
// program and the line that replays it alone, on a program just started
// (with an "s" after its number where it was typed as the program starts):
//   PENDREL_RANDOM_SEED=0x5eed0106 PENDREL_RANDOM_ONLY=17
//       build/shell/shell_randominput
//       --gtest_filter='*RandomInput.TwoHundredSequences/Office'
// What earlier sequences left in the database and the windows is not
// replayed; a fault that rests on it may need its neighbours too
// (PENDREL_RANDOM_ONLY=15,16,17). PENDREL_RANDOM_DEBUG=1 adds each key's way
// through the controls to the trail.

#include "shell/tests/shellfixture.h"
#include "shell/tests/samplehouseholds.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/options.h"
#include "platform/errors/apperror.h"
#include "platform/forms/keysforthefocus.h"
#include "platform/forms/windowload.h"
#include "platform/windowsystem/keysforawindowgone.h"
#include "shell/programwiring.h"
#include "tests/support/cpuquota.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"

#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 100000;
constexpr int kFirstKey = 1000;
constexpr int kSequences = 200;
// The seed of every run; PENDREL_RANDOM_SEED gives another.
constexpr quint64 kSeed = 0x5eed'0106;
// The program's share of one processor.
constexpr int kCpuPercent = 25;
// Screens at once for each edition.
constexpr int kScreens = 6;
// The pause after which keys typed on after a refused click count again
// (the user has heard the beep and sees where the caret is).
constexpr qint64 kUserPauseMs = 500;
// How far the stamp on a click the program got may lie from when it was sent.
constexpr qint32 kClickStampSlackMs = 50;

// Sequences that still fail, by edition, each with its fault: left out of
// the run until the program is mended. Empty it as they are. They fail by
// the machine's timing, not every run.
const std::set<int> kKnownFaultsHome{};
const std::set<int> kKnownFaultsOffice{};

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

quint64 seed()
{
    bool ok = false;
    const quint64 given = qEnvironmentVariable("PENDREL_RANDOM_SEED").toULongLong(&ok, 0);
    return ok ? given : kSeed;
}

void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A widget as the trail names it: its window and its own name.
QString nameOf(const QWidget* widget)
{
    if (widget == nullptr)
        return u"-"_s;
    const QWidget* window = widget->window();
    QString top = window->objectName();
    if (top.isEmpty())
        top = window->windowTitle();
    const QString own = widget->objectName().isEmpty()
                            ? QString::fromLatin1(widget->metaObject()->className())
                            : widget->objectName();
    return window == widget ? top : top + u'/' + own;
}

bool takesText(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget);
}

// A question or other box of the program's: a dialog or modal window.
bool isBox(const QWidget* window)
{
    return window != nullptr && window->isWindow()
           && (qobject_cast<const QDialog*>(window) != nullptr || window->isModal());
}

// What reached the program, as it reached it: the keys and clicks the
// window system handed over (with their X stamps), where each key was
// delivered (a key kept during a load is delivered later, by the program),
// where each click went, the boxes that came up and how the focus moved.
class InputTrail : public QObject
{
public:
    struct Delivery
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QPointer<QWidget> to;
        QString toName;
        bool text;
        bool inBox;
        const QWidget* box;
        qint64 at;
    };
    struct Click
    {
        quint64 stamp;
        qint64 at;
        QString to;   // empty while refused or not yet delivered
        bool toText = false;
    };
    struct Box
    {
        const QWidget* window;
        QString title;
        qint64 shownAt;
        qint64 hiddenAt = -1;
    };

    // Made before the program's own input gate, so that it sees what
    // passes the gate; `watchTyped` then watches what the window system
    // hands over, before the gate.
    InputTrail() { qApp->installEventFilter(this); }
    ~InputTrail() override { qApp->removeEventFilter(this); }

    void watchTyped() { mTyped = std::make_unique<Typed>(*this); }

    std::vector<Delivery> deliveries;
    std::vector<Click> clicks;
    std::vector<Box> boxes;
    std::atomic<bool> boxUp{false};
    // The stamps of the clicks the window system gave to any window of the
    // program, shown or not: one not among them went to another window,
    // such as the desktop where a window was yet to come.
    std::vector<quint32> heardClicks;

    void clear()
    {
        deliveries.clear();
        mHanded.clear();
        clicks.clear();
        heardClicks.clear();
        boxes.clear();
        mTrail.clear();
    }
    QString said() const { return mTrail; }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (qEnvironmentVariableIsSet("PENDREL_RANDOM_DEBUG"))
                mTrail += u" {%1 %2 %3}"_s.arg(keyName(key), QString::fromLatin1(receiver->metaObject()->className()),
                                               receiver->objectName())
                              + (event->spontaneous() ? u"s"_s : QString());
            if (receiver->isWindowType())
                return false;
            auto* widget = qobject_cast<QWidget*>(receiver);
            // The same event passed on to the control's parents, also after
            // a box its control brought up (and the keys typed there).
            const auto passedOn = [&](const Handed& handed) {
                return handed.event == event && handed.key == key->key() && handed.to
                       && handed.to != widget && widget->isAncestorOf(handed.to);
            };
            if (widget == nullptr || std::any_of(mHanded.cbegin(), mHanded.cend(), passedOn))
                return false;
            mHanded.push_back({event, key->key(), widget});
            if (mHanded.size() > 16)
                mHanded.pop_front();
            QWidget* top = widget->window();
            // A window with no control in focus is no control: the key goes
            // on to where the program sends it.
            if (widget == top && !isBox(top)) {
                mTrail += u" >%1:%2"_s.arg(keyName(key), nameOf(widget));
                return false;
            }
            deliveries.push_back({key->key(), key->modifiers(), widget, nameOf(widget),
                                  takesText(widget), isBox(top), top, nowMs()});
            mTrail += u" >%1:%2"_s.arg(keyName(key), nameOf(widget));
            return false;
        }
        case QEvent::MouseButtonPress: {
            if (!event->spontaneous())
                return false;
            if (receiver->isWindowType())
                return false;
            if (auto* widget = qobject_cast<QWidget*>(receiver);
                widget && !clicks.empty() && clicks.back().to.isEmpty()) {
                // The box inside a combo box: the keys go to the combo box.
                if (auto* combo = qobject_cast<QComboBox*>(widget->parentWidget()))
                    widget = combo;
                clicks.back().to = nameOf(widget);
                clicks.back().toText = takesText(widget) && widget->isEnabled();
                mTrail += u" >click:"_s + nameOf(widget);
            }
            return false;
        }
        case QEvent::Show:
        case QEvent::Hide: {
            auto* widget = qobject_cast<QWidget*>(receiver);
            if (widget == nullptr || !isBox(widget) || event->spontaneous())
                return false;
            if (event->type() == QEvent::Show) {
                boxes.push_back({widget, widget->windowTitle(), nowMs()});
                mTrail += u" box(%1)"_s.arg(widget->windowTitle());
            } else {
                for (Box& box : boxes)
                    if (box.window == widget && box.hiddenAt < 0)
                        box.hiddenAt = nowMs();
                mTrail += u" /box"_s;
            }
            boxUp = std::any_of(boxes.cbegin(), boxes.cend(),
                                [](const Box& box) { return box.hiddenAt < 0; });
            return false;
        }
        case QEvent::FocusIn:
            if (auto* widget = qobject_cast<QWidget*>(receiver))
                mTrail += u" focus:"_s + nameOf(widget);
            return false;
        default:
            return false;
        }
    }

private:
    // The keys and clicks as the window system hands them over, with their
    // stamps and the control that had the focus then.
    class Typed : public QObject, public QAbstractNativeEventFilter
    {
    public:
        explicit Typed(InputTrail& trail) : mTrail(trail)
        {
            qApp->installEventFilter(this);
            qApp->installNativeEventFilter(this);
        }
        ~Typed() override
        {
            qApp->removeNativeEventFilter(this);
            qApp->removeEventFilter(this);
        }

        bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
        {
            uint32_t window = 0;
            uint32_t stamp = 0;
            if (eventType == "xcb_generic_event_t"
                && windowSystemClick(message, window, stamp)) {
                mTrail.heardClicks.push_back(stamp);
                mTrail.mTrail += u" x@%1"_s.arg(stamp);
            }
            return false;
        }

        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (!event->spontaneous() || !receiver->isWindowType())
                return false;
            if (event->type() == QEvent::KeyPress) {
                const auto* key = static_cast<const QKeyEvent*>(event);
                mTrail.mTrail += u" k%1@%2[%3]"_s.arg(keyName(key))
                                     .arg(key->timestamp())
                                     .arg(nameOf(QApplication::focusWidget()));
            } else if (event->type() == QEvent::MouseButtonPress) {
                const auto* mouse = static_cast<const QMouseEvent*>(event);
                mTrail.clicks.push_back({mouse->timestamp(), nowMs(), {}});
                mTrail.mTrail += u" c@%1(%2,%3)"_s.arg(mouse->timestamp())
                                     .arg(mouse->globalPosition().x())
                                     .arg(mouse->globalPosition().y());
            }
            return false;
        }

    private:
        InputTrail& mTrail;
    };

    static QString keyName(const QKeyEvent* key)
    {
        QString name = QKeySequence(key->keyCombination()).toString();
        return name.isEmpty() ? QString::number(key->key(), 16) : name;
    }

    // The last keys handed to a control.
    struct Handed
    {
        const QEvent* event;
        int key;
        QPointer<QWidget> to;
    };
    std::deque<Handed> mHanded;
    QString mTrail;
    std::unique_ptr<Typed> mTyped;
};

// Where a user aims: the address book's controls on the screen.
struct Aims
{
    std::vector<std::pair<QString, QPoint>> fields;
    std::vector<QPoint> rows;
    QPoint home;
    bool valid() const { return !fields.empty() && !rows.empty(); }
};

// A word the user types: letters no other word of its sequence has, so
// that each key can be followed to where it landed.
struct Word
{
    QString text;
    std::vector<std::size_t> steps;   // the user's steps that typed its letters
    // Set when typed right after a click (without a pause): it is for
    // what the click reached.
    std::optional<std::size_t> afterClick;
    std::size_t clickStep = 0;
    // The columns an Add typed on a program at rest stores it in; empty
    // where what it is for is left to the focus.
    QStringList columns;
    // Where it was stored before the sequence.
    std::map<QString, qint64> storedBefore;
};

// One sequence: the user's script, and what it says it does.
struct Sequence
{
    RealUser user;
    QStringList steps;
    std::vector<Word> words;
    std::vector<std::size_t> clickSteps;
    // The keys other than letters, as the user's steps that typed them.
    std::vector<std::pair<std::size_t, int>> otherKeys;
    bool exits = false;
    // Typed as the program starts.
    bool fromStart = false;
};

class Generator
{
public:
    Generator(quint64 seed, bool office, int number, const Aims& aims, std::atomic<bool>& boxUp)
        : mRandom(seed ^ (quint64(number) * 0x9e3779b97f4a7c15ULL) ^ (office ? 0xa5a5 : 0)),
          mOffice(office), mAims(aims), mBoxUp(boxUp)
    {
        const QString letters = u"abdefghijklmpqrstuvwz"_s;   // no c, n, o, x, y: a box's keys
        for (QChar letter : letters)
            mLetters.push_back(letter);
        std::shuffle(mLetters.begin(), mLetters.end(), mRandom);
    }

    // What users met, each as a script of its own, by number.
    static constexpr int kFirstCase = 1001;
    static constexpr int kLastCase = 1006;

    void buildCase(Sequence& sequence, int number)
    {
        mSequence = &sequence;
        sequence.user.pace(40ms);
        const auto field = [this](const QString& part) {
            for (const auto& [name, at] : mAims.fields)
                if (name.contains(part))
                    return std::make_pair(name, at);
            return mAims.fields.front();
        };
        const auto clickAndType = [&](const QString& part) {
            const auto [name, at] = field(part);
            click(at, name);
            const std::size_t clicked = last();
            pause(150);
            key('a', RealUser::Control);
            note(u"Ctrl+A"_s);
            Word& typed = word(4);
            typed.afterClick = mSequence->clickSteps.size() - 1;
            typed.clickStep = clicked;
        };
        switch (number) {
        case 1001:
            // A refill under way, then a change of City typed on.
            click(mAims.home, u"Home"_s);
            key('c', RealUser::Alt);
            note(u"Alt+C"_s);
            pause(400);
            clickAndType(u"City"_s);
            key(RealUser::Return);
            note(u"Return"_s);
            break;
        case 1002:
            // Find opened over City as the click comes.
            key('f', RealUser::Control);
            note(u"Ctrl+F"_s);
            word(3);
            key('c', RealUser::Alt);
            note(u"Alt+C"_s);
            clickAndType(u"City"_s);
            key(RealUser::Return);
            note(u"Return"_s);
            break;
        case 1003:
            // An Add typed during the start's load.
            sequence.fromStart = true;
            add(true);
            break;
        case 1004:
            // The Delete question closed, then at once Find, and a click
            // on the book's phone before it shows.
            click(mAims.rows.at(1), u"line"_s);
            pause(200);
            key(RealUser::Delete);
            note(u"Delete"_s);
            mSequence->user.waitFor(mBoxUp, 8s);
            pause(500);
            key(RealUser::Escape);
            note(u"Escape"_s);
            key('f', RealUser::Control);
            note(u"Ctrl+F"_s);
            clickAndType(u"Home"_s);
            break;
        case 1006:
            // A change typed during the start's load: the click on City
            // comes while the progress window is still up, Return once
            // the load is over.
            sequence.fromStart = true;
            key('c', RealUser::Alt);
            note(u"Alt+C"_s);
            pause(100);
            clickAndType(u"City"_s);
            pause(1500);
            key(RealUser::Return);
            note(u"Return"_s);
            break;
        default:
            // Find closed with Escape, then an Add at once.
            key('f', RealUser::Control);
            note(u"Ctrl+F"_s);
            word(3);
            key(RealUser::Escape);
            note(u"Escape"_s);
            pause(50);
            add(true);
            break;
        }
    }

    void build(Sequence& sequence)
    {
        mSequence = &sequence;
        sequence.user.pace(std::chrono::milliseconds(pick(20, 70)));
        const int actions = pick(2, 5);
        for (int i = 0; i < actions && !sequence.exits; ++i) {
            const bool first = i == 0;
            if (i > 0)
                pause(pick(0, 3) == 0 ? pick(500, 1200) : pick(0, 400));
            const int choice = pick(0, 99);
            if (choice < 24)
                change();
            else if (choice < 38)
                add(first);
            else if (choice < 52)
                find();
            else if (choice < 64)
                remove();
            else if (choice < 72)
                home();
            else if (choice < 80)
                menu();
            else if (choice < 88)
                keys();
            else if (choice < 95)
                closeWindow();
            else
                exitProgram();
        }
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }

    void note(const QString& step) { mSequence->steps << step; }

    std::size_t last() const { return mSequence->user.steps() - 1; }

    void key(unsigned keysym, unsigned modifiers = RealUser::None)
    {
        mSequence->user.key(keysym, modifiers);
        mSequence->otherKeys.push_back({last(), qtKey(keysym)});
    }

    static int qtKey(unsigned keysym)
    {
        switch (keysym) {
        case RealUser::Return: return Qt::Key_Return;
        case RealUser::Tab: return Qt::Key_Tab;
        case RealUser::Delete: return Qt::Key_Delete;
        case RealUser::Escape: return Qt::Key_Escape;
        case RealUser::Down: return Qt::Key_Down;
        case RealUser::F4: return Qt::Key_F4;
        case ' ': return Qt::Key_Space;
        default: return Qt::Key_A + int(keysym) - 'a';
        }
    }

    void pause(int ms)
    {
        mSequence->user.pause(std::chrono::milliseconds(ms));
        note(u"pause %1"_s.arg(ms));
    }

    Word& word(int length = 3)
    {
        // Out of letters: the user types nothing more here.
        if (mLetters.empty()) {
            mNoWord = Word{};
            return mNoWord;
        }
        Word made;
        for (int i = 0; i < length && !mLetters.empty(); ++i) {
            made.text += mLetters.back();
            mLetters.pop_back();
        }
        for (QChar letter : made.text) {
            mSequence->user.type(QString(letter));
            made.steps.push_back(last());
        }
        note(u"type %1"_s.arg(made.text));
        mSequence->words.push_back(made);
        return mSequence->words.back();
    }

    void click(QPoint at, const QString& what)
    {
        mSequence->user.click(at);
        mSequence->clickSteps.push_back(last());
        note(u"click %1 (%2,%3)"_s.arg(what).arg(at.x()).arg(at.y()));
    }

    // Alt+C, a click on a field, Ctrl+A and a word, then a save or a cancel.
    void change()
    {
        key('c', RealUser::Alt);
        note(u"Alt+C"_s);
        pause(pick(0, 400));
        const auto& [name, at] = mAims.fields.at(pick(0, int(mAims.fields.size()) - 1));
        click(at, name);
        const std::size_t clicked = last();
        const int rest = pick(0, 4) == 0 ? pick(600, 900) : pick(60, 250);
        pause(rest);
        if (pick(0, 1)) {
            key('a', RealUser::Control);
            note(u"Ctrl+A"_s);
        }
        Word& typed = word(pick(3, 4));
        if (rest < kUserPauseMs) {
            typed.afterClick = mSequence->clickSteps.size() - 1;
            typed.clickStep = clicked;
        }
        if (pick(0, 3)) {
            key(RealUser::Return);
            note(u"Return"_s);
        } else {
            key(RealUser::Escape);
            note(u"Escape"_s);
        }
    }

    // Alt+A, the names and Return.
    void add(bool atRest)
    {
        key('a', RealUser::Alt);
        note(u"Alt+A"_s);
        Word& first = word();
        if (atRest)
            first.columns = mOffice ? QStringList{u"FirstName"_s, u"RoofName"_s, u"SortName"_s}
                                    : QStringList{u"RoofName"_s, u"SortName"_s, u"FirstName"_s,
                                                  u"LastName"_s};
        if (mOffice) {
            key(RealUser::Tab);
            key(RealUser::Tab);
            note(u"Tab Tab"_s);
        } else {
            key(' ');
            note(u"space"_s);
        }
        Word& second = word();
        if (atRest)
            second.columns = mOffice ? QStringList{u"LastName"_s, u"RoofName"_s, u"SortName"_s}
                                     : first.columns;
        key(RealUser::Return);
        note(u"Return"_s);
    }

    // Ctrl+F, a name, and Find closed or searched; then perhaps keys at once.
    void find()
    {
        key('f', RealUser::Control);
        note(u"Ctrl+F"_s);
        word(pick(2, 3));
        key(pick(0, 1) ? RealUser::Escape : RealUser::Return);
        note(u"Escape or Return"_s);
        if (pick(0, 1))
            word(2);
    }

    // A line of the listing, Delete, and the question answered: after
    // reading it, or at once (typed before it shows).
    void remove()
    {
        click(mAims.rows.at(pick(0, int(mAims.rows.size()) - 1)), u"line"_s);
        pause(pick(50, 400));
        key(RealUser::Delete);
        note(u"Delete"_s);
        if (pick(0, 2)) {
            mSequence->user.waitFor(mBoxUp, 8s);
            note(u"until a box shows"_s);
            pause(pick(400, 700));
        }
        const bool yes = pick(0, 1);
        key(yes ? RealUser::Return : RealUser::Escape);
        note(yes ? u"Return"_s : u"Escape"_s);
    }

    void home()
    {
        click(mAims.home, u"Home"_s);
        if (pick(0, 1))
            word(2);
    }

    // A menu opened and left.
    void menu()
    {
        key('f', RealUser::Alt);
        note(u"Alt+F"_s);
        if (pick(0, 1)) {
            key(RealUser::Down);
            note(u"Down"_s);
        }
        pause(pick(50, 300));
        key(RealUser::Escape);
        key(RealUser::Escape);
        note(u"Escape Escape"_s);
    }

    // Loose keys.
    void keys()
    {
        for (int i = pick(1, 4); i > 0; --i) {
            switch (pick(0, 4)) {
            case 0: key(RealUser::Tab); note(u"Tab"_s); break;
            case 1: key(RealUser::Return); note(u"Return"_s); break;
            case 2: key(RealUser::Escape); note(u"Escape"_s); break;
            case 3: key(RealUser::Down); note(u"Down"_s); break;
            default: word(2); break;
            }
        }
    }

    // The active window closed by the window manager (Alt+F4): the main
    // window's close ends the program.
    void closeWindow()
    {
        key(RealUser::F4, RealUser::Alt);
        note(u"Alt+F4"_s);
        mSequence->exits = true;
    }

    void exitProgram()
    {
        key('f', RealUser::Alt);
        key('x');
        note(u"Alt+F X"_s);
        mSequence->exits = true;
    }

    std::mt19937_64 mRandom;
    bool mOffice;
    const Aims& mAims;
    std::atomic<bool>& mBoxUp;
    std::vector<QChar> mLetters;
    Word mNoWord;
    Sequence* mSequence = nullptr;
};

// The households as a second reader sees them: how many, and the sum of
// their keys, which a delete or an add changes.
struct Households
{
    qint64 count = 0;
    qint64 keySum = 0;
    bool operator==(const Households&) const = default;
};

dao::Database reader(const QString& path)
{
    dao::OpenOptions options;
    options.readOnly = true;
    return dao::Database(path, options);
}

Households countHouseholds(const QString& path)
{
    dao::Database database = reader(path);
    dao::Recordset row = database.openRecordset(
        u"select count(*) as n, total(RoofNumber) as s from Roof"_s, dao::RecordsetType::Snapshot);
    return {row.field(u"n"_s).toLongLong(), qint64(row.field(u"s"_s).toDouble())};
}

std::vector<qint64> householdKeys(const QString& path)
{
    std::vector<qint64> keys;
    keys.reserve(kHouseholds + 1000);
    dao::Database database = reader(path);
    for (dao::Recordset rows = database.openRecordset(
             u"select RoofNumber from Roof order by RoofNumber"_s, dao::RecordsetType::Snapshot);
         !rows.eof(); rows.moveNext())
        keys.push_back(rows.field(u"RoofNumber"_s).toLongLong());
    return keys;
}

// Where a text is stored: for each text column ("table.column") that holds
// it, in how many rows.
using Stored = std::map<QString, qint64>;

Stored storedIn(const QString& path, const QString& text)
{
    dao::Database database = reader(path);
    Stored found;
    for (const QString& table : {u"Roof"_s, u"Person"_s}) {
        QStringList columns;
        for (dao::Recordset info = database.openRecordset(
                 u"select name, type from pragma_table_info(?)"_s, dao::RecordsetType::Snapshot,
                 {table});
             !info.eof(); info.moveNext()) {
            const QString type = info.field(u"type"_s).toString().toLower();
            if (type.contains(u"char"_s) || type.contains(u"text"_s) || type.contains(u"memo"_s))
                columns << info.field(u"name"_s).toString();
        }
        if (columns.isEmpty())
            continue;
        // One pass over the table: for each column, the rows that hold it there.
        QStringList holds;
        QStringList any;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            holds << u"total(coalesce(%1 like ?1, 0)) as c%2"_s.arg(columns.at(i)).arg(i);
            any << columns.at(i) + u" like ?1"_s;
        }
        dao::Recordset row = database.openRecordset(
            u"select %1 from %2 where %3"_s.arg(holds.join(u", "_s), table, any.join(u" or "_s)),
            dao::RecordsetType::Snapshot, {u"%"_s + text + u'%'});
        if (row.eof())
            continue;
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (const auto rows = qint64(row.field(u"c%1"_s.arg(i)).toDouble()); rows > 0)
                found[table + u'.' + columns.at(i)] = rows;
    }
    return found;
}

class RandomInput : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!onOwnScreen())
            return;
        ASSERT_NO_FATAL_FAILURE(waitForTheWindowManager());
        useEdition(office());
        installWindowPrompts();
        wireProgram();
        mTrail = std::make_unique<InputTrail>();
        ASSERT_TRUE(start()->isFormLoaded());
        SetNOption(908, 0);   // no label hint
        addAnnLees(kFirstKey, kHouseholds);
        mDatabase = MainDatabasePath;
        ASSERT_TRUE(restart()->isFormLoaded());
    }

    void TearDown() override
    {
        if (onOwnScreen())
            shutDown();
        mTrail.reset();
        ShellTest::TearDown();
    }

    bool office() const { return GetParam(); }
    QString bookName() const { return office() ? u"AddressBookOE"_s : u"AddressBook"_s; }
    const std::set<int>& knownFaults() const
    {
        return office() ? kKnownFaultsOffice : kKnownFaultsHome;
    }

    QWidget* control(const QString& bare) const
    {
        Form* book = Forms::find(bookName());
        if (book == nullptr)
            return nullptr;
        if (office())
            return static_cast<AddressBookOE*>(book)->control(
                bare.startsWith(u"cmd"_s) ? bare + u"(0)"_s : bare);
        return static_cast<AddressBook*>(book)->control(bare);
    }

    static bool running()
    {
        return frmMDI::instance() != nullptr && !Forms::loaded().isEmpty()
               && MainDatabase.isOpen();
    }

    static bool still()
    {
        return !WindowLoad::active() && !KeysForTheFocus::waiting();
    }

    // Starts the program again; `user` begins at the first moment the
    // start's load lets events through with the main window in front.
    frmMDI* restart(RealUser* user = nullptr, const std::function<void()>& onItsThread = {})
    {
        shutDown();
        clearEndedRun();
        bool starting = true;
        QTimer moments;
        moments.setInterval(0);
        QObject::connect(&moments, &QTimer::timeout, [&] {
            frmMDI* main = frmMDI::instance();
            if (user && starting && Forms::find(bookName()) && main != nullptr
                && main->isVisible() && main->isActiveWindow())
                user->go(onItsThread);
        });
        moments.start();
        frmMDI* main = start();
        starting = false;
        if (user)
            user->go(onItsThread);
        return main;
    }

    // The book's fields, lines and the toolbar's Home on the screen, once
    // the layout stands still.
    Aims aim()
    {
        Aims aims;
        Form* book = Forms::find(bookName());
        if (book == nullptr || !book->isVisible())
            return aims;
        QElapsedTimer still;
        still.start();
        QRect last = book->geometry();
        QDeadlineTimer deadline(20000);
        while (still.elapsed() < 800 && !deadline.hasExpired()) {
            QTest::qWait(50);
            if (book->geometry() != last) {
                last = book->geometry();
                still.restart();
            }
        }
        std::map<QString, QPoint> fields;
        for (QLineEdit* box : book->findChildren<QLineEdit*>()) {
            const QString name = box->objectName();
            if (name.startsWith(u"txt"_s) && !name.startsWith(u"txtInd"_s) && box->isVisible()
                && box->width() > 20)
                fields[name] = box->mapToGlobal(box->rect().center());
        }
        aims.fields.assign(fields.begin(), fields.end());
        if (auto* listing = qobject_cast<QAbstractItemView*>(control(u"lstAddressBook"_s)))
            for (int row = 0; row < 8; ++row) {
                const QRect line = listing->visualRect(listing->model()->index(row, 0));
                if (line.isValid() && listing->viewport()->rect().contains(line.center()))
                    aims.rows.push_back(listing->viewport()->mapToGlobal(line.center()));
            }
        if (frmMDI* main = frmMDI::instance())
            if (QWidget* home = main->PNOToolbar->widgetForAction(main->button(u"Home"_s)))
                aims.home = home->mapToGlobal(home->rect().center());
        return aims;
    }

    static QWidget* openBox()
    {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return modal;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (isBox(window) && window->isVisible())
                return window;
        return nullptr;
    }

    // Answers the boxes that come up, while it runs, as a user who wants
    // nothing done. Each click comes from the event loop, as a user's does,
    // so that a box it opens (in a loop of its own) is answered too.
    class BoxAnswerer
    {
    public:
        BoxAnswerer()
        {
            mTimer.setInterval(100);
            QObject::connect(&mTimer, &QTimer::timeout, [this] {
                QWidget* box = openBox();
                if (box == nullptr || mAnswering)
                    return;
                mAnswering = true;
                QTimer::singleShot(0, &mTimer, [this, box = QPointer<QWidget>(box)] {
                    mAnswering = false;
                    if (box && box->isVisible())
                        answerNoOrCancel(box);
                });
            });
        }
        void start() { mTimer.start(); }
        bool isActive() const { return mTimer.isActive(); }

    private:
        QTimer mTimer;
        bool mAnswering = false;
    };

    // Answers a box as a user who wants nothing done: No, Cancel or Close,
    // or else its window's close box (never its first button, which may
    // bring the same question back for ever).
    static void answerNoOrCancel(QWidget* box)
    {
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            const QString caption = button->text().remove(u'&');
            if (caption == u"No"_s || caption == u"Cancel"_s || caption == u"Close"_s) {
                button->click();
                return;
            }
        }
        box->close();
    }

    // Brings the program back to the book at rest: boxes answered No or
    // Cancel, menus and other windows closed, a change cancelled. False when
    // it cannot (the program is started anew then).
    bool toRest()
    {
        BoxAnswerer answerer;
        answerer.start();
        QString did;
        for (int round = 0; round < 20; ++round) {
            if (!running())
                return false;
            static_cast<void>(QTest::qWaitFor(still, 30000));
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                continue;
            }
            if (openBox()) {
                QTest::qWait(200);
                continue;
            }
            bool closed = false;
            for (Form* form : Forms::loaded())
                if (form->objectName() != bookName() && form != frmMDI::instance()
                    && form->isVisible()) {
                    QTimer::singleShot(0, form, [form] { form->close(); });
                    did = u"closed "_s + form->objectName();
                    closed = true;
                }
            if (closed) {
                QTest::qWait(200);
                continue;
            }
            auto* cancel = qobject_cast<QPushButton*>(control(u"cmdCancel"_s));
            // Once: the Home book keeps its Cancel at hand when no change is
            // under way.
            if (cancel != nullptr && cancel->isVisible() && cancel->isEnabled() && did.isEmpty()) {
                did = u"cancelled the change"_s;
                QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
                QTest::qWait(200);
                continue;
            }
            Form* book = Forms::find(bookName());
            frmMDI* main = frmMDI::instance();
            if ((book == nullptr || !book->isVisible()) && round < 10) {
                // The user closed the book: Home brings it back.
                QWidget* home = main->PNOToolbar->widgetForAction(main->button(u"Home"_s));
                QTimer::singleShot(0, home, [home] { QTest::mouseClick(home, Qt::LeftButton); });
                QTest::qWait(200);
                continue;
            }
            if (book == nullptr || !book->isVisible()) {
                QStringList shown;
                for (Form* form : Forms::loaded())
                    shown << form->objectName() + (form->isVisible() ? u"+"_s : u"-"_s);
                say(u"  the book is not shown; loaded: "_s + shown.join(u' '));
            }
            return book != nullptr && book->isVisible() && still();
        }
        say(u"  still not at rest after 20 rounds (%4): box %1, popup %2, still %3"_s
                .arg(openBox() ? openBox()->windowTitle() : u"-"_s)
                .arg(QApplication::activePopupWidget() != nullptr)
                .arg(still())
                .arg(did));
        return false;
    }

    // What the sequence did wrong, judged against what the user saw.
    QStringList judge(const Sequence& sequence, const InputTrail& trail)
    {
        QStringList faults;
        const std::vector<qint64>& done = sequence.user.startedAt();
        const auto sentAt = [&](std::size_t step) {
            return step < done.size() ? done[step] : std::numeric_limits<qint64>::max();
        };
        const auto boxAt = [&](qint64 from, qint64 to) {
            return std::any_of(trail.boxes.cbegin(), trail.boxes.cend(), [&](const auto& box) {
                return box.shownAt <= to && (box.hiddenAt < 0 || box.hiddenAt >= from);
            });
        };
        const auto plain = [](const InputTrail::Delivery& d) {
            return !(d.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        };
        // Each letter typed, to where it was delivered.
        std::map<QChar, std::vector<const InputTrail::Delivery*>> landed;
        for (const auto& delivery : trail.deliveries)
            if (plain(delivery) && delivery.key >= Qt::Key_A && delivery.key <= Qt::Key_Z)
                landed[QChar(u'a' + (delivery.key - Qt::Key_A))].push_back(&delivery);
        std::map<QString, QString> wordTo;   // word: the one control all its letters reached
        for (const Word& word : sequence.words) {
            QSet<QString> to;
            QSet<QString> textTo;
            for (qsizetype i = 0; i < word.text.size(); ++i) {
                const auto& at = landed[word.text.at(i)];
                if (at.size() > 1)
                    faults << u"the letter \"%1\" of \"%2\" was delivered %3 times"_s
                                  .arg(word.text.at(i)).arg(word.text).arg(at.size());
                for (const auto* delivery : at) {
                    // Keys that go into a box its own letter brought up are the box's.
                    if (!delivery->inBox)
                        to.insert(delivery->toName);
                    if (delivery->text)
                        textTo.insert(delivery->toName);
                    if (delivery->inBox) {
                        const qint64 typed = sentAt(word.steps[i]);
                        for (const auto& box : trail.boxes)
                            if (box.window == delivery->box && box.shownAt <= delivery->at
                                && box.shownAt > typed)
                                faults << u"\"%1\" of \"%2\", typed before the box \"%3\" "
                                          "showed, went into it"_s
                                              .arg(word.text.at(i)).arg(word.text, box.title);
                    }
                }
            }
            if (to.size() > 1)
                faults << u"the letters of \"%1\" went to %2"_s.arg(
                    word.text, QStringList(to.cbegin(), to.cend()).join(u", "_s));
            if (to.size() == 1 && textTo.size() == 1
                && std::all_of(word.text.cbegin(), word.text.cend(),
                               [&](QChar c) { return landed[c].size() == 1; }))
                wordTo[word.text] = *textTo.cbegin();
            // Typed right after a click: for what the click reached, and
            // for nothing where the click was refused, unless a box came
            // between (the keys are the box's then).
            if (word.afterClick && !textTo.isEmpty()
                && !boxAt(sentAt(word.clickStep), sentAt(word.steps.back()))) {
                // The click the user gave, found by the window system's
                // stamp on it; one that never reached the program (given to
                // a window gone by the time the program read it) was refused
                // too.
                const qint64 clickSent = sentAt(word.clickStep);
                const InputTrail::Click* click = nullptr;
                for (const auto& reached : trail.clicks)
                    if (std::abs(qint32(quint32(reached.stamp) - quint32(clickSent)))
                        <= kClickStampSlackMs)
                        click = &reached;
                // One given before the window aimed at was on the screen
                // went to another (the desktop): the program never had it,
                // as no program would.
                const bool heard = std::any_of(
                    trail.heardClicks.cbegin(), trail.heardClicks.cend(), [&](quint32 stamp) {
                        return std::abs(qint32(stamp - quint32(clickSent))) <= kClickStampSlackMs;
                    });
                if (heard && (click == nullptr || click->to.isEmpty()))
                    faults << u"\"%1\", typed right after a refused click, went into %2"_s.arg(
                        word.text, QStringList(textTo.cbegin(), textTo.cend()).join(u", "_s));
                else if (click != nullptr && click->toText
                         && (textTo.size() != 1 || *textTo.cbegin() != click->to))
                    faults << u"\"%1\", typed right after a click on %2, went into %3"_s.arg(
                        word.text, click->to,
                        QStringList(textTo.cbegin(), textTo.cend()).join(u", "_s));
            }
        }
        // Other keys that went into a box shown only after the last such key.
        for (const auto& delivery : trail.deliveries) {
            const bool modifierAlone =
                delivery.key == Qt::Key_Control || delivery.key == Qt::Key_Alt
                || delivery.key == Qt::Key_Shift || delivery.key == Qt::Key_Meta;
            if (!delivery.inBox || modifierAlone
                || (plain(delivery) && delivery.key >= Qt::Key_A && delivery.key <= Qt::Key_Z))
                continue;
            const InputTrail::Box* box = nullptr;
            for (const auto& shown : trail.boxes)
                if (shown.window == delivery.box && shown.shownAt <= delivery.at)
                    box = &shown;
            if (box == nullptr)
                continue;
            bool typedSince = false;
            for (const auto& [step, key] : sequence.otherKeys)
                if (key == delivery.key && sentAt(step) >= box->shownAt
                    && sentAt(step) <= delivery.at)
                    typedSince = true;
            if (!typedSince)
                faults << u"%1, typed before the box \"%2\" showed, went into it"_s.arg(
                    QKeySequence(delivery.key).toString(), box->title);
        }
        // Stored: each word only whole, in the column of the field it was
        // typed into, and an Add at rest in its name columns.
        for (const Word& word : sequence.words) {
            // Only where it is stored anew: an earlier sequence's word may hold it.
            QStringList columns;
            for (const auto& [column, rows] : storedIn(mDatabase, word.text)) {
                const auto earlier = word.storedBefore.find(column);
                if (earlier == word.storedBefore.end() || earlier->second < rows)
                    columns << column;
            }
            if (columns.isEmpty())
                continue;
            const auto whole = wordTo.find(word.text);
            if (whole == wordTo.end()) {
                faults << u"\"%1\" is stored in %2, though its letters did not all go into one "
                          "field"_s.arg(word.text, columns.join(u", "_s));
                continue;
            }
            const QString field = whole->second.section(u'/', -1).mid(3);   // txtCity: City
            for (const QString& column : columns) {
                const QString bare = column.section(u'.', 1);
                const bool nameColumn = bare.compare(u"RoofName"_s, Qt::CaseInsensitive) == 0
                                        || bare.compare(u"SortName"_s, Qt::CaseInsensitive) == 0;
                const bool sameField = bare.compare(field, Qt::CaseInsensitive) == 0;
                const bool knownField = !storedColumn(field).isEmpty();
                if (!word.columns.isEmpty() && !word.columns.contains(bare, Qt::CaseInsensitive))
                    faults << u"\"%1\", typed as an Add's name, is stored in %2"_s.arg(word.text,
                                                                                       column);
                else if (knownField && !sameField && !nameColumn)
                    faults << u"\"%1\", typed into %2, is stored in %3"_s.arg(word.text,
                                                                              whole->second, column);
            }
        }
        // Deleted: only households whose question the user saw and answered.
        std::vector<qint64> gone;
        if (countHouseholds(mDatabase) != mHouseholds) {
            std::vector<qint64> keys = householdKeys(mDatabase);
            std::set_difference(mKeys.cbegin(), mKeys.cend(), keys.cbegin(), keys.cend(),
                                std::back_inserter(gone));
            takeHouseholds(std::move(keys));
        }
        QStringList answered;
        for (const auto& box : trail.boxes) {
            if (!box.title.startsWith(u"Delete"_s) || box.hiddenAt < 0)
                continue;
            const bool seen = std::any_of(done.cbegin(), done.cend(), [&](qint64 at) {
                return at >= box.shownAt && at <= box.hiddenAt;
            });
            if (seen)
                answered << box.title;
        }
        if (qsizetype(gone.size()) > answered.size())
            faults << u"%1 household(s) deleted, %2 delete question(s) answered by the user"_s
                          .arg(gone.size())
                          .arg(answered.size());
        for (qint64 key : gone)
            if (key < kFirstKey + kHouseholds
                && !std::any_of(answered.cbegin(), answered.cend(), [&](const QString& title) {
                       return namesHousehold(title, key) || title.contains(u"Multiple"_s);
                   }))
                faults << u"household %1 deleted, its question never answered"_s.arg(key);
        return faults;
    }

    // Whether a question's title names the household: its last name is
    // "Lee" and its key, with whatever an earlier sequence typed on after it
    // ("Lee100000mzap"), but no further digit (Lee1000 is not Lee10000).
    static bool namesHousehold(const QString& title, qint64 key)
    {
        const QString name = u"Lee%1"_s.arg(key);
        for (qsizetype at = title.indexOf(name); at >= 0; at = title.indexOf(name, at + 1)) {
            const qsizetype after = at + name.size();
            if (after == title.size() || !title.at(after).isDigit())
                return true;
        }
        return false;
    }

    QStringList judgeSafely(const Sequence& sequence, const InputTrail& trail)
    {
        try {
            return judge(sequence, trail);
        } catch (const AppError& error) {
            return {u"the judging failed: %1 %2"_s.arg(error.number()).arg(error.description())};
        }
    }

    // The columns of the household table, to tell a field named after one.
    QString storedColumn(const QString& field)
    {
        if (mColumns.isEmpty()) {
            dao::OpenOptions options;
            options.readOnly = true;
            dao::Database database(mDatabase, options);
            for (dao::Recordset info = database.openRecordset(
                     u"select name from pragma_table_info('Roof')"_s, dao::RecordsetType::Snapshot);
                 !info.eof(); info.moveNext())
                mColumns << info.field(u"name"_s).toString();
        }
        for (const QString& column : std::as_const(mColumns))
            if (column.compare(field, Qt::CaseInsensitive) == 0)
                return column;
        return {};
    }

    // Runs the sequences numbered `numbers` in this program, started again
    // whenever one ends it.
    void runSequences(const std::vector<int>& numbers, const QString& cpuGroup)
    {
        InputTrail& trail = *mTrail;
        trail.watchTyped();
        Aims aims = aim();
        ASSERT_TRUE(aims.valid()) << "the book's fields and lines are not on the screen";
        takeHouseholds();
        // Only the program's own thread is slowed, while the user types;
        // the user's thread keeps its pace outside the group, and the
        // judging between sequences runs at full speed.
        const auto slowed = [&cpuGroup](bool on) {
            if (!cpuGroup.isEmpty()) {
                ASSERT_TRUE(on ? joinCpuGroup(cpuGroup) : leaveCpuGroup()) << cpuGroup.toStdString();
            }
        };
        const auto userThread = [&cpuGroup] {
            if (!cpuGroup.isEmpty())
                leaveCpuGroup();
        };
        int failed = 0;
        for (int given : numbers) {
            const bool startFirst = given < 0;
            const int number = startFirst ? -given - 1 : given;
            say(u"SEQUENCE %1 begins"_s.arg(number));
            if (running() && !toRest()) {
                say(u"SEQUENCE %1: the program could not be brought to rest after %2; started again"_s
                        .arg(number)
                        .arg(mLastSteps));
                shutDown();
                clearEndedRun();
            }
            if (countHouseholds(mDatabase) != mHouseholds)
                takeHouseholds();
            Sequence sequence;
            Generator generator(seed(), office(), number, aims, trail.boxUp);
            if (number >= Generator::kFirstCase)
                generator.buildCase(sequence, number);
            else
                generator.build(sequence);
            if ((sequence.fromStart || startFirst) && running()) {
                shutDown();
                clearEndedRun();
            }
            const bool fromStart = !running();
            for (Word& word : sequence.words)
                word.storedBefore = storedIn(mDatabase, word.text);
            trail.clear();
            trail.boxUp = false;
            QElapsedTimer took;
            took.start();
            // Once the user is done and the program has been still for a
            // moment, the sequence is judged where it stands: also inside a
            // box's own event loop, which the box's answer then ends.
            QStringList faults;
            bool judged = false;
            BoxAnswerer answerer;
            QElapsedTimer quiet;
            QTimer watch;
            watch.setInterval(50);
            QElapsedTimer sinceLastInput;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (!sequence.user.finished())
                    return;
                if (!sinceLastInput.isValid())
                    sinceLastInput.start();
                // A box waits for the user: what the user did is done.
                if (running() && !still() && !openBox()) {
                    quiet.invalidate();
                    if (sinceLastInput.elapsed() < 60000 || judged)
                        return;
                    faults << u"the program did not come to rest within a minute"_s;
                }
                if (!quiet.isValid())
                    quiet.start();
                if (!judged && (quiet.elapsed() >= 700 || sinceLastInput.elapsed() >= 60000)) {
                    judged = true;
                    ASSERT_NO_FATAL_FAILURE(slowed(false));
                    if (!running() && !sequence.exits)
                        faults << u"the program ended without Exit or a close"_s;
                    faults += judgeSafely(sequence, trail);
                }
                if (judged && running() && !answerer.isActive())
                    answerer.start();
            });
            ASSERT_NO_FATAL_FAILURE(slowed(true));
            watch.start();
            try {
                if (fromStart)
                    restart(&sequence.user, userThread);
                else
                    sequence.user.go(userThread);
                if (!QTest::qWaitFor([&] { return judged && (!running() || !openBox()); },
                                     90000))
                    faults << u"a box stayed up whatever it was answered"_s;
            } catch (const ProgramEnd&) {
            }
            while (!sequence.user.finished())
                QTest::qWait(50);
            if (!judged) {
                watch.stop();
                ASSERT_NO_FATAL_FAILURE(slowed(false));
                faults += judgeSafely(sequence, trail);
            }
            watch.stop();
            mLastSteps = sequence.steps.join(u", "_s);
            if (!faults.isEmpty()) {
                ++failed;
                say(u"FAULT sequence %1 (seed %2, %3%4): %5\n  replay: PENDREL_RANDOM_SEED=0x%2 "
                    "PENDREL_RANDOM_ONLY=%1%6\n  steps: %7\n  trail:%8"_s
                        .arg(number)
                        .arg(seed(), 0, 16)
                        .arg(office() ? u"Office"_s : u"Home"_s,
                             fromStart ? u", typed as the program starts"_s : QString(),
                             faults.join(u"; "_s), fromStart ? u"s"_s : QString(),
                             sequence.steps.join(u", "_s), trail.said()));
            }
            say(u"SEQUENCE %1 ends (%2 ms)"_s.arg(number).arg(took.elapsed()));
            if (running() && !aims.valid())
                aims = aim();
        }
        EXPECT_EQ(failed, 0) << "see the FAULT lines above";
    }

    // Takes the households as they are now as those the next sequence
    // begins with.
    void takeHouseholds(std::vector<qint64> keys = {})
    {
        mKeys = keys.empty() ? householdKeys(mDatabase) : std::move(keys);
        mHouseholds = countHouseholds(mDatabase);
    }

    std::unique_ptr<InputTrail> mTrail;
    QString mDatabase;
    QString mLastSteps;
    QStringList mColumns;
    std::vector<qint64> mKeys;
    Households mHouseholds;
};

// The sequences of one screen: those PENDREL_RANDOM_ONLY names, or the
// range PENDREL_RANDOM_RANGE gives ("from-to"), less the known faults.
TEST_P(RandomInput, SequencesOnThisScreen)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on screens of their own by TwoHundredSequences";
    std::vector<int> numbers;
    const QString only = qEnvironmentVariable("PENDREL_RANDOM_ONLY");
    if (!only.isEmpty()) {
        // "17s": the 17th as the program starts, as it ran in the whole run.
        for (const QString& number : only.split(u',', Qt::SkipEmptyParts))
            numbers.push_back(number.endsWith(u's') ? -number.chopped(1).toInt() - 1
                                                    : number.toInt());
    } else {
        const QStringList range = qEnvironmentVariable("PENDREL_RANDOM_RANGE").split(u'-');
        ASSERT_EQ(range.size(), 2);
        for (int number = range.at(0).toInt(); number <= range.at(1).toInt(); ++number)
            if (!knownFaults().count(number))
                numbers.push_back(number);
    }
    runSequences(numbers, qEnvironmentVariable("PENDREL_CPU_GROUP"));
}

// What users met, each as a sequence of its own, on one screen.
TEST_P(RandomInput, WhatUsersMet)
{
    if (onOwnScreen())
        GTEST_SKIP();
    CpuQuotaGroup group(kCpuPercent);
    if (!group.failure.isEmpty())
        GTEST_SKIP() << "the program cannot be slowed here: " << group.failure.toStdString();
    QProcessEnvironment environment;
    environment.insert(u"PENDREL_CPU_GROUP"_s, group.path);
    environment.insert(u"PENDREL_RANDOM_RANGE"_s,
                       u"%1-%2"_s.arg(Generator::kFirstCase).arg(Generator::kLastCase));
    OwnScreenChild child(u"Editions/RandomInput.SequencesOnThisScreen/"_s
                             + (office() ? u"Office"_s : u"Home"_s),
                         environment);
    EXPECT_TRUE(child.wait(300000)) << child.output.toStdString();
}

// 200 sequences on several screens at once, each program on a quarter of
// one processor. A screen whose program crashes or hangs goes on with its
// next sequences on a fresh one.
TEST_P(RandomInput, TwoHundredSequences)
{
    if (onOwnScreen())
        GTEST_SKIP();
    const QString edition = office() ? u"Office"_s : u"Home"_s;
    const QString filter = u"Editions/RandomInput.SequencesOnThisScreen/"_s + edition;
    // The slices left to run, each as [from, to].
    std::deque<std::pair<int, int>> slices;
    const QString only = qEnvironmentVariable("PENDREL_RANDOM_ONLY");
    if (only.isEmpty()) {
        for (int screen = 0; screen < kScreens; ++screen)
            slices.push_back({screen * kSequences / kScreens,
                              (screen + 1) * kSequences / kScreens - 1});
    }
    QStringList faults;
    QElapsedTimer took;
    took.start();
    int rounds = 0;
    while ((!slices.empty() || !only.isEmpty()) && rounds++ < 6) {
        std::vector<std::unique_ptr<CpuQuotaGroup>> groups;
        std::vector<std::unique_ptr<OwnScreenChild>> children;
        std::vector<std::pair<int, int>> running;
        const int count = only.isEmpty() ? int(slices.size()) : 1;
        for (int i = 0; i < count; ++i) {
            groups.push_back(std::make_unique<CpuQuotaGroup>(kCpuPercent));
            if (!groups.back()->failure.isEmpty())
                GTEST_SKIP() << "the program cannot be slowed here, so its steps would not be "
                                "long against the typing: "
                             << groups.back()->failure.toStdString();
            QProcessEnvironment environment;
            environment.insert(u"PENDREL_CPU_GROUP"_s, groups.back()->path);
            if (only.isEmpty()) {
                running.push_back(slices.front());
                slices.pop_front();
                environment.insert(u"PENDREL_RANDOM_RANGE"_s, u"%1-%2"_s.arg(running.back().first)
                                                                  .arg(running.back().second));
            } else {
                environment.insert(u"PENDREL_RANDOM_ONLY"_s, only);
            }
            children.push_back(std::make_unique<OwnScreenChild>(filter, environment));
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            OwnScreenChild& child = *children[i];
            const bool passed = child.wait(900000);
            static const QRegularExpression faultLine(u"^FAULT .*(\\n  .*)*"_s,
                                                      QRegularExpression::MultilineOption);
            for (auto match = faultLine.globalMatch(child.output); match.hasNext();)
                faults << match.next().captured();
            if (!only.isEmpty()) {
                // A replay shows all it did.
                std::printf("%s\n", qPrintable(child.output));
                if (!passed)
                    faults << u"the replay failed"_s;
                continue;
            }
            if (passed)
                continue;
            // Where it stopped: the sequence begun and never ended.
            static const QRegularExpression begun(u"^SEQUENCE (\\d+) begins"_s,
                                                  QRegularExpression::MultilineOption);
            int last = -1;
            for (auto match = begun.globalMatch(child.output); match.hasNext();)
                last = match.next().captured(1).toInt();
            const bool ended = child.output.contains(u"SEQUENCE %1 ends"_s.arg(last));
            if (last >= 0 && !ended) {
                faults << u"FAULT sequence %1 (seed %2, %3): the program %4\n%5"_s.arg(last)
                              .arg(seed(), 0, 16)
                              .arg(edition)
                              .arg(child.finished ? u"crashed"_s : u"hung (killed)"_s)
                              .arg(child.output.right(6000));
                if (last < running[i].second)
                    slices.push_back({last + 1, running[i].second});
            } else if (faults.isEmpty() || last < 0) {
                faults << u"a screen's run failed outside any sequence:\n"_s
                              + child.output.right(6000);
            }
        }
        if (!only.isEmpty())
            break;
    }
    std::printf("%s: the sequences took %lld s\n", qPrintable(edition),
                qlonglong(took.elapsed() / 1000));
    for (const QString& fault : faults)
        ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, RandomInput, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test
