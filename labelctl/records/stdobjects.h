#pragma once

#include "labelctl/include/vuobjects.h"

namespace vulbl {

// The library's font object: a name, an exact size and the style flags, with
// boldness held as the weight.
class vuStdFont : public StdFont
{
public:
    QString Name() const override { return mName; }
    void setName(const QString& name) override { mName = name; }
    double Size() const override { return mSize; }
    void setSize(double points) override { mSize = points; }
    bool Bold() const override { return mWeight > 550; }
    void setBold(bool bold) override { mWeight = bold ? 700 : 400; }
    bool Italic() const override { return mItalic; }
    void setItalic(bool italic) override { mItalic = italic; }
    bool Underline() const override { return mUnderline; }
    void setUnderline(bool underline) override { mUnderline = underline; }
    bool Strikethrough() const override { return mStrikethrough; }
    void setStrikethrough(bool strikethrough) override { mStrikethrough = strikethrough; }
    int16_t Weight() const override { return mWeight; }
    void setWeight(int16_t weight) override { mWeight = weight; }
    int16_t Charset() const override { return mCharset; }
    void setCharset(int16_t charset) override { mCharset = charset; }

private:
    // What a new font object of the platform holds.
    QString mName = QStringLiteral("MS Sans Serif");
    double mSize = 8.25;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikethrough = false;
    int16_t mWeight = 400;
    int16_t mCharset = 0;
};

// The library's picture object over an image.
class vuStdPicture : public StdPicture
{
public:
    QImage image() const override { return mImage; }
    void setImage(const QImage& image) override { mImage = image; }

private:
    QImage mImage;
};

inline FontRef newStdFont()
{
    return std::make_shared<vuStdFont>();
}

inline PictureRef newStdPicture()
{
    return std::make_shared<vuStdPicture>();
}

} // namespace vulbl
