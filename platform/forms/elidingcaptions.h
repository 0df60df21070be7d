#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QString>

class QEvent;
class QPaintEvent;
class QResizeEvent;

namespace pendrel {

// What a control that cuts its caption to its room shares: the whole
// caption as its tool tip while the caption is cut, and none once it is not.
// A tool tip given by anyone else stays as it is.
template <class Control>
class TipWhenCut : public Control
{
public:
    using Control::Control;

    // The caption as it is drawn at the control's present width and font.
    virtual QString shownText() const = 0;

protected:
    // The whole caption as the user reads it.
    virtual QString wholeText() const = 0;
    // Draws the control with its caption cut to `shown`.
    virtual void paintCut(const QString& shown) = 0;
    void refreshTip();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString mTip;  // the tool tip the control gave itself, if any
};

// A label that shows its text as it stands, never read as rich text; where
// the text does not fit its width it ends with "…". Its size hint is that of
// the whole text, so that a window that fits its controls to their captions
// makes room for all of it first.
class ElidingLabel : public TipWhenCut<QLabel>
{
public:
    explicit ElidingLabel(const QString& text = QString(), QWidget* parent = nullptr);

    QString shownText() const override;

protected:
    QString wholeText() const override { return text(); }
    void paintCut(const QString& shown) override;
};

// A check box whose caption, where it does not fit beside the box, ends with
// "…"; its size hint is that of the whole caption.
class ElidingCheckBox : public TipWhenCut<QCheckBox>
{
public:
    explicit ElidingCheckBox(const QString& text = QString(), QWidget* parent = nullptr);

    // Keys marked as in text().
    QString shownText() const override;

protected:
    QString wholeText() const override;
    void paintCut(const QString& shown) override;
};

} // namespace pendrel
