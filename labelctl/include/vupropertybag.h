#pragma once

#include "labelctl/include/vuobjects.h"

#include <QString>
#include <QVariant>

namespace vulbl {

// Where a control keeps its settings between sessions: one value per key,
// keys matched without regard to letter case. Values are texts, numbers,
// Booleans, and whole font and picture objects (QVariant holding a FontRef
// or a PictureRef); the bag keeps an object's state as it was when written.
class PropertyBag
{
public:
    virtual ~PropertyBag() = default;

    // The stored value; an invalid QVariant when the key is absent.
    virtual QVariant ReadProperty(const QString& name) const = 0;
    // The stored value, or the default when the key is absent.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const
    {
        const QVariant value = ReadProperty(name);
        return value.isValid() ? value : defaultValue;
    }

    // Stores a value whatever it is.
    virtual void WriteProperty(const QString& name, const QVariant& value) = 0;
    // Stores a value unless it equals the default, which reading supplies.
    virtual void WriteProperty(const QString& name, const QVariant& value,
                               const QVariant& defaultValue) = 0;
};

} // namespace vulbl

Q_DECLARE_METATYPE(vulbl::FontRef)
Q_DECLARE_METATYPE(vulbl::PictureRef)
