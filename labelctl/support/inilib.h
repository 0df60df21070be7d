#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace vulbl {

// Profile-file reading for the stock catalogues. Lookups follow the Windows
// profile reader (platform/profile); a missing file, section or key gives the
// default, never an error. A value is at most 254 characters.

// The value of a key, or the default when the key is missing.
QString IniReadKey(const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue);
// The value of a key, empty when it is missing.
QString IniGetRaw(const QString& file, const QString& section, const QString& key);
// The value of a key as written, or the default when it is empty or blank.
QString IniGetString(const QString& file, const QString& section, const QString& key,
                     const QString& defaultValue);
// A lone grave accent stands for an empty value that still counts as present.
QString IniStripBlank(const QString& value);

// Reads an indexed list key(1), key(2), ... into items, whose size the caller
// chooses (items[0] holds key(1)). Every index is read, gaps included; last is
// the index of the last element present, 0 when none. A list without indexed
// keys may be the plain key alone (last 1).
void IniGetList(const QString& file, const QString& section, const QString& key, int16_t& last,
                QStringList& items);

} // namespace vulbl
