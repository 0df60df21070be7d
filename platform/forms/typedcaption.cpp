/*
 * Doubles each ampersand in a copy: "R&D" becomes "R&&D".
 */
#include "platform/forms/typedcaption.h"

namespace pendrel {

QString typedCaption(const QString& typed)
{
    QString caption = typed;
    return caption.replace(u'&', QStringLiteral("&&"));
}

} // namespace pendrel
