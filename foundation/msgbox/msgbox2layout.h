#pragma once

#include "platform/runtime/textmeasure.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace pendrel {

// Sizes of frmMsgBox2's parts as created, in twips.
struct MsgBox2Sizes
{
    static constexpr int PanelWidth = 3375;
    static constexpr int PanelHeight = 1455;
    static constexpr int ButtonWidth = 975;
    static constexpr int ButtonHeight = 375;
    static constexpr int CheckBoxLeft = 120;
    static constexpr int CheckBoxWidth = 4455;
    static constexpr int CheckBoxHeight = 375;
    static constexpr int MinPanelWidth = 4320;
    static constexpr int TextMargin = 250;
    static constexpr double Shape = 1.7;  // width to height of the text panel
};

// What the box's surroundings are, in twips: the window frame's allowance
// (outer size less inner size), the main window and the screen. An empty
// main window rectangle means there is none: the box is centred on the screen.
struct MsgBox2Surroundings
{
    int frameExtraWidth = 0;
    int frameExtraHeight = 0;
    QRect mainWindow;
    QSize screen;
};

// One button of the box as laid out.
struct MsgBox2Button
{
    QString caption;
    int left = 0;
    int top = 0;
    int width = MsgBox2Sizes::ButtonWidth;
    int height = MsgBox2Sizes::ButtonHeight;
    bool isDefault = false;
    bool isCancel = false;
};

// The text as drawn: the pieces one below the other, and the height taken.
struct PrintedText
{
    QStringList pieces;
    int height = 0;
};

// Where every part of frmMsgBox2 goes, all in twips.
struct MsgBox2Layout
{
    PrintedText text;
    QRect textPanel;   // inside the frame
    QSize frame;       // at the window's inner top left
    bool showCheckBox = false;
    int checkBoxTop = 0;
    int rowTop = 0;
    int minimumRowWidth = 0;
    QList<MsgBox2Button> buttons;
    QRect window;      // outer position and size
    QSize inner;       // inner size
};

// The number of leading characters of the text that fit into the width,
// searched between the counts first and last.
int FindStrWidth(const QString& text, int panelWidth, int first, int last,
                 const TextMeasurer& measure);

// Wraps the text into a panel of that width: the pieces drawn and the height
// they take (the last drawing position plus the height of "X").
PrintedText PrintPic(const QString& text, int panelWidth, const TextMeasurer& measure);

// Lays out the program's message box for the text, the comma-separated
// buttons and the "Don't Show this Again" flag.
MsgBox2Layout layoutMsgBox2(const QString& text, const QString& buttons, bool showAgainBox,
                            const TextMeasurer& measure, const MsgBox2Surroundings& around);

// The button Esc presses: the "cancel" entry, else a "close" entry, else the
// only button that closes the box; -1 where the box leaves the choice to the
// user (several answers and none of them a way out).
int escapeButtonIndex(const MsgBox2Layout& layout);

} // namespace pendrel
