/*
 * Presents an envelope as a QWidget by wrapping one vuLabel child that fills it. The constructor
 * gives the child a fixed envelope layout, and most properties are then read from and written to
 * the child, the setters here adding a PropertyChanged signal. Kept on this side are the delivery
 * address, a default address and the bar code position. AddPiece turns the current address into
 * substitution entries and a bar code value before the child adds the piece, so the address must
 * be filled in first; PrintSheet then prints. PlaceBarCode works out the bar code's place again
 * whenever the piece name or the position is set.
 */
#include "labelctl/envelope/vumail.h"

#include "labelctl/control/vulabel.h"
#include "labelctl/include/vupropertybag.h"
#include "labelctl/records/vuaddresscls.h"
#include "labelctl/support/directprint.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/runtime/twips.h"

#include <QResizeEvent>

#include <limits>

namespace vulbl {

namespace {

// Gap in inches that PlaceBarCode leaves between the bar code and the address or the edge of the
// piece.
constexpr float kMargin = 0.025f;
// Given to both the child and its sheet record in applyPreset, so the two agree on the stock.
const QString kEnvelopeStock = QStringLiteral("Size 10 - Envelope");

// The preset places of the seven items: left, top, width, height (inches).
constexpr float kItemPlaces[7][4] = {
    {3.85f, 1.7f, 4.25f, 1.269f}, {0.25f, 0.25f, 5.4f, 1.16f},  {0.25f, 1.482f, 3.6f, 0.58f},
    {0.25f, 2.135f, 3.6f, 0.58f}, {8.15f, 0.25f, 0.75f, 0.75f}, {4.5f, 1.519f, 4.0f, 0.435f},
    {0.25f, 2.751f, 3.6f, 0.58f},
};

// A value as it may enter the substitution list and the piece data: a double
// quote would end the stored field and a bar the entry.
QString safeValue(QString value)
{
    // Both characters are swapped for look-alikes instead of being dropped, so the text keeps its
    // length: 6" A|B becomes 6' A¦B.
    value.replace(u'"', u'\'');
    value.replace(u'|', QChar(0x00A6));
    return value;
}

} // namespace

vuMail::vuMail(QWidget* parent) : QWidget(parent)
{
    auto* child = new vuLabel(this);
    mChild = child;
    pendrel::setGeometryTwips(this, 0, 0, 8070, 4950);
    // Sized here as well as in resizeEvent, because Qt holds back the resize event of a hidden
    // widget until it is shown.
    mChild->setGeometry(0, 0, width(), height());
    applyPreset();
    // Initialize: empty addresses and the delivery address's placeholder.
    for (AddressRef* address : {&mDeliveryAddress, &mDefaultAddress}) {
        *address = std::make_shared<vuAddressCls>();
        (*address)->setFirst(QString());
        (*address)->setMiddle(QString());
        (*address)->setLast(QString());
        (*address)->setAddress(QString());
        (*address)->setAddressLine2(QString());
        (*address)->setCity(QString());
        (*address)->setState(QString());
        (*address)->setZip(QString());
    }
    // Has to follow applyPreset, whose loop gives item 1 the text <<Item1>>. The name in the
    // brackets is the one AddPiece writes as DeliveryAddress^.
    mChild->ItemProperties(1)->setTextControl(QStringLiteral("<<DeliveryAddress>>"));
}

// Nothing is released by hand: Qt deletes the child label with its parent, and the addresses go
// with their last shared pointer.
vuMail::~vuMail() = default;

// Writes the starting layout straight into the child's records, without PropertyChanged signals
// and without PlaceBarCode. The records are changed in place through their references and are not
// set back afterwards.
void vuMail::applyPreset()
{
    // The name is set before the explicit values, so the values below are the ones that stand
    // whatever layout the name brings with it.
    mChild->setPieceName(kEnvelopeStock);
    const SheetRef sheet = mChild->SheetProperties();
    sheet->setPieceName(kEnvelopeStock);
    sheet->setWidth(9.5f);
    sheet->setHeight(4.125f);
    sheet->setPieceWidth(9.5f);
    sheet->setPieceHeight(4.125f);
    // One piece across and one down, with the piece as large as the sheet (9.5 by 4.125), so
    // margins and pitches can all be 0.
    sheet->setNumAcross(1);
    sheet->setNumDown(1);
    sheet->setOrientation(2);
    sheet->setMarginleft(0);
    sheet->setMarginTop(0);
    sheet->setPiecePitchAcross(0);
    sheet->setPiecePitchDown(0);
    sheet->setPaperBinNum(1);
    sheet->setPaperSizeNum(1);
    sheet->setPrinterLeft(0);
    sheet->setPrinterTop(0);
    sheet->setPrintFrom(0);
    sheet->setPrintTo(0);
    sheet->setStartingPiece(1);
    for (int n = 1; n <= 7; ++n) {
        const ItemRef item = mChild->ItemProperties(n);
        item->setAlignHorizontal(vbCenter);
        item->setAlignVertical(vbBottom);
        item->setBackColor(12632256);
        item->setBorderStyle(None);
        item->setEnabled(true);
        item->setVisible(true);
        item->setWrap(true);
        item->setLineSpacing(1);
        // An item without a font keeps its other settings and just skips this block.
        if (const FontRef font = item->Font()) {
            font->setName(QStringLiteral("Arial"));
            font->setWeight(400);
            font->setCharset(0);
            font->setSize(n == 7 ? 15 : 14.25);
        }
        item->setTextControl(QStringLiteral("<<Item%1>>").arg(n));
        item->setFontColor(n == 1 ? 255 : 0);
        item->setLine1FontColor(n == 1 ? 255 : 0);
        // Items count from 1 and the table from 0: item 5 takes row 4, a 0.75 inch square whose
        // right edge is at 8.15 + 0.75 = 8.9 of 9.5 inches.
        const float* place = kItemPlaces[n - 1];
        item->setLeft1(place[0]);
        item->setTop(place[1]);
        item->setWidth(place[2]);
        item->setHeight(place[3]);
    }
    const BarCodeRef bar = mChild->BarCodeProperties();
    bar->setAlignHorizontal(vbLeftJustify);
    bar->setAlignVertical(vbTop);
    bar->setAutoSize(true);
    bar->setBackColor(12632256);
    bar->setBorderStyle(0);
    bar->setEnabled(true);
    bar->setVisible(true);
    // Empty until AddPiece puts in the ZIP code of the address.
    bar->setValue(QString());
    // In line with the left edge of item 1 and below its end at 1.7 + 1.269 = 2.969. This place
    // holds until PlaceBarCode first runs.
    bar->setLeft1(3.85f);
    bar->setTop(3.368f);
    bar->setWidth(1.438f);
    bar->setHeight(0.125f);
}

vuAppearance vuMail::Appearance() const
{
    return mChild->appearance();
}

// Like the other forwarding setters, it signals only after the child has been given the value, so
// a listener that reads the property back asks a child already updated. The signal is also sent
// when the value is the same as before.
void vuMail::setAppearance(vuAppearance value)
{
    mChild->setAppearance(value);
    emit PropertyChanged(QStringLiteral("Appearance"));
}

bool vuMail::labelEnabled() const
{
    return mChild->labelEnabled();
}

// Switches the child's own setting, not QWidget's enabled state. The signal and the property bag
// both call it Enabled.
void vuMail::setLabelEnabled(bool value)
{
    mChild->setLabelEnabled(value);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

bool vuMail::FreezeDisplay() const
{
    return mChild->FreezeDisplay();
}

void vuMail::setFreezeDisplay(bool value)
{
    mChild->setFreezeDisplay(value);
    emit PropertyChanged(QStringLiteral("FreezeDisplay"));
}

QString vuMail::PieceName() const
{
    return mChild->PieceName();
}

void vuMail::setPieceName(const QString& name)
{
    mChild->setPieceName(name);
    // The piece size and the place of item 1 may differ under the new name, and the bar code's
    // place is derived from both. It is moved before the signal, so listeners find it in its final
    // place.
    PlaceBarCode();
    emit PropertyChanged(QStringLiteral("PieceName"));
}

float vuMail::PrinterLeft() const
{
    return mChild->PrinterLeft();
}

void vuMail::setPrinterLeft(float inches)
{
    mChild->setPrinterLeft(inches);
    emit PropertyChanged(QStringLiteral("PrinterLeft"));
}

float vuMail::PrinterTop() const
{
    return mChild->PrinterTop();
}

void vuMail::setPrinterTop(float inches)
{
    mChild->setPrinterTop(inches);
    emit PropertyChanged(QStringLiteral("PrinterTop"));
}

QString vuMail::ShowCenter() const
{
    return mChild->ShowCenter();
}

void vuMail::setShowCenter(const QString& value)
{
    mChild->setShowCenter(value);
    emit PropertyChanged(QStringLiteral("ShowCenter"));
}

QString vuMail::ShowLeftBtns() const
{
    return mChild->ShowLeftBtns();
}

void vuMail::setShowLeftBtns(const QString& value)
{
    mChild->setShowLeftBtns(value);
    emit PropertyChanged(QStringLiteral("ShowLeftBtns"));
}

QString vuMail::ShowRightBtns() const
{
    return mChild->ShowRightBtns();
}

void vuMail::setShowRightBtns(const QString& value)
{
    mChild->setShowRightBtns(value);
    emit PropertyChanged(QStringLiteral("ShowRightBtns"));
}

void vuMail::PieceLayoutDialogShow(bool& changed)
{
    mChild->PieceLayoutDialogShow(changed);
}

void vuMail::PieceSelectDialogShow(bool& changed)
{
    // The chooser's own answer is handed back.
    mChild->PieceSelectDialogShow(changed);
}

void vuMail::PrintSheet()
{
    // Three separate steps whose order matters: the printer is prepared before the sheet is drawn,
    // and the document is ended last, once the sheet is in it.
    runTrapped(TrappedSteps(u"PrintSheet"), [this](TrappedSteps& step) {
        step([this] { mChild->PreparePrinter(); });
        step([this] { mChild->PrintSheet(); });
        step([] { EndDocument(); });
    });
}

ItemRef vuMail::role(int n) const
{
    return mChild->ItemProperties(n);
}

// Passes n on unchecked; setEnvelopeItem does its own range check before coming here. The name
// serves only for the signal.
void vuMail::setRole(int n, ItemRef item, QStringView name)
{
    mChild->setItemProperties(n, std::move(item));
    emit PropertyChanged(name.toString());
}

// Sets an item by number and signals under the name of its role: 5 signals Stamp. A number outside
// 1 to 7 is ignored, with no change and no signal.
void vuMail::setEnvelopeItem(int n, ItemRef item)
{
    // The order must follow the item numbers of the child. The stamp is item 5, so Message3 is
    // item 6 and Message4 item 7.
    static const QStringView names[7] = {u"DeliveryAddress", u"ReturnAddress", u"Message1",
                                         u"Message2",        u"Stamp",         u"Message3",
                                         u"Message4"};
    if (n >= 1 && n <= 7)
        setRole(n, std::move(item), names[n - 1]);
}

BarCodeRef vuMail::BarCodeProperties() const
{
    return mChild->BarCodeProperties();
}

void vuMail::setBarCodeProperties(BarCodeRef barCode)
{
    mChild->setBarCodeProperties(std::move(barCode));
    emit PropertyChanged(QStringLiteral("BarCodeProperties"));
}

SheetRef vuMail::SheetProperties() const
{
    return mChild->SheetProperties();
}

void vuMail::setSheetProperties(SheetRef sheet)
{
    mChild->setSheetProperties(std::move(sheet));
    emit PropertyChanged(QStringLiteral("SheetProperties"));
}

bool vuMail::Refresh() const
{
    return mChild->refreshOn();
}

// An on/off setting held by the child; setting it does not itself ask for a repaint here.
void vuMail::setRefresh(bool value)
{
    mChild->setRefreshOn(value);
    emit PropertyChanged(QStringLiteral("Refresh"));
}

void vuMail::setBarCode_Position(int32_t position)
{
    // Checked before the cast, since the position is kept in 16 bits: 40000 would otherwise turn
    // into -25536. A number in range that matches no named position is accepted, and PlaceBarCode
    // treats it as below the address.
    if (position < std::numeric_limits<int16_t>::min()
        || position > std::numeric_limits<int16_t>::max())
        pendrel::raiseError(6);
    mBarCodePosition = static_cast<int16_t>(position);
    PlaceBarCode();
    emit PropertyChanged(QStringLiteral("BarCode_Position"));
}

void vuMail::ShowAboutBox()
{
    mChild->ShowAboutBox();
}

// Never returns null: the setter accepts a null address, and a blank one is then made here on
// demand. Callers share the returned object, so editing it changes what AddPiece uses next,
// without a PropertyChanged signal.
AddressRef vuMail::DeliveryAddress_Text()
{
    if (!mDeliveryAddress)
        mDeliveryAddress = std::make_shared<vuAddressCls>();
    return mDeliveryAddress;
}

void vuMail::setDeliveryAddress_Text(AddressRef address)
{
    mDeliveryAddress = std::move(address);
    emit PropertyChanged(QStringLiteral("DeliveryAddress_Text"));
}

QString vuMail::SubstituteText() const
{
    return mChild->SubstituteText();
}

// Replaces the whole list, whereas AddPiece keeps what is there and appends to it.
void vuMail::setSubstituteText(const QString& list)
{
    mChild->setSubstituteText(list);
    emit PropertyChanged(QStringLiteral("SubstituteText"));
}

// Appends the address as name^value entries parted by bars, then has the child add the piece. With
// X^1 already in the list, the result starts X^1|Header1^ and goes on to DeliveryAddress^.
void vuMail::AddPiece()
{
    const AddressRef a = DeliveryAddress_Text();
    QString text = mChild->SubstituteText();
    // The first entry below carries no bar of its own, so an empty list does not begin with a
    // stray one.
    if (!text.isEmpty())
        text += u'|';
    const std::pair<const char*, QString> entries[] = {
        {"Header1^", a->Header1()},        {"|Header2^", a->Header2()},
        {"|First^", a->First()},           {"|Middle^", a->Middle()},
        {"|Last^", a->Last()},             {"|Address^", a->Address()},
        {"|AddressLine2^", a->AddressLine2()}, {"|City^", a->City()},
        {"|State^", a->State()},           {"|Zip^", a->Zip()},
        {"|Footer1^", a->Footer1()},       {"|Footer2^", a->Footer2()},
        {"|DeliveryAddress^", a->CurrentText()},
    };
    // Only the values are cleaned; the names hold the bars and carets that give the list its
    // structure.
    for (const auto& [name, value] : entries)
        text += QLatin1String(name) + safeValue(value);
    mChild->setSubstituteText(text);
    // Set before the child's AddPiece, so that the piece is added with its own ZIP code in the bar
    // code and not that of the previous address.
    mChild->BarCodeProperties()->setValue(safeValue(a->Zip()));
    mChild->AddPiece();
}

// Derives the bar code's place from mBarCodePosition, pulls it back onto the piece and stores it
// in the record. All sizes are inches, and the local width and height are the bar code's, hiding
// the widget's pixel sizes. With the preset layout, above gives a top of 1.7 - 0.15 = 1.55, below
// 1.269 + 1.7 + 0.025 = 2.994, and bottom centre a left of 4.031 and a top of 3.975.
void vuMail::PlaceBarCode()
{
    const BarCodeRef bar = mChild->BarCodeProperties();
    const ItemRef address = mChild->ItemProperties(1);
    const SheetRef sheet = mChild->SheetProperties();
    const long double pieceWidth = sheet->PieceWidth();
    const long double pieceHeight = sheet->PieceHeight();
    const long double width = bar->Width();
    const long double height = bar->Height();
    long double left = 0;
    long double top = 0;
    switch (mBarCodePosition) {
    // Starts from the place already in the record, but the limits below still apply and may move
    // it.
    case vuUserDefined:
        left = bar->Left1();
        top = bar->Top();
        break;
    case vuAboveAddress:
        left = address->Left1();
        top = address->Top() - (height + kMargin);
        break;
    case vuBottomCenter:
        left = (pieceWidth - width) * 0.5L;
        top = pieceHeight - (height + kMargin);
        break;
    // Covers below the address and any number without a case of its own.
    default:
        left = address->Left1();
        top = address->Height() + (long double)address->Top() + kMargin;
        break;
    }
    // Compared as floats, so that a surplus too small for the stored precision does not count as
    // overhang. On a 9.5 piece, a bar code 1.438 wide at 8.5 would end at 9.938 and is moved to
    // 8.037.
    if (static_cast<float>(width + left) > static_cast<float>(pieceWidth))
        left = pieceWidth - (width + kMargin);
    // Comes after the right-hand check because that one can go negative: a bar code 10 wide on a
    // 9.5 piece gets -0.525 and ends up at 0.025, running over the right edge instead of the left.
    if (left < 0)
        left = kMargin;
    // The top, not the bottom: a bar code starting on the piece stays.
    if (top > pieceHeight)
        top = pieceHeight - (height + kMargin);
    // Last for the same reason: a bar code taller than the piece could be given a negative top
    // just above.
    if (top < 0)
        top = kMargin;
    bar->setLeft1(static_cast<float>(left));
    bar->setTop(static_cast<float>(top));
}

void vuMail::InitProperties()
{
    // Both pointers now name the same object, so later edits to the delivery address also show in
    // the default one until another address is set.
    mDeliveryAddress = mDefaultAddress;
    mBarCodePosition = vuBelowAddress;
}

// Values go straight to the child, so loading sends no PropertyChanged signals from here. Keys and
// defaults must stay paired with those in WriteProperties, or a value left out as a default would
// come back as a different one.
void vuMail::ReadProperties(const PropertyBag& bag)
{
    mChild->setAppearance(
        vuAppearance(bag.ReadProperty(QStringLiteral("Appearance"), 0).toInt()));
    mChild->setLabelEnabled(bag.ReadProperty(QStringLiteral("Enabled"), false).toBool());
    mChild->setFreezeDisplay(bag.ReadProperty(QStringLiteral("FreezeDisplay"), false).toBool());
    mChild->setPieceName(bag.ReadProperty(QStringLiteral("PieceName"), QString()).toString());
    mChild->setPrinterLeft(bag.ReadProperty(QStringLiteral("PrinterLeft"), 0.0f).toFloat());
    mChild->setPrinterTop(bag.ReadProperty(QStringLiteral("PrinterTop"), 0.0f).toFloat());
    mChild->setShowCenter(bag.ReadProperty(QStringLiteral("ShowCenter"), QString()).toString());
    mChild->setShowLeftBtns(bag.ReadProperty(QStringLiteral("ShowLeftBtns"), QString()).toString());
    mChild->setShowRightBtns(
        bag.ReadProperty(QStringLiteral("ShowRightBtns"), QString()).toString());
    mBarCodePosition =
        static_cast<int16_t>(bag.ReadProperty(QStringLiteral("BarCode_Position"), 0).toInt());
}

void vuMail::WriteProperties(PropertyBag& bag)
{
    // The enumeration is stored as a plain integer, matching the toInt in ReadProperties.
    bag.WriteProperty(QStringLiteral("Appearance"), int32_t(mChild->appearance()), 0);
    bag.WriteProperty(QStringLiteral("Enabled"), mChild->labelEnabled(), false);
    bag.WriteProperty(QStringLiteral("FreezeDisplay"), mChild->FreezeDisplay(), false);
    bag.WriteProperty(QStringLiteral("PieceName"), mChild->PieceName(), QString());
    bag.WriteProperty(QStringLiteral("PrinterLeft"), mChild->PrinterLeft(), 0.0f);
    bag.WriteProperty(QStringLiteral("PrinterTop"), mChild->PrinterTop(), 0.0f);
    bag.WriteProperty(QStringLiteral("ShowCenter"), mChild->ShowCenter(), QString());
    bag.WriteProperty(QStringLiteral("ShowLeftBtns"), mChild->ShowLeftBtns(), QString());
    bag.WriteProperty(QStringLiteral("ShowRightBtns"), mChild->ShowRightBtns(), QString());
    // The item records are not stored: nothing reads them back, and the
    // stock's layout is laid out anew from PieceName.
    bag.WriteProperty(QStringLiteral("BarCode_Position"), int32_t(mBarCodePosition), 0);
}

void vuMail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the child, so without this it would keep its old size when the control is
    // resized.
    mChild->setGeometry(0, 0, width(), height());
}

} // namespace vulbl
