#include "labelctl/engine/olecolor.h"

#include <QGuiApplication>
#include <QPalette>

namespace vulbl {

namespace {

// The palette role nearest to each system colour index the library uses.
QColor systemColor(uint32_t index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: return palette.color(QPalette::Base);             // window
    case 8: return palette.color(QPalette::Text);             // window text
    case 13: return palette.color(QPalette::Highlight);       // highlight
    case 14: return palette.color(QPalette::HighlightedText); // highlight text
    case 15: return palette.color(QPalette::Button);          // button face
    case 16: return palette.color(QPalette::Mid);             // button shadow
    case 17: return palette.color(QPalette::PlaceholderText); // grey text
    case 18: return palette.color(QPalette::ButtonText);      // button text
    case 20: return palette.color(QPalette::Light);           // button highlight
    default: return palette.color(QPalette::Window);
    }
}

} // namespace

QColor oleToColor(OleColor color)
{
    if (color & 0x80000000u)
        return systemColor(color & 0xFFu);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

} // namespace vulbl
