#pragma once

#include "labelctl/engine/piecetemplate.h"
#include "labelctl/engine/vubarcode.h"
#include "labelctl/engine/vuitem.h"
#include "labelctl/engine/vupiece.h"

#include <array>

namespace vulbl {

// The label control's template piece: one piece with the seven items and
// the bar code, configured anew for every piece it draws or prints.
class LabelTemplate : public PieceTemplate
{
public:
    LabelTemplate();

    int16_t Depth() const override { return vuPiece1.Depth(); }
    void setDepth(int16_t depth) override { vuPiece1.setDepth(depth); }
    void setSize(int32_t width, int32_t height) override;
    void setPrintWhiteBacks(bool white) override { vuPiece1.setPrintWhiteBacks(white); }
    void setBackColor(uint32_t color) override { vuPiece1.setBackColor(color); }
    int16_t BorderStyle() const override { return vuPiece1.BorderStyle(); }
    void setBorderStyle(int16_t style) override { vuPiece1.setBorderStyle(style); }
    void ApplyItemRecords(const std::array<ItemRef, 7>& items, const _vuBarCodeCls& barCode,
                          const QString& substitution, const QString& barCodeValue,
                          bool whiteBacks) override;
    void MFRender(vuMetaCls& surface, int32_t& left, int32_t& top) override;
    void PrintSelf(int32_t& left, int32_t& top) override;

    vuPiece vuPiece1;
    std::array<vuItem, 7> vuItemX;
    vuBarcode vuBarcode1;
};

} // namespace vulbl
