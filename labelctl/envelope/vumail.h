#pragma once

#include "labelctl/include/vulabel.h"
#include "labelctl/include/vurecords.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace vulbl {

class PropertyBag;

// Where the envelope's bar code goes, relative to the delivery address.
enum vuBarCodePosition : int32_t {
    vuBelowAddress = 0,
    vuAboveAddress = 1,
    vuBottomCenter = 2,
    vuUserDefined = 3
};

using AddressRef = std::shared_ptr<_vuAddressCls>;

// The envelope control: one label control filling it, preset with the stock
// "Size 10 - Envelope", whose seven items take envelope roles (delivery and
// return address, four messages, the stamp). It builds each envelope's
// substitution list from an address record and keeps the bar code by the
// delivery address. Every property write tells the host by PropertyChanged.
class vuMail : public QWidget
{
    Q_OBJECT

public:
    explicit vuMail(QWidget* parent = nullptr);
    ~vuMail() override;

    // The label control inside.
    vuLabelControl* vuLabel1() const { return mChild; }

    vuAppearance Appearance() const;
    void setAppearance(vuAppearance value);
    bool labelEnabled() const;
    void setLabelEnabled(bool value);
    bool FreezeDisplay() const;
    void setFreezeDisplay(bool value);
    // Writing it loads that stock, then places the bar code.
    QString PieceName() const;
    void setPieceName(const QString& name);
    float PrinterLeft() const;
    void setPrinterLeft(float inches);
    float PrinterTop() const;
    void setPrinterTop(float inches);
    QString ShowCenter() const;
    void setShowCenter(const QString& value);
    QString ShowLeftBtns() const;
    void setShowLeftBtns(const QString& value);
    QString ShowRightBtns() const;
    void setShowRightBtns(const QString& value);

    // The label control's dialogs; changed tells whether the user accepted.
    void PieceLayoutDialogShow(bool& changed);
    void PieceSelectDialogShow(bool& changed);
    // Do nothing.
    void PrintAll() {}
    void PrintTest() {}
    // Prints the sheet of the current envelope and sends the job.
    void PrintSheet();

    // The items by role: the label control's own records, not copies.
    ItemRef DeliveryAddress() const { return role(1); }
    void setDeliveryAddress(ItemRef item) { setRole(1, std::move(item), u"DeliveryAddress"); }
    ItemRef ReturnAddress() const { return role(2); }
    void setReturnAddress(ItemRef item) { setRole(2, std::move(item), u"ReturnAddress"); }
    ItemRef Message1() const { return role(3); }
    void setMessage1(ItemRef item) { setRole(3, std::move(item), u"Message1"); }
    ItemRef Message2() const { return role(4); }
    void setMessage2(ItemRef item) { setRole(4, std::move(item), u"Message2"); }
    ItemRef Stamp() const { return role(5); }
    void setStamp(ItemRef item) { setRole(5, std::move(item), u"Stamp"); }
    ItemRef Message3() const { return role(6); }
    void setMessage3(ItemRef item) { setRole(6, std::move(item), u"Message3"); }
    ItemRef Message4() const { return role(7); }
    void setMessage4(ItemRef item) { setRole(7, std::move(item), u"Message4"); }
    // Items 1 to 7 in the role order above.
    ItemRef envelopeItem(int n) const { return role(n); }
    void setEnvelopeItem(int n, ItemRef item);

    BarCodeRef BarCodeProperties() const;
    void setBarCodeProperties(BarCodeRef barCode);
    SheetRef SheetProperties() const;
    void setSheetProperties(SheetRef sheet);
    bool Refresh() const;
    void setRefresh(bool value);
    // Writing it places the bar code.
    int16_t BarCode_Position() const { return mBarCodePosition; }
    void setBarCode_Position(int32_t position);
    void ShowAboutBox();

    // The address the next envelope is made for (created on first read).
    AddressRef DeliveryAddress_Text();
    void setDeliveryAddress_Text(AddressRef address);
    QString SubstituteText() const;
    void setSubstituteText(const QString& list);
    // Adds one envelope for the delivery address: its fields are appended
    // to the substitution list and its ZIP becomes the bar code's value.
    void AddPiece();

    // Puts the bar code by the delivery address as BarCode_Position says,
    // kept on the piece.
    void PlaceBarCode();

    // The host's saved state: a new control, a stored one read and saved.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag);

signals:
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ItemRef role(int n) const;
    void setRole(int n, ItemRef item, QStringView name);
    void applyPreset();

    vuLabelControl* mChild;
    AddressRef mDeliveryAddress;
    AddressRef mDefaultAddress;
    int16_t mBarCodePosition = vuBelowAddress;
};

} // namespace vulbl
