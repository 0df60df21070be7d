#include "tests/support/layoutcheck.h"

#include "platform/report/crviewer.h"
#include "platform/report/designregistry.h"
#include "platform/report/rendercontext.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel::test {

namespace {

// Places in twips become whole pixels one edge at a time: controls that meet
// in the design may share a pixel once scaled, which is no overlap.
constexpr int EdgePixels = 1;

// The name a fault gives a control: its object name, else its class.
QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

QString pathOf(const QWidget* w, const QWidget* window)
{
    QString path = nameOf(w);
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        path = nameOf(p) + u'/' + path;
    return path;
}

QString sizeText(const QRect& r)
{
    return u"%1x%2"_s.arg(r.width()).arg(r.height());
}

// A widget whose children are controls of the design, rather than parts of
// one control.
bool isContainer(const QWidget* w)
{
    const QMetaObject* meta = w->metaObject();
    return meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject
           || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w)
           || qobject_cast<const QTabWidget*>(w);
}

bool isOpaque(const QWidget* w)
{
    return w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent)
           || w->testAttribute(Qt::WA_NoSystemBackground);
}

// Qt's own parts of a control are not looked into, except the tab bar and
// the page stack of a tab widget, which hold the design's tabs and pages.
bool isQtPart(const QWidget* w, const QWidget* parent)
{
    if (!w->objectName().startsWith(u"qt_"_s))
        return false;
    return !(qobject_cast<const QTabWidget*>(parent)
             && (qobject_cast<const QTabBar*>(w) || qobject_cast<const QStackedWidget*>(w)));
}

// The controls directly inside a container that can be seen: shown, not
// Qt's own parts, and not wholly covered by an opaque sibling above them.
QList<QWidget*> visibleChildren(QWidget* parent)
{
    QList<QWidget*> shown;
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (!w || w->isWindow() || w->isHidden() || isQtPart(w, parent))
            continue;
        // A control wholly outside its parent is clipped away.
        if (!parent->rect().intersects(w->geometry()))
            continue;
        shown.append(w);
    }
    // children() runs from the bottom of the stack to its top.
    QList<QWidget*> seen;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        bool covered = false;
        for (qsizetype j = i + 1; j < shown.size() && !covered; ++j)
            covered = isOpaque(shown[j]) && shown[j]->geometry().contains(shown[i]->geometry());
        if (!covered)
            seen.append(shown[i]);
    }
    return seen;
}

QString withoutMnemonic(QString text)
{
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The area of a frame that its caption takes.
QRect captionArea(QGroupBox* group)
{
    if (group->title().isEmpty())
        return {};
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.rect = group->rect();
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                          group);
}

// The inside of a frame's border line, found where the style draws it:
// styles put the line below or through the caption as they like, so the
// frame is drawn alone and the line looked for. A control that starts on
// the line is allowed the pixel that scaling may cost; one that reaches
// past it lies across the frame.
QRect frameInside(QGroupBox* group)
{
    if (group->width() < 3 || group->height() < 3)
        return {};
    QImage image(group->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.rect = group->rect();
        option.subControls = QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        group->style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, group);
    }
    const auto drawn = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 0; };
    const int middleX = image.width() / 2;
    int top = 0;
    while (top < image.height() && !drawn(middleX, top))
        ++top;
    int bottom = image.height() - 1;
    while (bottom > top && !drawn(middleX, bottom))
        --bottom;
    if (bottom - top < 2)
        return {};
    const int middleY = (top + bottom) / 2;
    int left = 0;
    while (left < image.width() && !drawn(left, middleY))
        ++left;
    int right = image.width() - 1;
    while (right > left && !drawn(right, middleY))
        --right;
    if (right - left < 2)
        return {};
    return QRect(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
}

// Where a label draws its text, in its own coordinates: the text's size in
// the label's font placed by its alignment inside its margins. Empty for a
// label that shows no text.
QRect labelTextRect(QLabel* label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return {};
    label->ensurePolished();
    const int indent = std::max(label->indent(), 0);
    QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                  -label->margin(), -label->margin());
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(),
                                                        label->alignment());
    if (align & Qt::AlignLeft)
        inside.setLeft(inside.left() + indent);
    if (align & Qt::AlignRight)
        inside.setRight(inside.right() - indent);
    QSize text;
    if (label->wordWrap()) {
        text = QSize(inside.width(),
                     label->fontMetrics()
                         .boundingRect(QRect(0, 0, inside.width(), QWIDGETSIZE_MAX),
                                       Qt::TextWordWrap, label->text())
                         .height());
    } else {
        const QString shown = label->textFormat() == Qt::RichText
                                  ? label->text()
                                  : withoutMnemonic(label->text());
        text = label->fontMetrics().size(0, shown);
    }
    return QStyle::alignedRect(label->layoutDirection(), align, text, inside);
}

// What of a control can be seen over what lies beneath it, in its parent's
// coordinates: a label only shows its text; any other control its whole
// place.
QRect drawnPart(QWidget* w)
{
    auto* label = qobject_cast<QLabel*>(w);
    if (!label || label->autoFillBackground() || label->frameWidth() > 0)
        return w->geometry();
    return labelTextRect(label).translated(w->pos());
}

// The inside of the line a plain frame draws around what it holds; empty
// for a frame that draws none.
QRect frameLineInside(QWidget* w)
{
    if (w->metaObject() != &QFrame::staticMetaObject)
        return {};
    auto* frame = static_cast<QFrame*>(w);
    if (frame->frameShape() == QFrame::NoFrame || frame->frameWidth() <= 0)
        return {};
    return frame->contentsRect();
}

// What a caption needs beyond what its control gives it; empty when it fits.
QString cutCaption(QWidget* w)
{
    w->ensurePolished();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height())
                return u"text needs %1 px height, has %2"_s.arg(need).arg(label->height());
            return {};
        }
        const QSize need = label->sizeHint();
        if (need.width() > label->width())
            return u"text needs %1 px width, has %2"_s.arg(need.width()).arg(label->width());
        if (need.height() > label->height())
            return u"text needs %1 px height, has %2"_s.arg(need.height()).arg(label->height());
        return {};
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        option.text = button->text();
        const QRect inner =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize need = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        if (need.width() > inner.width())
            return u"caption needs %1 px width, has %2"_s.arg(need.width()).arg(inner.width());
        if (need.height() > inner.height())
            return u"caption needs %1 px height, has %2"_s.arg(need.height()).arg(inner.height());
        return {};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* button = static_cast<QAbstractButton*>(w);
        if (button->text().isEmpty())
            return {};
        const QSize need = button->sizeHint();
        if (need.width() > button->width())
            return u"caption needs %1 px width, has %2"_s.arg(need.width()).arg(button->width());
        return {};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return {};
        const QRect caption = captionArea(group);
        const int need = group->fontMetrics().horizontalAdvance(withoutMnemonic(group->title()));
        if (caption.right() > group->rect().right() || need > group->width())
            return u"title needs %1 px width, has %2"_s.arg(need).arg(group->width());
        return {};
    }
    if (auto* tool = qobject_cast<QToolButton*>(w)) {
        // A tool button that shows its caption needs the room its style
        // gives a caption; one that shows only an icon has no caption to cut.
        if (tool->text().isEmpty()
            || (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()))
            return {};
        const int need = tool->sizeHint().width();
        if (need > tool->width())
            return u"caption needs %1 px width, has %2"_s.arg(need).arg(tool->width());
        return {};
    }
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        // The tabs side by side at their own widths, before any stretching.
        const int need = tabs->sizeHint().width();
        if (need > tabs->width())
            return u"tabs need %1 px width, have %2"_s.arg(need).arg(tabs->width());
        return {};
    }
    return {};
}

// What of a sibling another control can run into, in the parent's
// coordinates: the whole of a control, but only the caption and the shown
// controls of a frame (a control may lie over a frame's empty part).
QList<QRect> solidParts(QWidget* w)
{
    // A report viewer's tool bar is free between its controls: a window may
    // stand buttons over the viewer there, but not over a control of the
    // bar or over the pages.
    if (auto* viewer = qobject_cast<report::CRViewer*>(w)) {
        QList<QRect> parts;
        for (QWidget* child : visibleChildren(viewer))
            parts.append(child->geometry().translated(w->pos()).intersected(w->geometry()));
        return parts;
    }
    if (!isContainer(w) || w->metaObject() == &QFrame::staticMetaObject)
        return {w->geometry()};
    QList<QRect> parts;
    if (auto* group = qobject_cast<QGroupBox*>(w); group && !captionArea(group).isEmpty())
        parts.append(captionArea(group).translated(w->pos()));
    for (QWidget* child : visibleChildren(w))
        parts.append(child->geometry().translated(w->pos()).intersected(w->geometry()));
    return parts;
}

// The largest overlap of two siblings, empty when they do not run into
// each other.
QRect overlapOf(QWidget* a, QWidget* b)
{
    QRect largest;
    for (const QRect& pa : solidParts(a))
        for (const QRect& pb : solidParts(b)) {
            const QRect both = pa.intersected(pb);
            if (both.width() * both.height() > largest.width() * largest.height())
                largest = both;
        }
    return largest;
}

QString placeText(const QRect& r)
{
    return sizeText(r) + u" at %1,%2"_s.arg(r.x()).arg(r.y());
}

QRect withEdge(const QRect& r)
{
    return r.adjusted(-EdgePixels, -EdgePixels, EdgePixels, EdgePixels);
}

// What of the report a viewer shows would not print whole:
//  - a column heading whose text, in the font it prints in, is wider than
//    its box;
//  - any object whose box runs past the page's printable width (in a
//    section of several columns, past its column), where the page cuts it;
//  - a rule of the page header that stops short of a heading above it.
void checkReportHeadings(report::CRViewer* viewer, const QWidget* window, QStringList& faults)
{
    report::ReportDesign* design = viewer->ReportSource();
    if (!design)
        return;
    const QString where = pathOf(viewer, window) + u": report "_s + design->name();
    const QVariantMap globals = design->globals();
    report::RenderContext context;
    context.design = design;
    context.globals = &globals;
    context.pageNumber = 1;
    context.pageCount = 1;
    context.pagesSoFar = 1;
    context.printDate = design->printDate();
    const double page = report::printableWidth(*design);
    for (const auto& section : design->Sections()) {
        if (section->Suppress())
            continue;
        const double across = page / section->columns();
        const bool header = section->Kind() == report::PageHeader;
        QList<const report::ReportObject*> headings;
        QList<const report::ReportObject*> rules;
        for (const auto& object : section->ReportObjects()) {
            if (object->Suppress())
                continue;
            if (object->Left() < 0 || object->Right() > across)
                faults << u"%1, %2 runs past the printable width: it takes %3 to %4 twips of %5"_s
                              .arg(where, object->Name())
                              .arg(object->Left())
                              .arg(object->Right())
                              .arg(std::floor(across));
            const bool text = object->Kind() == report::TextObject
                              || object->Kind() == report::FieldObject;
            if (header && object->Kind() == report::LineObject && object->Height() == 0)
                rules << object.get();
            if (!header || !text || object->Width() <= 0)
                continue;
            headings << object.get();
            for (const QString& line : object->valueIn(context).split(u'\n')) {
                const double need = report::textWidth(*object, line);
                if (need > object->Width())
                    faults << u"%1, heading %2 \"%3\" needs %4 twips width, has %5"_s
                                  .arg(where, object->Name(), line)
                                  .arg(std::ceil(need))
                                  .arg(object->Width());
            }
        }
        for (const report::ReportObject* rule : rules)
            for (const report::ReportObject* heading : headings)
                if (heading->Bottom() <= rule->Top()
                    && (heading->Left() < rule->Left() || heading->Right() > rule->Right()))
                    faults << u"%1, rule %2 (%3 to %4 twips) stops short of heading %5 (%6 to %7)"_s
                                  .arg(where, rule->Name())
                                  .arg(rule->Left())
                                  .arg(rule->Right())
                                  .arg(heading->Name())
                                  .arg(heading->Left())
                                  .arg(heading->Right());
    }
}

// A caption's text keeps this much room from the window's edge: text that
// begins or ends nearer than that stands against the edge.
constexpr int EdgeRoomTwips = 45;

// `shown`, when valid, is the part of the parent that the window's frame
// lets be seen; controls are checked against it as well as the parent.
// `top` is the window's inside, whose edge no caption stands against.
void checkContainer(QWidget* parent, const QWidget* window, QWidget* top, QStringList& faults,
                    const QRect& shown = QRect())
{
    const QList<QWidget*> controls = visibleChildren(parent);
    const QRect inside = parent->rect();
    auto* group = qobject_cast<QGroupBox*>(parent);
    const QRect caption = group ? captionArea(group) : QRect();
    const QRect framed = group ? frameInside(group) : QRect();
    const QRect lined = frameLineInside(parent);
    const int edgeRoom = qRound(EdgeRoomTwips * top->logicalDpiX() / 1440.0);
    const QRect awayFromEdge = top->rect().adjusted(edgeRoom, edgeRoom, -edgeRoom, -edgeRoom);
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* w = controls[i];
        const QRect place = w->geometry();
        // A control's last pixel is its border: one that lies past its
        // parent's edge by as little as a pixel is drawn without it.
        const QRect inWindow(w->mapTo(top, QPoint(0, 0)), w->size());
        if (!inside.contains(place))
            faults << u"%1 reaches outside its parent (%2 in %3)"_s.arg(
                pathOf(w, window), placeText(place), sizeText(inside));
        else if (top->rect().intersects(inWindow) && !top->rect().contains(inWindow))
            faults << u"%1 reaches past the window's edge (%2 in the window; the window %3)"_s
                          .arg(pathOf(w, window), placeText(inWindow), sizeText(top->rect()));
        else if (framed.isValid() && !withEdge(framed).contains(place)
                 && !(caption.isValid() && place.intersects(caption)))
            faults << u"%1 runs over the border of %2 (%3; inside the border %4)"_s.arg(
                pathOf(w, window), nameOf(parent), placeText(place), placeText(framed));
        else if (shown.isValid() && !withEdge(shown).contains(place))
            faults << u"%1 reaches outside the window's client area (%2; the frame shows %3)"_s
                          .arg(pathOf(w, window), placeText(place), placeText(shown));
        // What a plain frame holds stays inside its line: a control may
        // start on the line by the pixel scaling costs, a caption's text
        // not at all.
        const QRect drawn = drawnPart(w);
        if (lined.isValid() && drawn.isValid()
            && !(drawn == place ? withEdge(lined) : lined).contains(drawn))
            faults << u"%1 runs over the line of %2 (%3; inside the line %4)"_s.arg(
                pathOf(w, window), nameOf(parent), placeText(drawn), placeText(lined));
        if (auto* label = qobject_cast<QLabel*>(w); label && drawn.isValid() && drawn != place) {
            const QRect inTop(parent->mapTo(top, drawn.topLeft()), drawn.size());
            if (top->rect().intersects(inTop) && !awayFromEdge.contains(inTop))
                faults << u"%1 stands against the window's edge (text %2; the window %3)"_s.arg(
                    pathOf(w, window), placeText(inTop), sizeText(top->rect()));
        }
        if (auto* viewer = qobject_cast<report::CRViewer*>(w))
            checkReportHeadings(viewer, window, faults);
        if (caption.isValid() && place.intersects(caption))
            faults << u"%1 covers the caption of %2"_s.arg(pathOf(w, window), nameOf(parent));
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect both = overlapOf(w, controls[j]);
            if (both.width() > EdgePixels && both.height() > EdgePixels)
                faults << u"%1 overlaps %2 by %3"_s.arg(pathOf(w, window), nameOf(controls[j]),
                                                       sizeText(both));
        }
        const QString cut = cutCaption(w);
        if (!cut.isEmpty())
            faults << u"%1 is cut: %2"_s.arg(pathOf(w, window), cut);
        if (isContainer(w))
            checkContainer(w, window, top, faults);
    }
}

} // namespace

QStringList layoutFaults(QWidget* window)
{
    QStringList faults;
    window->ensurePolished();
    QWidget* top = window;
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        top = main->centralWidget();
    // A window inside the main window is seen through its frame: what lies
    // below or beside the frame's inside is hidden, whatever the window's
    // own size.
    QRect shown;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        shown = frame->contentsRect().translated(-window->pos());
        shown.translate(-top->mapTo(window, QPoint(0, 0)));
        shown &= top->rect();
    }
    // The window itself holds the design's controls whatever its class (a
    // dialog of its own kind); a central widget does when it is a plain one.
    if (top == window || isContainer(top))
        checkContainer(top, window, top, faults, shown);
    return faults;
}

namespace {

// Checks the window with each tab of the tab widgets from `next` on in
// front in turn, tabs inside a tab's page included.
void checkEveryTab(QWidget* window, const QList<QTabWidget*>& tabWidgets, qsizetype next,
                   const QString& where, QStringList& faults, QSet<QString>& seen)
{
    // The next tab widget the user can see with the tabs chosen so far.
    while (next < tabWidgets.size() && !tabWidgets[next]->isVisibleTo(window))
        ++next;
    if (next == tabWidgets.size()) {
        for (const QString& fault : layoutFaults(window)) {
            if (!seen.contains(fault))
                faults << (where.isEmpty() ? fault : where + u": "_s + fault);
            seen.insert(fault);
        }
        return;
    }
    QTabWidget* tabs = tabWidgets[next];
    const int front = tabs->currentIndex();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabs->isTabVisible(tab))
            continue;
        tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        const QString name =
            u"%1 tab \"%2\""_s.arg(nameOf(tabs), withoutMnemonic(tabs->tabText(tab)));
        checkEveryTab(window, tabWidgets, next + 1, where.isEmpty() ? name : where + u", "_s + name,
                      faults, seen);
    }
    tabs->setCurrentIndex(front);
    QCoreApplication::processEvents();
}

} // namespace

QStringList layoutFaultsInEveryTab(QWidget* window)
{
    QStringList faults;
    QSet<QString> seen;
    checkEveryTab(window, window->findChildren<QTabWidget*>(), 0, QString(), faults, seen);
    return faults;
}

} // namespace pendrel::test
