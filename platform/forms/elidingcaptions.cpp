/*
 * Cuts a caption to the width that can be seen and keeps a tool tip in step with it. shownText()
 * is the one test: where it differs from text(), refreshTip() sets the tip and paintEvent() calls
 * paintCut() instead of the base class's painting. Resize, font and style changes refresh the tip,
 * and so does each paint, which also catches a new text or a parent's new size.
 */
#include "platform/forms/elidingcaptions.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>

namespace pendrel {

namespace {

// A caption's text as read, its key marks taken out ("R&&D" reads "R&D").
QString withoutKeyMarks(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    // A mark is skipped and the character after it taken unread, so "&&" gives one "&"; a lone "&"
    // at the end stays.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        text.append(caption.at(i));
    }
    return text;
}

// How much of a widget's width, from its right edge, its parents hide: a
// control wider than the frame that holds it is cut at the frame.
int hiddenOnTheRight(const QWidget* widget)
{
    // All rectangles are in window coordinates. A control 100 wide at x 0 in a frame 80 wide there
    // has right edges 99 and 79, so 20 is hidden.
    const QWidget* window = widget->window();
    const QRect own(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRect seen = own;
    for (const QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        seen = seen.intersected(QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()));
    if (window != widget)
        seen = seen.intersected(window->rect());
    // A control hidden entirely reports 0, so its caption is not cut on that account.
    return seen.isEmpty() ? 0 : std::max(0, own.right() - seen.right());
}

} // namespace

template <class Control>
void TipWhenCut<Control>::refreshTip()
{
    const bool cut = shownText() != this->text();
    // The tip shows the text as it stands, never as rich text.
    const QString tip =
        cut ? Qt::convertFromPlainText(wholeText(), Qt::WhiteSpaceNoWrap) : QString();
    if (tip == mTip)
        return;
    // Only an empty tip or the one set here is replaced; mTip is updated either way, so it may
    // differ from toolTip().
    if (this->toolTip().isEmpty() || this->toolTip() == mTip)
        this->setToolTip(tip);
    mTip = tip;
}

template <class Control>
void TipWhenCut<Control>::paintEvent(QPaintEvent* event)
{
    refreshTip();
    const QString shown = shownText();
    if (shown == this->text())
        Control::paintEvent(event);
    else
        paintCut(shown);
}

template <class Control>
void TipWhenCut<Control>::resizeEvent(QResizeEvent* event)
{
    Control::resizeEvent(event);
    refreshTip();
}

template <class Control>
void TipWhenCut<Control>::changeEvent(QEvent* event)
{
    Control::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshTip();
}

// The template's bodies are in this file, so each base class used needs its instantiation here.
template class TipWhenCut<QLabel>;
template class TipWhenCut<QCheckBox>;

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : TipWhenCut<QLabel>(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString ElidingLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * margin() - hiddenOnTheRight(this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void ElidingLabel::paintCut(const QString& shown)
{
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), shown, foregroundRole());
}

ElidingCheckBox::ElidingCheckBox(const QString& text, QWidget* parent)
    : TipWhenCut<QCheckBox>(text, parent)
{
}

QString ElidingCheckBox::shownText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width()
                     - hiddenOnTheRight(this);
    // The flag makes the measuring treat "&" as a key mark, which takes no width.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room),
                                    Qt::TextShowMnemonic);
}

QString ElidingCheckBox::wholeText() const
{
    return withoutKeyMarks(text());
}

void ElidingCheckBox::paintCut(const QString& shown)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the text is swapped; the box, its state and the focus are drawn by the style as usual.
    option.text = shown;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

} // namespace pendrel
