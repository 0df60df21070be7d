#include "platform/forms/captionfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace pendrel {

namespace {

// The room beside a control on its row, in its parent's coordinates: from
// the right edge of the nearest control on its left (or the parent's left
// edge) to the left edge of the nearest one on its right (or the parent's
// right edge).
std::pair<int, int> roomBeside(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    int begin = 0;
    int end = parent->width();
    const QRect place = control->geometry();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.top() > place.bottom() || other.bottom() < place.top())
            continue;
        if (other.left() > place.left())
            end = std::min(end, other.left());
        else if (other.right() < place.left())
            begin = std::max(begin, other.right() + 1);
    }
    return {begin, end};
}

// The controls directly inside a container, shown or hidden for now: not
// windows of their own, nor the parts Qt builds inside a control.
QList<QWidget*> placedChildren(QWidget* container)
{
    QList<QWidget*> placed;
    for (QObject* object : container->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !w->isWindow() && !w->objectName().startsWith(u"qt_"))
            placed.append(w);
    }
    return placed;
}

// The containers of the design's controls inside a control: the control
// itself when it is a plain widget, frame or stack, the pages of a tab
// widget; none for a control whose children are its own parts.
QList<QWidget*> containersIn(QWidget* w)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        QList<QWidget*> pages;
        for (int i = 0; i < tabs->count(); ++i)
            pages.append(tabs->widget(i));
        return pages;
    }
    const QMetaObject* meta = w->metaObject();
    if (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject
        || qobject_cast<QGroupBox*>(w) || qobject_cast<QStackedWidget*>(w))
        return {w};
    return {};
}

bool sharesColumns(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right();
}

// The free rows above and below a control in its parent: from the bottom of
// the nearest sibling above it that shares its columns (or the parent's top)
// to the top of the nearest one below it (or the parent's bottom). A sibling
// that lies behind the whole of it, as a panel does, does not bound it.
std::pair<int, int> roomAboveAndBelow(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    int begin = 0;
    int end = parent->height();
    const QRect place = control->geometry();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == control || sibling->isWindow() || sibling->isHidden())
            continue;
        const QRect other = sibling->geometry();
        if (!sharesColumns(other, place))
            continue;
        if (other.top() > place.top() && other.bottom() > place.bottom())
            end = std::min(end, other.top());
        else if (other.top() < place.top() && other.bottom() < place.bottom())
            begin = std::max(begin, other.bottom() + 1);
    }
    return {begin, end};
}

// Where a frame's lines and caption lie: its top, bottom, left and right
// lines and the last row of its caption (-1 without one). Styles size the
// caption by the font but place the line by their own measures as well, so
// the lines are found where the style draws them: the frame is drawn alone
// and looked across from its middle.
struct FrameLines
{
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int caption = -1;
};

FrameLines frameLines(QGroupBox* frame)
{
    const int width = frame->width();
    const int height = frame->height();
    if (width < 3 || height < 3)
        return {};
    QImage image(frame->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.lineWidth = 1;
    {
        QPainter painter(&image);
        option.rect = image.rect();
        option.subControls = QStyle::SC_GroupBoxFrame;
        frame->style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, frame);
    }
    const auto drawn = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
    FrameLines lines;
    const int middleX = width / 2;
    while (lines.top < height && !drawn(middleX, lines.top))
        ++lines.top;
    lines.bottom = height - 1;
    while (lines.bottom > lines.top && !drawn(middleX, lines.bottom))
        --lines.bottom;
    const int middleY = (lines.top + lines.bottom) / 2;
    while (lines.left < width && !drawn(lines.left, middleY))
        ++lines.left;
    lines.right = width - 1;
    while (lines.right > lines.left && !drawn(lines.right, middleY))
        --lines.right;
    if (!option.text.isEmpty()) {
        option.rect = frame->rect();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        lines.caption = frame->style()
                            ->subControlRect(QStyle::CC_GroupBox, &option,
                                             QStyle::SC_GroupBoxLabel, frame)
                            .bottom();
    }
    return lines;
}

} // namespace

int captionWidth(QWidget* w)
{
    w->ensurePolished();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap())
            return 0;
        return label->sizeHint().width();
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty())
            return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = button->text();
        const QRect inner =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return button->width() - inner.width()
               + button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return static_cast<QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    return 0;
}

namespace {

// The gap, in twips, a control that grows keeps from a neighbour or a
// frame's line, and from the window's edge, where the design gave it that
// much.
constexpr int KeptGapTwips = 60;
constexpr int KeptWindowMarginTwips = 120;

// Whether a container is the window's inside, whose edges are the window's.
bool isWindowInside(const QWidget* container)
{
    if (container->isWindow())
        return true;
    const auto* main = qobject_cast<const QMainWindow*>(container->parentWidget());
    return main && main->centralWidget() == container
           && (main->isWindow() || qobject_cast<const QMdiSubWindow*>(main->parentWidget()));
}

// The pixels a control may take of a gap of `gap` pixels beside it: what
// lies beyond the gap it keeps. `windowEdge` tells whether the gap ends at
// the window's edge.
int usable(const QWidget* w, int gap, bool windowEdge = false)
{
    const int kept = windowEdge ? KeptWindowMarginTwips : KeptGapTwips;
    return std::max(0, gap - std::clamp(gap, 0, qRound(kept * w->logicalDpiX() / 1440.0)));
}

// The room beside a control on its row, as roomBeside() finds it, narrowed
// to a frame's lines when its parent is a frame, leaving out the siblings
// `ignoring`.
// `edge` tells whether the right end is the parent's edge or a frame's line
// rather than a sibling.
struct Room
{
    int begin = 0;
    int end = 0;
    bool edge = true;
    // Whether the room begins or ends at the window's edge.
    bool windowBegin = false;
    bool windowEnd = false;
};

Room roomWithin(const QWidget* control, const QList<QWidget*>& ignoring = {})
{
    const QWidget* parent = control->parentWidget();
    Room room{0, parent->width(), true};
    const QRect place = control->geometry();
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling == control || sibling->isWindow()
            || ignoring.contains(const_cast<QWidget*>(sibling)))
            continue;
        const QRect other = sibling->geometry();
        if (other.top() > place.bottom() || other.bottom() < place.top())
            continue;
        if (other.left() > place.left()) {
            if (other.left() < room.end) {
                room.end = other.left();
                room.edge = false;
            }
        } else if (other.right() < place.left()) {
            room.begin = std::max(room.begin, other.right() + 1);
        }
    }
    if (auto* frame = qobject_cast<QGroupBox*>(control->parentWidget())) {
        const FrameLines lines = frameLines(frame);
        if (lines.right - lines.left >= 2) {
            room.begin = std::max(room.begin, lines.left + 1);
            if (lines.right <= room.end) {
                room.end = lines.right;
                room.edge = true;
            }
        }
    } else if (isWindowInside(parent)) {
        room.windowBegin = room.begin == 0;
        room.windowEnd = room.edge;
    }
    return room;
}

// The siblings to the right of a control on its rows.
QList<QWidget*> rightOnRow(const QWidget* control)
{
    QList<QWidget*> found;
    const QRect place = control->geometry();
    for (QObject* object : control->parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(object);
        if (!sibling || sibling == control || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.top() <= place.bottom() && other.bottom() >= place.top()
            && other.left() > place.left())
            found.append(sibling);
    }
    return found;
}

// How far a fit may make room by growing what holds a control: not at all,
// frames and panels only, or the window as well.
enum class Growth { None, InsideWindow, WindowToo };

int widenContainer(QWidget* container, int by, Growth growth);

// Lays a main window's inside out anew at the window's present size: a
// hidden window places it only when shown, and its room is measured now.
void placeInside(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->layout()) {
        main->layout()->invalidate();
        main->layout()->activate();
    }
}

// Moves the siblings right of a control on its rows `by` pixels further
// right, as far as the room beyond them allows; a parent too narrow for them
// widens as far as `growth` lets it. Returns how far they moved.
int pushRight(QWidget* control, int by, Growth growth)
{
    // A hidden control (another edition's, another view's) fits the room it
    // has and moves nothing that shows.
    if (by <= 0 || control->isHidden())
        return 0;
    const QList<QWidget*> movers = rightOnRow(control);
    if (movers.isEmpty())
        return growth != Growth::None ? widenContainer(control->parentWidget(), by, growth) : 0;
    const auto allowed = [&] {
        int room = INT_MAX;
        bool edge = false;
        for (QWidget* mover : movers) {
            const Room beyond = roomWithin(mover, movers);
            const int free =
                usable(mover, beyond.end - 1 - mover->geometry().right(), beyond.windowEnd);
            if (free < room) {
                room = free;
                edge = beyond.edge;
            }
        }
        return std::pair{room, edge};
    };
    auto [room, edge] = allowed();
    if (room < by && edge && growth != Growth::None) {
        widenContainer(control->parentWidget(), by - room, growth);
        room = allowed().first;
    }
    const int shift = std::clamp(room, 0, by);
    for (QWidget* mover : movers)
        mover->move(mover->x() + shift, mover->y());
    return shift;
}

// Gives a container `by` more pixels of width to the right: a frame or
// panel grows into the room beside it, moving its neighbours on the right
// or widening its own parent where that is short; the window's inside
// widens the window where `growth` lets it. A page of a tab widget or a
// maximised window inside the main window does not grow. Returns how much
// it grew.
int widenContainer(QWidget* container, int by, Growth growth)
{
    if (by <= 0)
        return 0;
    QWidget* parent = container->parentWidget();
    auto* main = qobject_cast<QMainWindow*>(parent);
    QWidget* window = main && main->centralWidget() == container ? parent : container;
    auto* mdiFrame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (window->isWindow() || (mdiFrame && !mdiFrame->isMaximized())) {
        if (growth != Growth::WindowToo)
            return 0;
        // A window inside the main window widens its frame with it.
        for (QWidget* grown : {static_cast<QWidget*>(mdiFrame), window}) {
            if (!grown)
                continue;
            const int width = grown->width() + by;
            if (grown->minimumWidth() == grown->maximumWidth())
                grown->setFixedWidth(width);
            grown->resize(width, grown->height());
        }
        placeInside(window);
        return by;
    }
    if (window != container || !parent || container->isHidden())
        return 0;
    const QMetaObject* meta = parent->metaObject();
    if (meta != &QWidget::staticMetaObject && meta != &QFrame::staticMetaObject
        && !qobject_cast<QGroupBox*>(parent))
        return 0;
    const Room room = roomWithin(container);
    int granted = std::min(
        by, usable(container, room.end - 1 - container->geometry().right(), room.windowEnd));
    if (granted < by)
        granted += pushRight(container, by - granted, growth);
    container->resize(container->width() + granted, container->height());
    return granted;
}

// Widens a control to its caption: into the free room to its right, then
// by moving its neighbours on the right into the room beyond them, then
// into the room to its left, and last by moving them on and widening its
// frame or window. It keeps a small gap from its neighbours and its
// parent's edges where the design gave one. `growth` bounds that last step.
void fitCaptionWidth(QWidget* w, Growth growth)
{
    const int need = captionWidth(w);
    if (need <= w->width())
        return;
    // The gap kept on the right is the design's, however far the
    // neighbours then move.
    const Room room = roomWithin(w);
    const int gap = room.end - 1 - w->geometry().right();
    const int keep = gap - usable(w, gap, room.windowEnd);
    const auto rightRoom = [w, keep] {
        return std::max(0, roomWithin(w).end - 1 - w->geometry().right() - keep);
    };
    const auto take = [w, need](int right, int left) {
        const QRect place = w->geometry();
        const int lacking = need - place.width();
        right = std::clamp(right, 0, lacking);
        left = std::clamp(left, 0, lacking - right);
        w->setGeometry(place.x() - left, place.y(), place.width() + left + right,
                       place.height());
        return need - w->width();
    };
    int lacking = take(rightRoom(), 0);
    if (lacking > 0) {
        pushRight(w, lacking, Growth::None);
        lacking = take(rightRoom(), 0);
    }
    if (lacking > 0)
        lacking = take(0, usable(w, w->x() - room.begin, room.windowBegin));
    if (lacking > 0) {
        pushRight(w, lacking, growth);
        take(rightRoom(), 0);
    }
}

// The height a label's text needs at its width; 0 for one that shows none.
int textHeight(QLabel* label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return 0;
    label->ensurePolished();
    return label->wordWrap() ? label->heightForWidth(label->width())
                             : label->sizeHint().height();
}

// Makes a label as tall as its text, growing down first, then up.
void fitLabel(QLabel* label)
{
    const int lacking = textHeight(label) - label->height();
    if (lacking <= 0)
        return;
    const QRect place = label->geometry();
    const auto [begin, end] = roomAboveAndBelow(label);
    const int down = std::clamp(end - place.bottom() - 1, 0, lacking);
    const int up = std::clamp(place.top() - begin, 0, lacking - down);
    label->setGeometry(place.x(), place.y() - up, place.width(), place.height() + up + down);
}

// The controls a frame holds in its bounds; those parked wholly outside it
// are not meant to be seen.
QList<QWidget*> heldControls(QGroupBox* frame)
{
    QList<QWidget*> held;
    for (QWidget* w : placedChildren(frame))
        if (w->geometry().intersects(frame->rect()))
            held.append(w);
    return held;
}

QRect spanOf(const QList<QWidget*>& controls)
{
    QRect used;
    for (const QWidget* w : controls)
        used |= w->geometry();
    return used;
}

// Keeps what a frame holds below its caption and line and above its bottom
// line: the controls move down as one, the frame grows into the free room
// below it when they then reach too low, and they close up in proportion
// when it has no more room. A control may start on a line by the pixel that
// scaling twips costs; one that covers the caption moves.
void fitFrame(QGroupBox* frame)
{
    const QList<QWidget*> held = heldControls(frame);
    if (held.isEmpty())
        return;
    const FrameLines lines = frameLines(frame);
    if (lines.bottom - lines.top < 2)
        return;
    auto [low, high] = frameRows(frame);
    const QRect used = spanOf(held);
    const bool clearsCaption = used.top() >= std::max(lines.top, lines.caption + 1);
    const bool clearsBottom = used.bottom() <= lines.bottom;
    if (clearsCaption && clearsBottom)
        return;
    const int top = clearsCaption ? used.top() : low;
    if (top + used.height() > high) {
        const int room = roomAboveAndBelow(frame).second - frame->geometry().bottom() - 1;
        const int grow = std::clamp(room, 0, top + used.height() - high);
        if (grow > 0) {
            frame->resize(frame->width(), frame->height() + grow);
            std::tie(low, high) = frameRows(frame);
        }
    }
    const double factor = used.height() > high - low ? double(high - low) / used.height() : 1.0;
    const int start = std::clamp(top, low, std::max(low, high - qRound(used.height() * factor)));
    for (QWidget* control : held) {
        const QRect place = control->geometry();
        const int moved = start + qRound((place.top() - used.top()) * factor);
        // A combo box keeps the height its font gives it.
        const int height = qobject_cast<QComboBox*>(control)
                               ? place.height()
                               : std::max(1, qRound(place.height() * factor));
        control->setGeometry(place.left(), moved, place.width(), height);
    }
}

} // namespace

void widenToCaption(QWidget* control)
{
    widenToCaptions({control});
}

void widenToCaptions(const QList<QWidget*>& column)
{
    if (column.isEmpty())
        return;
    // How far the column must move left, and may.
    int shift = 0;
    int allowed = INT_MAX;
    QList<std::pair<int, int>> rooms;
    for (QWidget* control : column) {
        control->ensurePolished();
        const auto room = roomBeside(control);
        rooms.append(room);
        shift = std::max(shift, control->x() + control->sizeHint().width() - room.second);
        allowed = std::min(allowed, control->x() - room.first);
    }
    shift = std::clamp(shift, 0, std::max(allowed, 0));
    for (qsizetype i = 0; i < column.size(); ++i) {
        QWidget* control = column[i];
        const int left = control->x() - shift;
        const int width = std::min(control->sizeHint().width(), rooms[i].second - left);
        control->setGeometry(left, control->y(), std::max(width, control->width()),
                             control->height());
    }
}

std::pair<int, int> frameRows(QGroupBox* frame)
{
    const FrameLines lines = frameLines(frame);
    if (lines.bottom - lines.top < 2)
        return {0, frame->height()};
    return {std::max(lines.top + 1, lines.caption + 1), lines.bottom};
}

void fitToFonts(QWidget* container, WindowSize windowSize)
{
    const Growth growth =
        windowSize == WindowSize::MayWiden ? Growth::WindowToo : Growth::InsideWindow;
    container->ensurePolished();
    if (auto* main = qobject_cast<QMainWindow*>(container->parentWidget());
        main && main->centralWidget() == container)
        placeInside(main);
    else
        placeInside(container);
    const QList<QWidget*> controls = placedChildren(container);
    // Inner frames first: a frame that grows takes room its parent's rows
    // then account for.
    for (QWidget* w : controls)
        for (QWidget* inner : containersIn(w))
            fitToFonts(inner, windowSize);
    // Hidden controls too: a window shows them later where they stand.
    for (QWidget* w : controls) {
        fitCaptionWidth(w, growth);
        if (auto* label = qobject_cast<QLabel*>(w))
            fitLabel(label);
    }
    if (auto* frame = qobject_cast<QGroupBox*>(container))
        fitFrame(frame);
}

} // namespace pendrel
