#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QString>

namespace pendrel {

// A label that shows its text as it stands, never read as rich text. Where
// the text does not fit its width it ends with "…" and the whole text is its
// tool tip. Its size hint is that of the whole text, so that a window that
// fits its controls to their captions makes room for all of it first.
class ElidingLabel : public QLabel
{
public:
    explicit ElidingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // The text as it is drawn at the label's present width and font.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The whole text as the tool tip while it is cut, none once it is not.
    void refreshTip();

    QString mTip;  // the tool tip the label gave itself, if any
};

// A check box whose caption, where it does not fit beside the box, ends with
// "…" and is whole in the tool tip; its size hint is that of the whole
// caption.
class ElidingCheckBox : public QCheckBox
{
public:
    explicit ElidingCheckBox(const QString& text = QString(), QWidget* parent = nullptr);

    // The caption as it is drawn at the box's present width and font, keys
    // marked as in text().
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTip();

    QString mTip;
};

} // namespace pendrel
