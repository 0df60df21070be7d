#pragma once

#include "labelctl/include/vupropertybag.h"

#include <QByteArray>
#include <QMap>

namespace vulbl {

// The library's property bag: values in memory under lower-case keys, and
// their text form (JSON) for the host to store. Fonts are kept as their
// fields, pictures as PNG.
class MemoryPropertyBag : public PropertyBag
{
public:
    using PropertyBag::ReadProperty;
    using PropertyBag::WriteProperty;

    QVariant ReadProperty(const QString& name) const override;
    void WriteProperty(const QString& name, const QVariant& value) override;
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue) override;

    QStringList keys() const { return mValues.keys(); }
    bool isEmpty() const { return mValues.isEmpty(); }

    // The bag as JSON text, and a bag read back from it. Text that is not a
    // JSON object gives an empty bag (every key then reads its default).
    QByteArray toJson() const;
    static MemoryPropertyBag fromJson(const QByteArray& json);

private:
    QMap<QString, QVariant> mValues;
};

} // namespace vulbl
