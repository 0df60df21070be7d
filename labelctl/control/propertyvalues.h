#pragma once

#include "labelctl/include/vuobjects.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace vulbl {

// A stored setting converted to a field's kind; nothing when it does not
// convert (the wrong kind, a number out of the field's range, a text that is
// no number), so that the field keeps its value.
// A number: numbers, Booleans (True is -1) and numeric texts.
std::optional<double> asNumber(const QVariant& value);

std::optional<QString> asText(const QVariant& value);
std::optional<int16_t> asInt16(const QVariant& value);
std::optional<int32_t> asInt32(const QVariant& value);
std::optional<float> asFloat(const QVariant& value);
std::optional<bool> asBool(const QVariant& value);
std::optional<FontRef> asFont(const QVariant& value);
std::optional<PictureRef> asPicture(const QVariant& value);

} // namespace vulbl
