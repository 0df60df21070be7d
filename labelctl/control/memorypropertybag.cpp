/*
 * Keeps property values in a map under lower-cased names and converts that map to and from compact
 * JSON. Fonts and pictures are copied both when written and when read, while other values pass
 * through as they are. In JSON a font becomes an object under "font" and a picture becomes base64
 * PNG under "picture", and those two keys tell the reader what to rebuild. Both directions rely on
 * the map holding no null font or picture, which WriteProperty sees to by removing such entries.
 */
#include "labelctl/control/memorypropertybag.h"

#include "labelctl/records/stdobjects.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

namespace vulbl {

namespace {

// A font or picture is kept as a snapshot, so later changes to the live
// object do not reach what was saved; reading hands out a new object.
FontRef cloneFont(const FontRef& from)
{
    if (!from)
        return nullptr;
    FontRef to = newStdFont();
    to->setName(from->Name());
    to->setSize(from->Size());
    to->setItalic(from->Italic());
    to->setUnderline(from->Underline());
    to->setStrikethrough(from->Strikethrough());
    to->setWeight(from->Weight());
    to->setCharset(from->Charset());
    return to;
}

PictureRef clonePicture(const PictureRef& from)
{
    if (!from)
        return nullptr;
    PictureRef to = newStdPicture();
    to->setImage(from->image());
    return to;
}

QVariant snapshot(const QVariant& value)
{
    // A null reference comes out as a null of the same type, and that is how WriteProperty
    // recognises an absent object.
    if (value.metaType() == QMetaType::fromType<FontRef>())
        return QVariant::fromValue(cloneFont(value.value<FontRef>()));
    if (value.metaType() == QMetaType::fromType<PictureRef>())
        return QVariant::fromValue(clonePicture(value.value<PictureRef>()));
    return value;
}

QJsonValue toJsonValue(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<FontRef>()) {
        // Used without a null test, because WriteProperty drops null fonts and fromJsonValue
        // stores a newly made one.
        const FontRef font = value.value<FontRef>();
        return QJsonObject{{QStringLiteral("font"),
                            QJsonObject{{QStringLiteral("name"), font->Name()},
                                        {QStringLiteral("size"), font->Size()},
                                        {QStringLiteral("weight"), font->Weight()},
                                        {QStringLiteral("bold"), font->Bold()},
                                        {QStringLiteral("italic"), font->Italic()},
                                        {QStringLiteral("underline"), font->Underline()},
                                        {QStringLiteral("strikethrough"), font->Strikethrough()},
                                        {QStringLiteral("charset"), font->Charset()}}}};
    }
    if (value.metaType() == QMetaType::fromType<PictureRef>()) {
        const QImage image = value.value<PictureRef>()->image();
        QByteArray png;
        // A picture without an image is stored as an empty string, which fromJsonValue turns back
        // into a picture object with no image set.
        if (!image.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        return QJsonObject{{QStringLiteral("picture"), QString::fromLatin1(png.toBase64())}};
    }
    return QJsonValue::fromVariant(value);
}

QVariant fromJsonValue(const QJsonValue& value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.contains(u"font")) {
            const QJsonObject f = object.value(u"font").toObject();
            FontRef font = newStdFont();
            font->setName(f.value(u"name").toString());
            font->setSize(f.value(u"size").toDouble());
            font->setItalic(f.value(u"italic").toBool());
            font->setUnderline(f.value(u"underline").toBool());
            font->setStrikethrough(f.value(u"strikethrough").toBool());
            // The stored "bold" is not read back; the weight alone is restored, with 400 when it
            // is missing or not a number.
            font->setWeight(int16_t(f.value(u"weight").toInt(400)));
            font->setCharset(int16_t(f.value(u"charset").toInt()));
            return QVariant::fromValue(font);
        }
        if (object.contains(u"picture")) {
            PictureRef picture = newStdPicture();
            const QByteArray png =
                QByteArray::fromBase64(object.value(u"picture").toString().toLatin1());
            if (!png.isEmpty())
                picture->setImage(QImage::fromData(png, "PNG"));
            return QVariant::fromValue(picture);
        }
        // An object with neither key gives an invalid value, which fromJson skips.
        return {};
    }
    // JSON does not keep the exact numeric type, so a value written as a float may come back as
    // another number type and the reader has to convert it.
    return value.toVariant();
}

} // namespace

QVariant MemoryPropertyBag::ReadProperty(const QString& name) const
{
    // A name that is not in the map gives an invalid QVariant, so callers can tell "not stored"
    // from a stored value.
    return snapshot(mValues.value(name.toLower()));
}

void MemoryPropertyBag::WriteProperty(const QString& name, const QVariant& value)
{
    const QVariant kept = snapshot(value);
    // No font or picture object at all leaves no entry.
    const bool absentObject =
        (kept.metaType() == QMetaType::fromType<FontRef>() && !kept.value<FontRef>())
        || (kept.metaType() == QMetaType::fromType<PictureRef>() && !kept.value<PictureRef>());
    if (absentObject)
        mValues.remove(name.toLower());
    else
        mValues.insert(name.toLower(), kept);
}

void MemoryPropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                      const QVariant& defaultValue)
{
    // The entry is removed rather than left alone, since an earlier, different value under this
    // name would otherwise still be read.
    if (value == defaultValue)
        mValues.remove(name.toLower());
    else
        WriteProperty(name, value);
}

QByteArray MemoryPropertyBag::toJson() const
{
    QJsonObject object;
    for (auto it = mValues.cbegin(); it != mValues.cend(); ++it)
        object.insert(it.key(), toJsonValue(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

MemoryPropertyBag MemoryPropertyBag::fromJson(const QByteArray& json)
{
    MemoryPropertyBag bag;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return bag;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QVariant value = fromJsonValue(it.value());
        // Names are lower-cased again because ReadProperty looks up only that form; of two names
        // differing only in case, the one visited later wins.
        if (value.isValid())
            bag.mValues.insert(it.key().toLower(), value);
    }
    return bag;
}

} // namespace vulbl
