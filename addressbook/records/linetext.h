#pragma once

#include "addressbook/records/decodeinto.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>

namespace pendrel {

// Whether a stored text holds nothing but spaces (an empty one included).
inline bool onlySpaces(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Equal stored texts, neither of them Null.
inline bool sameText(QByteArrayView a, QByteArrayView b)
{
    return !a.isNull() && !b.isNull() && a == b;
}

// A list's line written straight from the stored UTF-8 into one allocation
// of `room` units: the lists are made for every household at once. What is
// written after beginName() is the name, which addPart and nameIsBlank look
// at.
class LineText
{
public:
    explicit LineText(qsizetype room) : mText(room, Qt::Uninitialized), mOut(mText.data()) {}
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    LineText& operator<<(QByteArrayView utf8)
    {
        mOut = decodeInto(mOut, utf8);
        return *this;
    }
    LineText& operator<<(QStringView text)
    {
        mOut = std::copy(text.cbegin(), text.cend(), mOut);
        return *this;
    }
    void beginName() { mNameStart = size(); }
    // Adds a part of the name, after the separator when a part went before;
    // a blank part is left out.
    void addPart(QByteArrayView utf8, QStringView separator)
    {
        if (utf8.isEmpty())
            return;
        if (size() > mNameStart)
            *this << separator;
        *this << utf8;
    }
    // The name written so far holds nothing but spaces.
    bool nameIsBlank() const
    {
        return std::all_of(mText.constData() + mNameStart, static_cast<const QChar*>(mOut),
                           [](QChar c) { return c == u' '; });
    }
    QString take()
    {
        mText.truncate(size());
        return std::move(mText);
    }

private:
    qsizetype size() const { return mOut - mText.constData(); }

    QString mText;
    QChar* mOut;
    qsizetype mNameStart = 0;
};

} // namespace pendrel
