#include "foundation/windows/formcontrol.h"

#include "foundation/windows/windowmetrics.h"
#include "platform/forms/captionfit.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace pendrel {

namespace {

constexpr char TabIndexProperty[] = "TabIndex";

// The smallest font a caption takes to fit its place.
constexpr double MinCaptionPoints = 6.0;

// The control's font size in points, also when its font was set in pixels.
double fontPoints(const QWidget* control)
{
    const QFont& font = control->font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    return font.pixelSize() * 72.0 / 96.0;
}

// A frame's caption and line do not shrink in step with the window: the
// caption keeps a readable height and the style its margins, while the
// controls below them move up with the height ratio. When the controls of a
// frame would run over its caption or its bottom line, they move down into
// its inside, and when they then need more height than it has, their tops
// and heights close up in proportion, so that rows keep their order and do
// not run into each other. A control parked wholly outside its frame is not
// meant to be seen and stays where it is.
void keepInsideFrame(QGroupBox* frame, const QList<QWidget*>& controls)
{
    const auto [low, high] = frameRows(frame);
    if (high <= low)
        return;
    QList<QWidget*> shown;
    QRect used;
    for (QWidget* control : controls) {
        if (!control->geometry().intersects(frame->rect()))
            continue;
        shown.append(control);
        used |= control->geometry();
    }
    const int from = used.top();
    const int length = used.height();
    if (shown.isEmpty() || (from >= low && from + length <= high))
        return;
    const double factor = length > high - low ? double(high - low) / length : 1.0;
    const int start = std::clamp(from, low, std::max(low, high - qRound(length * factor)));
    for (QWidget* control : shown) {
        const QRect place = control->geometry();
        const int top = start + qRound((place.top() - from) * factor);
        // A combo box keeps the height its font gives it.
        const int height = qobject_cast<QComboBox*>(control)
                               ? place.height()
                               : std::max(1, qRound(place.height() * factor));
        control->setGeometry(place.left(), top, place.width(), height);
    }
}

// A combo box keeps the height its font gives it, which in a small window
// is more than its row has: it then reaches into the row below, over the
// top of the boxes there, and stands on the row of their captions. It moves
// up by as much as it reaches over, as far as the room above it allows (the
// nearest control above it in its columns, or its frame's caption), and
// what it still reaches over it gives up of its height, down to what its
// text needs. A control counts as below the combo when its middle lies below
// the combo's bottom; one beside it on its row does not.
void keepCombosOffTheRowBelow(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        if (!qobject_cast<QComboBox*>(control))
            continue;
        QWidget* parent = control->parentWidget();
        const QRect place = control->geometry();
        int above = 0;
        if (auto* frame = qobject_cast<QGroupBox*>(parent))
            above = frameRows(frame).first;
        int below = INT_MAX;
        for (QObject* object : parent->children()) {
            auto* sibling = qobject_cast<QWidget*>(object);
            if (!sibling || sibling == control || sibling->isWindow())
                continue;
            const QRect other = sibling->geometry();
            if (other.right() < place.left() || other.left() > place.right())
                continue;
            if (other.center().y() > place.bottom())
                below = std::min(below, other.top());
            else if (other.bottom() < place.top())
                above = std::max(above, other.bottom() + 1);
        }
        if (below == INT_MAX)
            continue;
        const int reach = place.bottom() + 1 - below;
        if (reach <= 0)
            continue;
        const int shift = std::clamp(place.top() - above, 0, reach);
        const int text = control->fontMetrics().height() + 2 * control->style()->pixelMetric(
                                                              QStyle::PM_ComboBoxFrameWidth);
        const int height = std::max(place.height() - (reach - shift), std::min(text, place.height()));
        control->setGeometry(place.x(), place.y() - shift, place.width(), height);
    }
}

} // namespace

void setTabIndex(QWidget* control, int tabIndex)
{
    control->setProperty(TabIndexProperty, tabIndex);
}

std::optional<int> tabIndexOf(const QWidget* control)
{
    const QVariant value = control->property(TabIndexProperty);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

QList<QWidget*> layoutControls(QWidget* window)
{
    QList<QWidget*> controls;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (tabIndexOf(widget))
            controls.append(widget);
    }
    return controls;
}

ControlPlacement rescaledPlacement(const ControlLayoutEntry& entry, double heightRatio,
                                   double widthRatio)
{
    ControlPlacement place;
    place.left = entry.Left * widthRatio;
    place.width = entry.Width * widthRatio;
    // Text grows and shrinks with the smaller of the two ratios: a caption
    // that fits its control in the design then fits it in any window shape.
    const double textRatio = widthRatio > 0 ? std::min(heightRatio, widthRatio) : heightRatio;
    place.fontSize = entry.FontSize * textRatio;
    place.height = entry.Height * heightRatio;
    place.top = entry.Top * heightRatio;
    return place;
}

void SaveControlLayout(QWidget* window)
{
    const QSize inner = scaleSizeTwips(window);
    if (inner.height() == 0)
        return;
    QList<ControlLayoutEntry> layout;
    for (QWidget* control : layoutControls(window)) {
        const QRect place = control->geometry();
        ControlLayoutEntry entry;
        entry.TabIndex = *tabIndexOf(control);
        entry.Name = control->objectName();
        entry.Left = place.left() * TwipsPerPixel;
        entry.Top = place.top() * TwipsPerPixel;
        entry.Width = place.width() * TwipsPerPixel;
        entry.Height = place.height() * TwipsPerPixel;
        entry.FontSize = float(fontPoints(control));
        layout.append(entry);
    }
    ControlLayout = layout;
    LayoutBaseHeight = inner.height();
    LayoutBaseWidth = inner.width();
}

void ForgetControlLayout()
{
    ControlLayout.clear();
    LayoutBaseHeight = 0;
    LayoutBaseWidth = 0;
}

void ResizeControls(QWidget* window)
{
    const QSize inner = scaleSizeTwips(window);
    if (LayoutBaseHeight == 0 || inner.height() == 0)
        return;
    HeightRatio = double(inner.height()) / LayoutBaseHeight;
    WidthRatio = LayoutBaseWidth == 0 ? 0.0 : double(inner.width()) / LayoutBaseWidth;
    // Each control's tab index read once: a window holds a hundred or more
    // controls and layout entries, and a property lookup is a search by name.
    QMultiHash<int, QWidget*> byTabIndex;
    const QList<QWidget*> controls = layoutControls(window);
    for (auto control = controls.crbegin(); control != controls.crend(); ++control)
        byTabIndex.insert(*tabIndexOf(*control), *control);
    for (const ControlLayoutEntry& entry : ControlLayout) {
        const ControlPlacement place = rescaledPlacement(entry, HeightRatio, WidthRatio);
        // The controls of that tab index in the window's order (a multi-hash
        // gives the last inserted first).
        for (auto found = byTabIndex.constFind(entry.TabIndex);
             found != byTabIndex.cend() && found.key() == entry.TabIndex; ++found) {
            QWidget* control = found.value();
            QFont font = control->font();
            font.setFamily(QStringLiteral("Arial"));
            font.setBold(false);
            if (place.fontSize > 0)
                font.setPointSizeF(place.fontSize);
            control->setFont(font);
            // A combo box takes the height its font gives it.
            const int height = qobject_cast<QComboBox*>(control)
                                   ? control->sizeHint().height()
                                   : twipsToPixels(place.height);
            control->setGeometry(twipsToPixels(place.left), twipsToPixels(place.top),
                                 twipsToPixels(place.width), height);
        }
    }
    // Frames last: their captions and the places of what they hold are
    // final only now.
    QList<QGroupBox*> frames;
    QHash<QGroupBox*, QList<QWidget*>> held;
    for (QWidget* control : controls) {
        if (auto* frame = qobject_cast<QGroupBox*>(control->parentWidget())) {
            if (!held.contains(frame))
                frames.append(frame);
            held[frame].append(control);
        }
    }
    for (QGroupBox* frame : frames)
        keepInsideFrame(frame, held.value(frame));
    keepCombosOffTheRowBelow(controls);
    // The scaled fonts may still need more room than the scaled places; a
    // caption that finds none inside the window, at the size it was given,
    // takes a smaller font.
    fitToFonts(window, WindowSize::Kept);
    for (QWidget* control : controls) {
        QFont font = control->font();
        while (captionWidth(control) > control->width() && font.pointSizeF() > MinCaptionPoints) {
            font.setPointSizeF(std::max(MinCaptionPoints, font.pointSizeF() - 0.25));
            control->setFont(font);
        }
    }
}

void ResizeForm(QWidget* window)
{
    ResizeControls(window);
}

} // namespace pendrel
