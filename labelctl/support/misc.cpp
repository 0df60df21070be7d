#include "labelctl/support/misc.h"

#include <QLocale>

namespace vulbl {

QString GetDecimalSeparator()
{
    return QLocale().toString(0.5).mid(1, 1);
}

void DebugTrace(const QString& /*text*/)
{
}

} // namespace vulbl
