#pragma once

#include "labelctl/include/vurecords.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vulbl {

class vuMetaCls;

// The hidden piece that draws every piece of a view or a printout: the views
// size and shade it for each grid position, hand it the piece's data, and
// have it render itself onto a surface or print itself on the printer.
// Positions and sizes are twips.
class PieceTemplate
{
public:
    virtual ~PieceTemplate() = default;

    // Below 2 only the shaded rectangle and its border are drawn.
    virtual int16_t Depth() const = 0;
    virtual void setDepth(int16_t depth) = 0;
    virtual void setSize(int32_t width, int32_t height) = 0;
    virtual void setPrintWhiteBacks(bool white) = 0;
    virtual void setBackColor(uint32_t color) = 0;
    virtual int16_t BorderStyle() const = 0;
    virtual void setBorderStyle(int16_t style) = 0;

    // Gives the template's items and bar code the records' settings and one
    // piece's data: its substitution list and its bar-code value. whiteBacks
    // gives them white backs (printing when white backs are wanted).
    virtual void ApplyItemRecords(const std::array<ItemRef, 7>& items, const _vuBarCodeCls& barCode,
                                  const QString& substitution, const QString& barCodeValue,
                                  bool whiteBacks) = 0;

    virtual void MFRender(vuMetaCls& surface, int32_t& left, int32_t& top) = 0;
    virtual void PrintSelf(int32_t& left, int32_t& top) = 0;
};

} // namespace vulbl
