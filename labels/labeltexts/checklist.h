#pragma once

#include <QList>
#include <QListWidget>
#include <QString>

#include <cstdint>

namespace pendrel {

// A list with a check box per entry that raises one Click for each change of
// an entry's tick or of the current entry, whether code or the user made it;
// a user's click that both moves the current entry and toggles a tick raises
// one Click. Adding or removing entries raises none.
class CheckList : public QListWidget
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void changed();
    void beginGesture();
    void endGesture();
    // Runs a user's input, raising at most one Click for what it changed.
    template <class Input>
    void userInput(Input&& input);

    bool mQuiet = false;
    int mUserDepth = 0;
    bool mUserChanged = false;
    bool mInGesture = false;   // between a mouse press and its release
};

} // namespace pendrel
