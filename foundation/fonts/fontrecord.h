#pragma once

#include <QFont>
#include <QString>

namespace pendrel {

// A font as the program stores and hands it about: face name, size in
// points, bold, italic, underline, strike-through, weight (400 normal, 700
// bold) and the character-set number, which is kept as stored. Bold and
// weight go together: setting bold makes the weight 700 (400 when cleared),
// and a weight above 550 reads as bold.
class FontRecord
{
public:
    FontRecord() = default;

    QString name() const { return mName; }
    void setName(const QString& name) { mName = name; }
    double size() const { return mSize; }
    void setSize(double points) { mSize = points; }
    bool bold() const { return mWeight > 550; }
    void setBold(bool bold) { mWeight = bold ? 700 : 400; }
    bool italic() const { return mItalic; }
    void setItalic(bool italic) { mItalic = italic; }
    bool underline() const { return mUnderline; }
    void setUnderline(bool underline) { mUnderline = underline; }
    bool strikethrough() const { return mStrikethrough; }
    void setStrikethrough(bool strikethrough) { mStrikethrough = strikethrough; }
    int weight() const { return mWeight; }
    void setWeight(int weight) { mWeight = weight; }
    int charset() const { return mCharset; }
    void setCharset(int charset) { mCharset = charset; }

    // The Qt font to draw with.
    QFont toQFont() const;
    // The record of a Qt font; the character set is not part of a Qt font.
    static FontRecord fromQFont(const QFont& font, int charset = 0);

    bool operator==(const FontRecord&) const = default;

private:
    QString mName = QStringLiteral("Arial");
    double mSize = 10;
    bool mItalic = false;
    bool mUnderline = false;
    bool mStrikethrough = false;
    int mWeight = 400;
    int mCharset = 0;
};

} // namespace pendrel
