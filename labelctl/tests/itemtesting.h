#pragma once

// Shared by the item tests: a measurer of fixed advances, and what a
// recorded surface holds as text.

#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/engine/metafile.h"
#include "platform/printer/printer.h"

#include <QList>

#include <variant>

namespace vulbl::test {

// Every character is `advance` twips wide and a line `height` twips high.
// As the printer's measurer it also gives the printer the item font.
class FixedMeasurer : public ItemMeasurer
{
public:
    explicit FixedMeasurer(double advance = 100, double height = 200, bool printerFont = false)
        : mAdvance(advance), mHeight(height), mPrinterFont(printerFont)
    {
    }
    void setFont(const QFont& font) override
    {
        this->font = font;
        if (mPrinterFont)
            pendrel::printer().setFont(font);
    }
    double textWidth(const QString& text) const override { return mAdvance * text.size(); }
    double textHeight(const QString&) const override { return mHeight; }

    QFont font;

private:
    double mAdvance;
    double mHeight;
    bool mPrinterFont;
};

// The texts a recording holds, in order.
inline QList<MetaText> textsOf(const MetaFile& recording)
{
    QList<MetaText> texts;
    for (const MetaRecord& record : recording.records())
        if (const auto* text = std::get_if<MetaText>(&record))
            texts.append(*text);
    return texts;
}

inline QStringList linesOf(const MetaFile& recording)
{
    QStringList lines;
    for (const MetaText& text : textsOf(recording))
        lines.append(text.text);
    return lines;
}

} // namespace vulbl::test
