#pragma once

#include "labelctl/support/errorhandling.h"

namespace vulbl {

// A trapped let and get of a record field, reporting from its location.
template <class T, class V>
void letField(T& field, V value, const char* location)
{
    classProperty(location, [&] { field = value; });
}

template <class T>
T getField(const T& field, const char* location)
{
    return classProperty(location, [&] { return field; });
}

} // namespace vulbl
