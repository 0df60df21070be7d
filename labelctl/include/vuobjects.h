#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

namespace vulbl {

// The font object a record holds and hands out by reference: whoever holds it
// changes the record's font. Size is kept exactly as set (14.1 reads 14.1).
// Boldness and weight are one: setting Bold sets Weight to 700 or 400, and a
// weight above 550 reads as bold.
class StdFont
{
public:
    virtual ~StdFont() = default;

    virtual QString Name() const = 0;
    virtual void setName(const QString& name) = 0;
    virtual double Size() const = 0;
    virtual void setSize(double points) = 0;
    virtual bool Bold() const = 0;
    virtual void setBold(bool bold) = 0;
    virtual bool Italic() const = 0;
    virtual void setItalic(bool italic) = 0;
    virtual bool Underline() const = 0;
    virtual void setUnderline(bool underline) = 0;
    virtual bool Strikethrough() const = 0;
    virtual void setStrikethrough(bool strikethrough) = 0;
    virtual int16_t Weight() const = 0;
    virtual void setWeight(int16_t weight) = 0;
    virtual int16_t Charset() const = 0;
    virtual void setCharset(int16_t charset) = 0;
};

// The picture object a record holds; shared, never cloned, by the records'
// copies. An empty picture holds a null image.
class StdPicture
{
public:
    virtual ~StdPicture() = default;

    virtual QImage image() const = 0;
    virtual void setImage(const QImage& image) = 0;
    bool isEmpty() const { return image().isNull(); }
};

using FontRef = std::shared_ptr<StdFont>;
using PictureRef = std::shared_ptr<StdPicture>;

} // namespace vulbl
