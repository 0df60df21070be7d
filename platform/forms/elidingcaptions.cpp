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
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        text.append(caption.at(i));
    }
    return text;
}

// Gives a widget the whole text as its tool tip while its caption is cut,
// and takes the tip away again once it is not; a tip set by anyone else
// stays as it is.
void tipWhenCut(QWidget* widget, QString& ownTip, bool cut, const QString& whole)
{
    // The tip shows the text as it stands, never as rich text.
    const QString tip = cut ? Qt::convertFromPlainText(whole, Qt::WhiteSpaceNoWrap) : QString();
    if (tip == ownTip)
        return;
    if (widget->toolTip().isEmpty() || widget->toolTip() == ownTip)
        widget->setToolTip(tip);
    ownTip = tip;
}

// How much of a widget's width, from its left edge, its parents leave to be
// seen: a control wider than the frame that holds it is cut at the frame.
int hiddenOnTheRight(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QRect own(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRect seen = own;
    for (const QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget())
        seen = seen.intersected(QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()));
    if (window != widget)
        seen = seen.intersected(window->rect());
    return seen.isEmpty() ? 0 : std::max(0, own.right() - seen.right());
}

bool changesTheRoom(const QEvent* event)
{
    return event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange;
}

} // namespace

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString ElidingLabel::shownText() const
{
    const int room = contentsRect().width() - 2 * margin() - hiddenOnTheRight(this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void ElidingLabel::refreshTip()
{
    tipWhenCut(this, mTip, shownText() != text(), text());
}

void ElidingLabel::paintEvent(QPaintEvent* event)
{
    refreshTip();
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, int(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidingLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refreshTip();
}

void ElidingLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (changesTheRoom(event))
        refreshTip();
}

ElidingCheckBox::ElidingCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

QString ElidingCheckBox::shownText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width()
                     - hiddenOnTheRight(this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room),
                                    Qt::TextShowMnemonic);
}

void ElidingCheckBox::refreshTip()
{
    tipWhenCut(this, mTip, shownText() != text(), withoutKeyMarks(text()));
}

void ElidingCheckBox::paintEvent(QPaintEvent* event)
{
    refreshTip();
    const QString shown = shownText();
    if (shown == text()) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shown;
    painter.drawControl(QStyle::CE_CheckBox, option);
}

void ElidingCheckBox::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    refreshTip();
}

void ElidingCheckBox::changeEvent(QEvent* event)
{
    QCheckBox::changeEvent(event);
    if (changesTheRoom(event))
        refreshTip();
}

} // namespace pendrel
