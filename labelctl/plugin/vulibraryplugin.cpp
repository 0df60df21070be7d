/*
 * Makes the library's concrete objects and hands them out as interface types, so callers needn't
 * know the implementing classes. Property bags go both ways, from stored text to object and back.
 */
#include "labelctl/plugin/vulibraryplugin.h"

#include "labelctl/control/memorypropertybag.h"
#include "labelctl/control/vulabel.h"
#include "labelctl/records/stdobjects.h"
#include "labelctl/records/vuaddresscls.h"
#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/records/vusheetcls.h"

namespace vulbl {

// The result is a raw pointer: a parent widget deletes it as its child, and without a parent the
// caller must.
vuLabelControl* vuLibraryPlugin::createControl(const QString& identifier, QWidget* parent)
{
    // The match is exact, including letter case.
    if (identifier != u"vuLbl_20.vuLabel")
        return nullptr;
    return new vuLabel(parent);
}

SheetRef vuLibraryPlugin::newSheet()
{
    return std::make_shared<vuSheetCls>();
}

ItemRef vuLibraryPlugin::newItem()
{
    return std::make_shared<vuItemCls>();
}

BarCodeRef vuLibraryPlugin::newBarCode()
{
    return std::make_shared<vuBarCodeCls>();
}

std::shared_ptr<_vuAddressCls> vuLibraryPlugin::newAddress()
{
    return std::make_shared<vuAddressCls>();
}

FontRef vuLibraryPlugin::newFont()
{
    return newStdFont();
}

PictureRef vuLibraryPlugin::newPicture()
{
    return newStdPicture();
}

std::unique_ptr<PropertyBag> vuLibraryPlugin::newPropertyBag(const QByteArray& stored)
{
    return std::make_unique<MemoryPropertyBag>(MemoryPropertyBag::fromJson(stored));
}

QByteArray vuLibraryPlugin::storedText(const PropertyBag& bag)
{
    // Only a MemoryPropertyBag can be turned into text; another implementation yields an empty
    // array, the same input that newPropertyBag takes for a new bag.
    const auto* memory = dynamic_cast<const MemoryPropertyBag*>(&bag);
    return memory ? memory->toJson() : QByteArray();
}

} // namespace vulbl
