#include "foundation/msgbox/msgbox2layout.h"

#include "platform/errors/apperror.h"
#include "platform/runtime/twips.h"

namespace pendrel {

int FindStrWidth(const QString& text, int panelWidth, int first, int last,
                 const TextMeasurer& measure)
{
    try {
        // Iterative form of the halving search: the answer of the recursion.
        for (;;) {
            if (measure.textWidth(text) < panelWidth || last == 1)
                return last;
            if (last - first <= 1)
                return first;
            const int mid = first + (last - first) / 2;
            if (measure.textWidth(text.left(mid)) < panelWidth)
                first = mid;
            else
                last = mid;
        }
    } catch (const AppError& error) {
        // Without a drawing surface the rest of the text goes on one line.
        if (error.number() == 480)
            return int(text.size());
        throw;
    }
}

PrintedText PrintPic(const QString& text, int panelWidth, const TextMeasurer& measure)
{
    PrintedText printed;
    QString work = text + u' ';
    double y = 0;
    while (!work.isEmpty()) {
        const int n = FindStrWidth(work, panelWidth, 1, int(work.size()), measure);
        QString line = work.left(n);
        const qsizetype lastBlank = line.lastIndexOf(u' ');
        if (lastBlank >= 0)
            line.truncate(lastBlank + 1);
        printed.pieces.append(line);
        y += measure.textHeight(line);
        work.remove(0, line.size());
    }
    printed.height = roundTwips(y + measure.textHeight(QStringLiteral("X")));
    return printed;
}

MsgBox2Layout layoutMsgBox2(const QString& text, const QString& buttons, bool showAgainBox,
                            const TextMeasurer& measure, const MsgBox2Surroundings& around)
{
    using S = MsgBox2Sizes;
    MsgBox2Layout layout;
    const QStringList entries = buttons.split(u',');

    for (const QString& entry : entries)
        if (entry.toLower() != u"dnsta")
            layout.minimumRowWidth = roundTwips(layout.minimumRowWidth + S::ButtonWidth + 50);

    // Shape the text panel after the text: first as high as it needs at the
    // width as created, then 1.7 times as wide as high.
    int panelWidth = S::PanelWidth;
    int panelHeight = S::PanelHeight;
    const int needed = PrintPic(text, panelWidth, measure).height;
    if (panelHeight < needed) {
        const double ratio = double(needed) / panelHeight;
        panelHeight = roundTwips(panelWidth * ratio);
        panelWidth = roundTwips(panelHeight * S::Shape);
    }
    if (panelWidth < layout.minimumRowWidth)
        panelWidth = layout.minimumRowWidth;
    panelHeight = PrintPic(text, panelWidth, measure).height;
    panelWidth = roundTwips(panelHeight * S::Shape);
    if (panelWidth < S::MinPanelWidth)
        panelWidth = S::MinPanelWidth;
    // The drawing that shows decides the height, so no line is cut off.
    layout.text = PrintPic(text, panelWidth, measure);
    panelHeight = layout.text.height;
    layout.textPanel = QRect(S::TextMargin, S::TextMargin, panelWidth, panelHeight);

    // The row of buttons as placed below, 100 apart with 150 to spare at the
    // right: a long row widens the box rather than losing its first buttons.
    int rowWidth = 150;
    for (const QString& entry : entries)
        rowWidth += std::max(S::ButtonWidth, roundTwips(measure.textWidth(entry))) + 100;
    const int frameWidth = std::max({panelWidth + 500, layout.minimumRowWidth, rowWidth});
    layout.frame = QSize(frameWidth, panelHeight + 500);

    layout.showCheckBox = showAgainBox;
    if (showAgainBox) {
        layout.checkBoxTop = layout.frame.height() + 50;
        layout.rowTop = layout.checkBoxTop + S::CheckBoxHeight + 50;
    } else {
        layout.rowTop = layout.frame.height() + 100;
    }

    for (const QString& entry : entries) {
        MsgBox2Button button;
        button.caption = entry;
        const double captionWidth = measure.textWidth(entry);
        if (captionWidth > button.width)
            button.width = roundTwips(captionWidth);
        button.isDefault = entry.toLower() == u"ok";
        button.isCancel = entry.toLower() == u"cancel";
        button.top = layout.rowTop;
        layout.buttons.append(button);
    }

    // The window: its inner width is the frame's, its height holds the row.
    const int allowance =
        roundTwips(around.frameExtraHeight - around.frameExtraWidth / 2.0);
    const int outerHeight = S::ButtonHeight + layout.rowTop + 150 + allowance;
    const int outerWidth = around.frameExtraWidth + frameWidth;
    layout.inner = QSize(frameWidth, outerHeight - around.frameExtraHeight);

    // Buttons right to left, the last 150 inside the right edge, 100 apart.
    int x = layout.inner.width() - 50;
    for (qsizetype i = layout.buttons.size() - 1; i >= 0; --i) {
        MsgBox2Button& button = layout.buttons[i];
        button.left = roundTwips(x - button.width - 100);
        x = button.left;
    }

    // Centred over the main window; on the screen when that puts it off it.
    int left = 0;
    int top = 0;
    bool onScreen = around.mainWindow.isEmpty();
    if (!onScreen) {
        left = roundTwips(around.mainWindow.left() + around.mainWindow.width() / 2.0
                          - outerWidth / 2.0);
        top = roundTwips(around.mainWindow.top() + around.mainWindow.height() / 2.0
                         - outerHeight / 2.0);
        onScreen = top > around.screen.height() || top < 0;
    }
    if (onScreen) {
        left = roundTwips((around.screen.width() - outerWidth) / 2.0);
        top = roundTwips((around.screen.height() - outerHeight) / 2.0);
    }
    layout.window = QRect(left, top, outerWidth, outerHeight);
    return layout;
}

int escapeButtonIndex(const MsgBox2Layout& layout)
{
    const auto find = [&](const auto& matches) {
        for (int i = 0; i < layout.buttons.size(); ++i)
            if (matches(layout.buttons.at(i).caption.toLower()))
                return i;
        return -1;
    };
    if (const int cancel = find([](const QString& c) { return c == u"cancel"; }); cancel >= 0)
        return cancel;
    if (const int close = find([](const QString& c) { return c == u"close"; }); close >= 0)
        return close;
    // Help, Read FAQ and Copy leave the box open: they are no way out.
    int closing = -1;
    for (int i = 0; i < layout.buttons.size(); ++i) {
        const QString c = layout.buttons.at(i).caption.toLower();
        if (c == u"help" || c == u"read faq" || c == u"copy")
            continue;
        if (closing >= 0)
            return -1;
        closing = i;
    }
    return closing;
}

} // namespace pendrel
