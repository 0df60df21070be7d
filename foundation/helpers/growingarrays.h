#pragma once

#include <QList>
#include <QStringList>

#include <cstdint>

namespace pendrel {

// The program's growing arrays: index 0 unused, filled from 1 upwards, and
// enlarged 1000 entries at a time. An empty list stands for an array never
// dimensioned (upper bound 0); otherwise the upper bound is size() - 1.

// Makes `needed` a valid index, growing the array in steps of 1000 entries
// and keeping its contents; an index already inside leaves it as it is.
void CheckSizeLong(QList<int32_t>& array, int32_t needed);
void CheckSizeString(QStringList& array, int32_t needed);

} // namespace pendrel
