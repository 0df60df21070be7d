#pragma once

#include "labelctl/engine/olecolor.h"

#include <QImage>
#include <QString>

namespace vulbl {

// What the drawing surface reads of a control it is asked to draw, known by
// its type name: "PictureBox", "TextBox", "Label", "Line" and "Shape" are
// drawn, any other is not. Positions and sizes are twips.
class DrawnObject
{
public:
    virtual ~DrawnObject() = default;
    virtual QString typeName() const = 0;
};

// A picture box: its persistent image is copied into the drawing. Drawing it
// switches its border off.
struct PictureBoxObject : DrawnObject
{
    QString typeName() const override { return QStringLiteral("PictureBox"); }

    double Left = 0, Top = 0, Width = 0, Height = 0;
    double ScaleWidth = 0, ScaleHeight = 0;  // the client area
    int BorderStyle = 1;
    QImage Image;
};

// The font and colours of the text kinds.
struct TextObject : DrawnObject
{
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QString FontName;
    double FontSize = 0;
    int Weight = 400;
    bool Italic = false, Underline = false, Strikethrough = false;
    OleColor ForeColor = 0;
    OleColor BackColor = 0xFFFFFF;

    // The text the control shows.
    virtual QString shownText() const = 0;
};

struct TextBoxObject : TextObject
{
    QString typeName() const override { return QStringLiteral("TextBox"); }
    QString shownText() const override { return text; }

    QString text;
};

struct LabelObject : TextObject
{
    QString typeName() const override { return QStringLiteral("Label"); }
    QString shownText() const override { return Caption; }

    QString Caption;
};

// A line between two points; its border style numbered as the line and
// shape controls number it (0 transparent, 1 solid, 2 dash, ...).
struct LineObject : DrawnObject
{
    QString typeName() const override { return QStringLiteral("Line"); }

    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int BorderStyle = 1;
    int BorderWidth = 1;
    OleColor BorderColor = 0;
};

// A shape, drawn as a filled rectangle whatever its kind.
struct ShapeObject : DrawnObject
{
    QString typeName() const override { return QStringLiteral("Shape"); }

    double Left = 0, Top = 0, Width = 0, Height = 0;
    int BorderStyle = 1;
    int BorderWidth = 1;
    OleColor BorderColor = 0;
    OleColor FillColor = 0;
};

} // namespace vulbl
