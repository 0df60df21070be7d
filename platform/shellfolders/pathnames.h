#pragma once

#include <QString>

namespace pendrel {

// Paths inside the program are written with "/". Texts stored by older
// versions (options, catalogues) may hold "\" instead; this turns every
// backslash into "/".
QString normalizeSeparators(const QString& path);

// The path of an existing entry whose name matches the path without regard
// to letter case, level by level, as the program's file names were always
// found. An exact match wins; among entries that differ only in case the
// first in name order is taken. Levels that do not exist are kept as given,
// so the result is the path to create or write as well. Separators are
// normalised.
QString resolvePathCase(const QString& path);

} // namespace pendrel
