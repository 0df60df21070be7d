/*
 * Reads single values and indexed lists from profile files, every lookup ending in IniReadKey. An
 * empty string serves as the default that means "missing", which is why a lone grave accent is
 * needed to mark an entry that is present but empty.
 */
#include "labelctl/support/inilib.h"

#include "labelctl/support/strlib.h"
#include "platform/stock/stockcatalog.h"

namespace vulbl {

QString IniReadKey(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    // Through the catalogue reader, which keeps the file parsed while it is
    // unchanged: filling the chooser's lists asks hundreds of keys.
    return pendrel::stockCatalogueValue(file, section, key, defaultValue);
}

QString IniGetRaw(const QString& file, const QString& section, const QString& key)
{
    return IniReadKey(file, section, key, QString());
}

QString IniGetString(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue)
{
    const QString value = IniGetRaw(file, section, key);
    // Blanks are trimmed only for the test; the caller gets the value untrimmed.
    return trimSpaces(value).isEmpty() ? defaultValue : value;
}

QString IniStripBlank(const QString& value)
{
    return value == u"`" ? QString() : value;
}

void IniGetList(const QString& file, const QString& section, const QString& key, int16_t& last,
                QStringList& items)
{
    last = 0;
    for (QString& item : items)
        item.clear();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString value =
            IniGetRaw(file, section, key + u'(' + QString::number(i + 1) + u')');
        // Tested before the accent is stripped, so an entry holding only the accent still counts:
        // with (1) = A and (3) = `, last is 3 and items[2] is empty.
        if (!value.isEmpty())
            last = int16_t(i + 1);
        items[i] = IniStripBlank(trimSpaces(value));
    }
    if (last == 0 && !items.isEmpty()) {
        const QString value = trimSpaces(IniGetRaw(file, section, key));
        if (!value.isEmpty()) {
            last = 1;
            items[0] = IniStripBlank(value);
        }
    }
}

} // namespace vulbl
