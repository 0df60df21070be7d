/*
 * Moves two indexes inward past the space character alone; text made up of spaces ends with both
 * equal, giving empty text.
 */
#include "foundation/names/trimspaces.h"

namespace pendrel {

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

} // namespace pendrel
