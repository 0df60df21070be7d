#pragma once

// The label library's layout editor worked as a user works it: found once it
// waits for the user, acted in, then closed with OK. The preview's tests
// know the editor only by what shows on the screen.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace pendrel::test {

// The layout editor once it waits for the user: shown, and past the opening
// pass it makes before its own event loop runs.
inline QDialog* waitingLayoutEditor()
{
    if (QThread::currentThread()->loopLevel() == 0)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible()
            && dialog->windowTitle() == QStringLiteral("Piece Layout"))
            return dialog;
    }
    return nullptr;
}

// Does `act` in the layout editor that opens next, then presses its OK.
inline void acceptLayoutEditor(std::function<void(QDialog&)> act = {}, int triesLeft = 200)
{
    QTimer::singleShot(0, [act, triesLeft] {
        QDialog* editor = waitingLayoutEditor();
        if (!editor && triesLeft > 0) {
            acceptLayoutEditor(act, triesLeft - 1);
            return;
        }
        ASSERT_NE(editor, nullptr);
        if (act)
            act(*editor);
        for (QPushButton* button : editor->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) {
                button->click();
                return;
            }
        ADD_FAILURE() << "the layout editor has no OK button";
        editor->close();
    });
}

// The editor's entry of the Display menu with that caption, "&Stamp
// Placeholder" for one.
inline QAction* displayEntry(QDialog& editor, const QString& caption)
{
    for (QAction* action : editor.findChildren<QAction*>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// The editor's box of the picture item: the one drawn in light blue.
inline QWidget* pictureBox(QDialog& editor)
{
    auto* piece = editor.findChild<QWidget*>(QStringLiteral("piece_frame"));
    if (!piece)
        return nullptr;
    for (QWidget* box : piece->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!box->isVisible() || box->width() < 4 || box->height() < 4)
            continue;
        const QColor colour = box->grab().toImage().pixelColor(2, 2);
        if (colour.blue() > colour.red() + 40)
            return box;
    }
    return nullptr;
}

// Presses the left button on a box of the editor, moves the pointer by
// `by` pixels and lets go: a drag, or a click when `by` is nothing.
inline void dragBox(QWidget& box, QPoint by = {})
{
    const QPointF from(3, 3);
    const QPointF to = from + QPointF(by);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, box.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&box, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    if (!by.isNull())
        send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The editor's box of the delivery address on a label stock: the largest
// grey box shown (the other items of a short label are hidden).
inline QWidget* addressBox(QDialog& editor)
{
    auto* piece = editor.findChild<QWidget*>(QStringLiteral("piece_frame"));
    QWidget* picture = pictureBox(editor);
    QWidget* largest = nullptr;
    if (!piece)
        return nullptr;
    for (QWidget* box : piece->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (box == picture || !box->isVisible() || box->width() < 10 || box->height() < 10)
            continue;
        if (!largest || box->width() * box->height() > largest->width() * largest->height())
            largest = box;
    }
    return largest;
}

// Types over the whole text of a position box, key by key, as the user
// does: each key's release checks the box as it goes.
inline void typeInto(QLineEdit& box, const QString& text)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
}

// The position box of the selected item labelled "Top:", "Height:", "Left:"
// or "Width:", in the order the editor shows them.
inline QLineEdit* positionBox(QDialog& editor, int which)
{
    auto* panel = editor.findChild<QWidget*>(QStringLiteral("position_frame"));
    const QList<QLineEdit*> boxes = panel ? panel->findChildren<QLineEdit*>() : QList<QLineEdit*>();
    return boxes.size() == 4 ? boxes[which] : nullptr;
}
enum PositionBox { TopBox, HeightBox, LeftBox, WidthBox };

} // namespace pendrel::test
