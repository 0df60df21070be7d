/*
 * Turns settings held as QVariant into the type of a record field, or into nothing when the value
 * does not fit. asNumber is the common base: asWhole rounds and range-checks its result for the
 * two integer kinds, and asFloat and asBool go through it too. Text, fonts and pictures are told
 * by their own type. A failed conversion shows as an empty optional, which the caller must test
 * before use.
 */
#include "labelctl/control/propertyvalues.h"

#include "labelctl/include/vupropertybag.h"
#include "platform/runtime/numbers.h"

#include <QLocale>

#include <cmath>

namespace vulbl {

namespace {

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Float: case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<double> asNumber(const QVariant& value)
{
    if (isNumber(value))
        return value.toDouble();
    // Tested apart from isNumber, which leaves Bool out, because QVariant itself would turn true
    // into 1 and not -1.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? -1.0 : 0.0;
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // The C locale keeps the decimal separator a point whatever the user's locale; an empty
        // text fails here.
        const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

namespace {

std::optional<int64_t> asWhole(const QVariant& value, int64_t low, int64_t high)
{
    const std::optional<double> number = asNumber(value);
    if (!number || !std::isfinite(*number))
        return std::nullopt;
    // Rounded before the range check: for an Int16, 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and is refused.
    const double whole = pendrel::roundHalfEven(*number);
    if (whole < double(low) || whole > double(high))
        return std::nullopt;
    return int64_t(whole);
}

} // namespace

std::optional<QString> asText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    if (isNumber(value) || value.metaType().id() == QMetaType::Bool)
        return value.toString();
    return std::nullopt;
}

std::optional<int16_t> asInt16(const QVariant& value)
{
    const auto whole = asWhole(value, INT16_MIN, INT16_MAX);
    return whole ? std::optional<int16_t>(int16_t(*whole)) : std::nullopt;
}

std::optional<int32_t> asInt32(const QVariant& value)
{
    // Colours are stored as their unsigned bits too.
    const auto whole = asWhole(value, INT32_MIN, UINT32_MAX);
    // Going through uint32_t keeps the bits of the upper half: 4294967295 becomes -1.
    return whole ? std::optional<int32_t>(int32_t(uint32_t(*whole))) : std::nullopt;
}

std::optional<float> asFloat(const QVariant& value)
{
    const std::optional<double> number = asNumber(value);
    if (!number || !std::isfinite(*number) || std::fabs(*number) > 3.402823466e38)
        return std::nullopt;
    return float(*number);
}

std::optional<bool> asBool(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (value.metaType().id() == QMetaType::QString) {
        // The two words come first because asNumber cannot read them; other texts must be numeric,
        // so "0" is false and "2" true.
        const QString text = value.toString().trimmed();
        if (text.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
    }
    const std::optional<double> number = asNumber(value);
    return number ? std::optional<bool>(*number != 0) : std::nullopt;
}

std::optional<FontRef> asFont(const QVariant& value)
{
    // An empty reference counts as no value, so it cannot replace a font the field already holds.
    if (value.metaType() != QMetaType::fromType<FontRef>() || !value.value<FontRef>())
        return std::nullopt;
    return value.value<FontRef>();
}

std::optional<PictureRef> asPicture(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<PictureRef>() || !value.value<PictureRef>())
        return std::nullopt;
    return value.value<PictureRef>();
}

} // namespace vulbl
