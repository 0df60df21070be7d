#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <algorithm>

namespace pendrel {

// Writes UTF-8 text as UTF-16 from out on, which has room for one unit per
// byte; returns the end. ASCII, the usual case, needs no decoder. The
// listings build their lines this way without a scratch string per row.
inline QChar* decodeInto(QChar* out, QByteArrayView utf8)
{
    for (const char c : utf8)
        if (uchar(c) >= 0x80) {
            const QString decoded = QString::fromUtf8(utf8);
            return std::copy(decoded.cbegin(), decoded.cend(), out);
        }
    for (const char c : utf8)
        *out++ = QLatin1Char(c);
    return out;
}

} // namespace pendrel
