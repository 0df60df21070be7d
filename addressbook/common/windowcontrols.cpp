/*
 * Finds a window's controls by lower-cased name, and reads or writes their text through one pair
 * of functions that tell the Qt class by casts. addControl fills the map, the ordered list and the
 * tab counter together; textOf and setTextOf look a control up and pass it on. An unknown name
 * gives a null pointer, which fails every cast, so it reads as empty and a write to it does
 * nothing.
 */
#include "addressbook/common/windowcontrols.h"

#include "foundation/windows/formcontrol.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariant>

namespace pendrel {

QString NamedControls::textOf(const QString& name) const
{
    return controlText(control(name));
}

void NamedControls::setTextOf(const QString& name, const QString& text)
{
    setControlText(control(name), text);
}

bool NamedControls::isLocked(const QWidget* control)
{
    return control && control->property("Locked").toBool();
}

QWidget* NamedControls::addControl(QWidget* control, const QString& name)
{
    control->setObjectName(name);
    // The key is lower-cased here and in control(), so the two must change together. A second
    // control of the same name replaces the first in the map, while mOrdered keeps both.
    mByName.insert(name.toLower(), control);
    mOrdered.append(control);
    setTabIndex(control, mNextTabIndex++);
    return control;
}

QString controlText(const QWidget* control)
{
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

void setControlText(QWidget* control, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        button->setText(text);
    }
}

void setShownText(QWidget* control, const QString& text)
{
    setControlText(control, text);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->home(false);
}

void selectComboEntry(QComboBox* combo, int index, const std::function<void()>& click)
{
    // Qt signals no change when the index set is the current one, so `click` is called directly;
    // for another index the combo's own connection has to reach it.
    if (combo->currentIndex() == index)
        click();
    else
        combo->setCurrentIndex(index);
}

} // namespace pendrel
