#pragma once

#include "labelctl/include/vulibrary.h"

#include <QObject>

namespace vulbl {

// The entry of the loadable library vuLbl_20: makes the control and the
// records for the program.
class vuLibraryPlugin : public QObject, public vuLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID vuLibrary_iid)
    Q_INTERFACES(vulbl::vuLibrary)

public:
    vuLabelControl* createControl(const QString& identifier, QWidget* parent) override;
    SheetRef newSheet() override;
    ItemRef newItem() override;
    BarCodeRef newBarCode() override;
    std::shared_ptr<_vuAddressCls> newAddress() override;
    FontRef newFont() override;
    PictureRef newPicture() override;
    std::unique_ptr<PropertyBag> newPropertyBag(const QByteArray& stored) override;
    QByteArray storedText(const PropertyBag& bag) override;
};

} // namespace vulbl
