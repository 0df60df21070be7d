#pragma once

#include <QString>

#include <cstdint>

namespace vulbl {

class vuMetaCls;

// What a piece needs of everything placed in it (the seven items and the bar
// code): its name, whether it shows, its place in twips from the piece's
// top-left corner, and drawing itself at a position onto a surface or onto
// the printer. Positions are passed by reference, left before top, as the
// piece hands down its own place plus the child's.
class PieceChild
{
public:
    virtual ~PieceChild() = default;

    virtual QString Name() const = 0;
    virtual bool Visible() const = 0;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;

    virtual void MFRender(vuMetaCls& surface, int32_t& left, int32_t& top) = 0;
    virtual void PrintSelf(int32_t& left, int32_t& top) = 0;
    virtual void Refresh() = 0;

    // Items take these from the piece before they draw; the bar code does
    // not.
    virtual bool takesPieceText() const { return false; }
    // Whether it draws a picture: a piece draws these first, so that no
    // picture covers the text of another child.
    virtual bool drawsPicture() const { return false; }
    virtual void setDontPaint(bool /*dontPaint*/) {}
    virtual void setTextSubstitute(const QString& /*list*/) {}
};

} // namespace vulbl
