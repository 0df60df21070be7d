#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;

namespace pendrel {

// The controls of an address-book window by their design names ("txtName",
// "cmdAtoZ(0)") and their texts, as each window offers them to its own
// handlers, to the windows and record commands beside it and to tests.
// Names are found without regard to letter case.
class NamedControls
{
public:
    // The control of that design name, or nullptr.
    QWidget* control(const QString& name) const { return mByName.value(name.toLower()); }
    // The text of a box, combo, label or button, and setting it (which runs
    // the control's change handling): controlText and setControlText.
    QString textOf(const QString& name) const;
    void setTextOf(const QString& name, const QString& text);
    // True while a box or combo is locked (the view look).
    static bool isLocked(const QWidget* control);

protected:
    // Gives a control its design name and the next place in the tab order;
    // returns it.
    QWidget* addControl(QWidget* control, const QString& name);
    // Every named control, in the order they were made.
    const QList<QWidget*>& orderedControls() const { return mOrdered; }

private:
    QHash<QString, QWidget*> mByName;
    QList<QWidget*> mOrdered;
    int mNextTabIndex = 0;
};

// The text a box, combo, label, button or frame shows; empty for any other
// control or none.
QString controlText(const QWidget* control);

// Sets the text of a box, label or button, and the typed text of an editable
// combo; a notes box is written only when its text changes, so that its
// caret stays. Other controls are left alone.
void setControlText(QWidget* control, const QString& text);

// Sets the text of a box that shows a value rather than takes one (the
// type shown over the hidden type combo) as setControlText does, shown from
// its start as a combo shows its entry: a box too short for the text cuts
// its end, not its beginning.
void setShownText(QWidget* control, const QString& text);

// Chooses a combo entry as the user's choice would: `click` runs also when
// the entry was current already (a changed entry runs it through the
// combo's own change handling).
void selectComboEntry(QComboBox* combo, int index, const std::function<void()>& click);

} // namespace pendrel
