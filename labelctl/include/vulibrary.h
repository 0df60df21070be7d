#pragma once

#include "labelctl/include/vulabel.h"
#include "labelctl/include/vupropertybag.h"
#include "labelctl/include/vurecords.h"

#include <QtPlugin>

#include <memory>

namespace vulbl {

// The label library as the program loads it: it makes the control and the
// public records by their identifiers.
class vuLibrary
{
public:
    virtual ~vuLibrary() = default;

    // The label control, by its identifier "vuLbl_20.vuLabel"; nullptr for
    // any other identifier.
    virtual vuLabelControl* createControl(const QString& identifier, QWidget* parent) = 0;

    virtual SheetRef newSheet() = 0;
    virtual ItemRef newItem() = 0;
    virtual BarCodeRef newBarCode() = 0;
    virtual std::shared_ptr<_vuAddressCls> newAddress() = 0;
    virtual FontRef newFont() = 0;
    virtual PictureRef newPicture() = 0;

    // A property bag for the control's saved state, read from its stored
    // text (empty for a new one), and that text.
    virtual std::unique_ptr<PropertyBag> newPropertyBag(const QByteArray& stored) = 0;
    virtual QByteArray storedText(const PropertyBag& bag) = 0;
};

} // namespace vulbl

#define vuLibrary_iid "org.pendrel.vuLbl_20.vuLibrary/2.0"
Q_DECLARE_INTERFACE(vulbl::vuLibrary, vuLibrary_iid)
