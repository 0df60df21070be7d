/*
 * Turns caption text into six captions with a show mask, and brings a mask to a wanted length and
 * tests it.
 */
#include "labelctl/control/buttonmasks.h"

#include "labelctl/support/strlib.h"

namespace vulbl {

QString NormalizeMask(const QString& mask, int length)
{
    if (mask.size() > length)
        return QString(length, u'1');
    // At length 4, "0x" becomes "0x11" here and "0111" after the loop.
    QString normal = mask.leftJustified(length, u'1');
    for (QChar& flag : normal) {
        if (flag != u'0')
            flag = u'1';
    }
    return normal;
}

bool MaskFlag(const QString& mask, int position)
{
    // The length test comes first to keep the index inside the text; position starts at 1.
    return position > mask.size() || mask[position - 1] != u'0';
}

QString ParseRightButtons(QString& captionsText, QStringList& captions)
{
    QString delimiter = QStringLiteral("|");
    SplitList(captionsText, captions, delimiter);
    if (captions.size() != 6 && captions.size() != 5) {
        captionsText = DefaultRightButtons;
        SplitList(captionsText, captions, delimiter);
    }
    // Five entries get an empty sixth, masked "0".
    while (captions.size() < 6)
        captions.append(QString());
    QString mask;
    for (const QString& caption : captions)
        mask += caption.isEmpty() ? u'0' : u'1';
    return mask;
}

} // namespace vulbl
