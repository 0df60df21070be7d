#pragma once

#include <QFont>
#include <QString>

namespace pendrel {

// Measures text in twips. A text with line breaks (CR LF, CR or LF) is as wide
// as its widest line and as high as all its lines. Layout code takes this
// interface so that it can be tested without a screen.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;
    // Whether one line surely fits that width without measuring it whole;
    // false where the measurer cannot tell cheaply.
    virtual bool surelyFits(QStringView /*line*/, double /*width*/) const { return false; }
};

// Splits a text at its line breaks: CR LF, CR or LF.
QStringList splitTextLines(const QString& text);

// Measures in a real font, at 15 twips to a pixel.
class FontTextMeasurer : public TextMeasurer
{
public:
    explicit FontTextMeasurer(const QFont& font);
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

private:
    QFont mFont;
};

} // namespace pendrel
