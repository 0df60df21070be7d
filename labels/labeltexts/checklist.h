#pragma once

#include <QFocusEvent>
#include <QKeyEvent>
#include <QList>
#include <QListWidget>
#include <QMouseEvent>
#include <QString>

#include <cstdint>

namespace pendrel {

// What makes a list with a check box per entry raise its Click: one for each
// change of an entry's tick or of the current entry, whether code or the
// user made it; a user's click that both moves the current entry and
// toggles a tick raises one Click. `View` is the list view it is built on;
// the class built on this one raises the Click (raiseClick) and calls
// changed() for every change of a tick or of the current entry.
template <class View>
class ClickingList : public View
{
public:
    using View::View;

protected:
    virtual void raiseClick() = 0;

    // A tick or the current entry changed.
    void changed()
    {
        if (mQuiet)
            return;
        if (mUserDepth > 0) {
            mUserChanged = true;
            return;
        }
        raiseClick();
    }

    // Runs `change` without a Click: entries added or removed.
    template <class Change>
    void quietly(Change&& change)
    {
        const bool quiet = mQuiet;
        mQuiet = true;
        change();
        mQuiet = quiet;
    }

    // A click moves the current entry on its press and toggles the tick on
    // its release: both are one change of the user's, with one Click at the
    // release.
    void mousePressEvent(QMouseEvent* event) override
    {
        beginGesture();
        View::mousePressEvent(event);
        // A press on an entry's tick box makes the entry current too, as a
        // press beside it does.
        if (event->button() == Qt::LeftButton) {
            const QModelIndex entry = this->indexAt(event->position().toPoint());
            if (entry.isValid())
                this->setCurrentIndex(entry);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        beginGesture();
        View::mouseDoubleClickEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        View::mouseReleaseEvent(event);
        endGesture();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key is one change of the user's, whatever it moved or toggled.
        beginInput();
        View::keyPressEvent(event);
        endInput();
    }
    void focusInEvent(QFocusEvent* event) override
    {
        // The view makes an entry current when it takes the focus; that is
        // no change of the user's and raises no Click.
        quietly([&] { View::focusInEvent(event); });
    }

private:
    void beginInput()
    {
        ++mUserDepth;
        if (mUserDepth == 1)
            mUserChanged = false;
    }
    void endInput()
    {
        --mUserDepth;
        if (mUserDepth == 0 && mUserChanged) {
            mUserChanged = false;
            raiseClick();
        }
    }
    void beginGesture()
    {
        if (mInGesture)
            return;
        mInGesture = true;
        beginInput();
    }
    void endGesture()
    {
        if (!mInGesture)
            return;
        mInGesture = false;
        endInput();
    }

    bool mQuiet = false;
    int mUserDepth = 0;
    bool mUserChanged = false;
    bool mInGesture = false;   // between a mouse press and its release
};

// A list with a check box per entry, one widget item each, that raises
// Click as ClickingList says. Adding or removing entries raises none.
class CheckList : public ClickingList<QListWidget>
{
    Q_OBJECT

public:
    explicit CheckList(QWidget* parent = nullptr);

    // Appends an entry with its item data.
    void addEntry(const QString& text, int32_t data, bool ticked);
    // Removes every entry; the list then has no current entry.
    void removeAll();

    bool isTicked(int row) const;
    // Ticks or unticks an entry; Click when the tick really changes.
    void setTicked(int row, bool ticked);
    // Makes an entry current (-1: none); Click when the current entry changes.
    void setCurrent(int row);
    int32_t dataAt(int row) const;
    // The item data of the ticked entries, top to bottom.
    QList<int32_t> tickedData() const;
    int tickedCount() const;

signals:
    void Click();

protected:
    void raiseClick() override { emit Click(); }
};

} // namespace pendrel
