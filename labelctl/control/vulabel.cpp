/*
 * Builds the label control's widgets and keeps its two viewports in step with the live records. A
 * new stock name goes through ReloadStock, which lays the stock out on those records and then
 * calls RedrawViews; that method arranges, draws and fits the viewports the mode box asks for.
 * Nothing is redrawn until the first showEvent has set mShown. Settings travel through
 * ReadProperties and WriteProperties, and the dialogs work on copies or a name that replace the
 * live ones only when accepted. Typed zoom waits for ZoomValueTimer, while F1 uses Timer1 to bring
 * the focus back to a view.
 */
#include "labelctl/control/vulabel.h"

#include "labelctl/control/buttonmasks.h"
#include "labelctl/control/stockservices.h"
#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/engine/labeltemplate.h"
#include "labelctl/engine/vuport.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pendrel::pixelsToTwips;
using pendrel::setGeometryTwips;
using pendrel::twipsToPixels;

namespace vulbl {

namespace {

QPushButton* barButton(QWidget* parent, const char* name, const QString& caption, int widthTwips)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    QFont font(QStringLiteral("Small Fonts"));
    font.setPointSizeF(6.75);
    button->setFont(font);
    button->resize(twipsToPixels(widthTwips), twipsToPixels(270));
    // A click on a bar button leaves the keyboard focus where it was, so a view that has it keeps
    // it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Twips of a widget's geometry, as the container sees them.
int leftOf(const QWidget* w) { return pixelsToTwips(w->x()); }
int topOf(const QWidget* w) { return pixelsToTwips(w->y()); }
int widthOf(const QWidget* w) { return pixelsToTwips(w->width()); }
int heightOf(const QWidget* w) { return pixelsToTwips(w->height()); }

// The faces the bar was laid out in are not on this system: a small sans
// face stands in at their sizes.
void substituteBarFonts()
{
    // The static's initialiser runs once, for the first control; the substitution table belongs to
    // the whole application, so later controls find it filled.
    static const bool done = [] {
        for (const char* face : {"Small Fonts", "Lucida Sans Unicode"})
            QFont::insertSubstitutions(QString::fromLatin1(face),
                                       {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    (void)done;
}

} // namespace

vuLabel::vuLabel(QWidget* parent) : vuLabelControl(parent)
{
    // Comes before buildChildren, which measures its labels and boxes in these faces through
    // adjustSize and sizeHint.
    substituteBarFonts();
    // A new control: the default records, a named piece file, no pieces.
    mRightCaptions = QStringList{QString()};
    mDefaults = BuildDefaultRecords();
    mPieceListReady = true;
    CopyDefaultRecords();
    mShowLeftBtns = QStringLiteral("1111111");
    mShowCenter = QStringLiteral("11");
    mShowRightBtns = DefaultRightButtons;
    mRightMask = ParseRightButtons(mShowRightBtns, mRightCaptions);
    buildChildren();
    mTemplate = std::make_unique<LabelTemplate>();
    setMinimumSize(twipsToPixels(3000), twipsToPixels(1000));
}

vuLabel::~vuLabel()
{
    // The control's end: its piece file goes with the PieceDataFile.
    Timer1.stop();
    ZoomValueTimer.stop();
    // The viewports are child widgets, deleted by the QWidget base after this body, so both
    // pointers are still valid here.
    McPieceWin->MetaKill();
    McSheetWin->MetaKill();
}

void vuLabel::buildChildren()
{
    // The children get their starting state before the signals are connected, so setting it up
    // runs no handler. The event filter goes on last, over the children found at that moment; a
    // child created after that loop would need its own installEventFilter call to have its keys
    // seen.
    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    Shape1->setBackgroundRole(QPalette::Button);

    McSheetWin = new vuPort(this);
    McSheetWin->setObjectName(QStringLiteral("McSheetWin"));
    // On a low control the Both view's thumbnail is a square smaller than a
    // viewport's own 500 twips; held at 500 it would lie over the button row
    // and past the control's right edge.
    McSheetWin->setLeastSide(0);
    McPieceWin = new vuPort(this);
    McPieceWin->setObjectName(QStringLiteral("McPieceWin"));

    McFirst = barButton(this, "McFirst", QStringLiteral("|<"), 285);
    McPrevS = barButton(this, "McPrevS", QStringLiteral("<<"), 285);
    McPrevP = barButton(this, "McPrevP", QStringLiteral("<"), 285);
    McListP = barButton(this, "McListP", QStringLiteral("."), 285);
    McNextP = barButton(this, "McNextP", QStringLiteral(">"), 285);
    McNextS = barButton(this, "McNextS", QStringLiteral(">>"), 285);
    McLast = barButton(this, "McLast", QStringLiteral(">|"), 285);
    McLayout = barButton(this, "McLayout", QStringLiteral("Layout"), 855);
    McSelect = barButton(this, "McSelect", QStringLiteral("Select"), 855);
    McPrSht = barButton(this, "McPrSht", QStringLiteral("Pr Sheet"), 855);
    McPrAll = barButton(this, "McPrAll", QStringLiteral("Pr All"), 855);

    // The counters take the buttons' small font, so that both lines fit
    // under the views at any font the desktop gives.
    QFont small(QStringLiteral("Small Fonts"));
    small.setPointSizeF(6.75);
    McPLbl = new QLabel(QStringLiteral("Piece 0 of 0"), this);
    McPLbl->setObjectName(QStringLiteral("McPLbl"));
    McPLbl->setFont(small);
    McPLbl->adjustSize();
    McSLbl = new QLabel(QStringLiteral("Sheet 0 of 0"), this);
    McSLbl->setObjectName(QStringLiteral("McSLbl"));
    McSLbl->setFont(small);
    McSLbl->adjustSize();

    McZoom = new QComboBox(this);
    McZoom->setObjectName(QStringLiteral("McZoom"));
    McZoom->setEditable(true);
    // Typed percentages are not added to the list, so the entries keep their indexes;
    // InitViewBoxes relies on index 1 being "75%".
    McZoom->setInsertPolicy(QComboBox::NoInsert);
    McZoom->addItems({QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("200%"), QStringLiteral("300%"), QStringLiteral("400%")});
    // Filling an empty box selects its first entry; -1 takes that choice back, so that the first
    // InitViewBoxes sees a difference and runs the handler.
    McZoom->setCurrentIndex(-1);
    McZoom->setFont(small);
    McZoom->resize(twipsToPixels(750), McZoom->sizeHint().height());

    McAppearance = new QComboBox(this);
    McAppearance->setObjectName(QStringLiteral("McAppearance"));
    // InitViewBoxes uses the number of a vuAppearance as the index here, so the order must follow
    // it: the default 2 is "Both". The texts matter as well, since modeText is compared with them
    // to choose the view.
    McAppearance->addItems({QStringLiteral("Piece"), QStringLiteral("Sheet"), QStringLiteral("Both")});
    McAppearance->setCurrentIndex(-1);
    QFont modeFont(QStringLiteral("Lucida Sans Unicode"));
    modeFont.setPointSizeF(8.25);
    McAppearance->setFont(modeFont);
    McAppearance->resize(twipsToPixels(750), McAppearance->sizeHint().height());
    // Narrow boxes: a slim arrow leaves their text the room.
    for (QComboBox* box : {McZoom, McAppearance})
        box->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 1px; }"
                                          " QComboBox::drop-down { width: 11px; }"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setStyleSheet(QStringLiteral("background-color: #80FF80;"));
    List1->resize(twipsToPixels(1095), twipsToPixels(300));
    List1->hide();

    // Repeats until stopped; Timer1_Timer stops it on its first tick, so each start leads to one
    // move of the focus.
    Timer1.setInterval(10);
    Timer1.setSingleShot(false);
    ZoomValueTimer.setInterval(1000);

    connect(McFirst, &QPushButton::clicked, this, &vuLabel::McFirst_Click);
    connect(McPrevS, &QPushButton::clicked, this, &vuLabel::McPrevS_Click);
    connect(McPrevP, &QPushButton::clicked, this, &vuLabel::McPrevP_Click);
    connect(McListP, &QPushButton::clicked, this, &vuLabel::McListP_Click);
    connect(McNextP, &QPushButton::clicked, this, &vuLabel::McNextP_Click);
    connect(McNextS, &QPushButton::clicked, this, &vuLabel::McNextS_Click);
    connect(McLast, &QPushButton::clicked, this, &vuLabel::McLast_Click);
    connect(McLayout, &QPushButton::clicked, this, &vuLabel::McLayout_Click);
    connect(McSelect, &QPushButton::clicked, this, &vuLabel::McSelect_Click);
    connect(McPrSht, &QPushButton::clicked, this, &vuLabel::McPrSht_Click);
    connect(McPrAll, &QPushButton::clicked, this, &vuLabel::McPrAll_Click);
    connect(List1, &QListWidget::currentRowChanged, this, &vuLabel::List1_Click);
    // The activated signal comes only from the user's choice and not from setCurrentIndex, which
    // is why InitViewBoxes calls the handlers itself.
    connect(McZoom, &QComboBox::activated, this, &vuLabel::McZoom_Click);
    // Only a choice from the list counts: leaving the box with a text that
    // matches an entry is no choice (the timer applies typed text).
    disconnect(McZoom->lineEdit(), &QLineEdit::editingFinished, McZoom, nullptr);
    // Each change of the text starts the second again, so "150%" is applied once, a second after
    // its last character, and not as 1, 15 and 150. Text set from code comes through here too.
    connect(McZoom, &QComboBox::editTextChanged, this, [this] {
        ZoomValueTimer.stop();
        ZoomValueTimer.start();
    });
    connect(McAppearance, &QComboBox::activated, this, &vuLabel::McAppearance_Click);
    connect(&ZoomValueTimer, &QTimer::timeout, this, &vuLabel::ApplyZoomEntry);
    connect(&Timer1, &QTimer::timeout, this, &vuLabel::Timer1_Timer);
    // The hundreds tell the listener where a click came from: action 3 arrives as 103 from the
    // piece view and as 203 from the sheet view. The control itself sends 0 and the two counters
    // send 8 and 9.
    connect(McPieceWin, &vuPort::Click, this, [this](short action) { emit Click(int16_t(100 + action)); });
    connect(McSheetWin, &vuPort::Click, this, [this](short action) { emit Click(int16_t(200 + action)); });
    // The zoom box follows one viewport at a time. In the Both mode that is the piece view, so the
    // thumbnail's zoom is not shown.
    connect(McSheetWin, &vuPort::ZoomChanged, this, [this](int zoom) {
        if (modeText() == u"Sheet")
            ShowZoomPercent(zoom);
    });
    connect(McPieceWin, &vuPort::ZoomChanged, this, [this](int zoom) {
        if (modeText() == u"Piece" || modeText() == u"Both")
            ShowZoomPercent(zoom);
    });

    // The control sees its children's keys first (F1), and the counters'
    // clicks.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void vuLabel::markChanged(const char* name)
{
    // Only tells the listeners. The setters store the new value before they call this, so a
    // listener that reads the property back gets the new one.
    emit PropertyChanged(QString::fromLatin1(name));
}

QString vuLabel::modeText() const
{
    return McAppearance->currentText();
}

vuPort* vuLabel::activeView() const
{
    // Piece, Both and an empty mode all give the piece view.
    return modeText() == u"Sheet" ? McSheetWin : McPieceWin;
}

// --- lifecycle ---------------------------------------------------------------

void vuLabel::CopyDefaultRecords()
{
    // The records are held by reference, so a plain assignment would let later changes to mLive
    // reach mDefaults as well.
    mLive = mDefaults.copy();
}

void vuLabel::InitProperties()
{
    Timer1.stop();
    QFont face(QStringLiteral("Arial"));
    face.setPointSize(10);
    setFont(face);
    // The live records must be fresh before setPieceName below, because the stock is laid out on
    // them in place and replaces the default geometry.
    CopyDefaultRecords();
    mEnabled = true;
    mRefresh = true;
    mAppearance = vuAppearance(DefaultAppearance);
    InitViewBoxes();
    mPrinterTop = 0;
    mPrinterLeft = 0;
    mCompanyName = QStringLiteral("Your Company Name Here");
    mPrintWhiteBacks = true;
    setPieceName(QStringLiteral("5264 - Shipping"));
    mFreezeDisplay = false;
    mShowLeftBtns = QStringLiteral("1111111");
    mShowCenter = QStringLiteral("11");
    mShowRightBtns = DefaultRightButtons;
    mRightMask = ParseRightButtons(mShowRightBtns, mRightCaptions);
    mZoom = 0;
}

void vuLabel::InitViewBoxes()
{
    mPrinting = false;
    // The handler runs only when the index really changes. On a new control the box stands at -1,
    // so the default 2 selects "Both" and calls McAppearance_Click.
    if (McAppearance->currentIndex() != int(mAppearance)) {
        McAppearance->setCurrentIndex(int(mAppearance));
        McAppearance_Click();
    }
    if (McZoom->currentIndex() != 1) {
        McZoom->setCurrentIndex(1);
        McZoom_Click();
    }
}

void vuLabel::ReadProperties(const PropertyBag& bag)
{
    // Starting from the defaults gives every record key that the bag lacks a known value, and not
    // one left from the control's earlier state.
    CopyDefaultRecords();
    // The callback runs in the middle of the restore, before the saved record values are applied.
    // It sets mPieceName directly, because setPieceName would also report a change of PieceName.
    ReadPropertySets(bag, mLive, [this](const QString& name) {
        mPieceName = name;
        ReloadStock();
    });
    auto read = [&bag](const char* key, const QVariant& defaultValue) {
        return bag.ReadProperty(QString::fromLatin1(key), defaultValue);
    };
    mEnabled = read("Enabled", true).toBool();
    mRefresh = read("Refresh", true).toBool();
    mAppearance = vuAppearance(read("Appearance", DefaultAppearance).toInt());
    mPrinterTop = read("PrinterTop", 0.0f).toFloat();
    mPrinterLeft = read("PrinterLeft", 0.0f).toFloat();
    mCompanyName = read("CompanyName", QStringLiteral("Your Company Name Here")).toString();
    mPrintWhiteBacks = read("PrintWhiteBacks", true).toBool();
    mFreezeDisplay = read("FreezeDisplay", false).toBool();
    // Needs mAppearance from the bag, so it must stay below that read.
    InitViewBoxes();
    mShowLeftBtns = read("ShowLeftBtns", QStringLiteral("1111111")).toString();
    mShowCenter = read("ShowCenter", QStringLiteral("11")).toString();
    mShowRightBtns = read("ShowRightBtns", DefaultRightButtons).toString();
    mRightMask = ParseRightButtons(mShowRightBtns, mRightCaptions);
    // Stored directly and not through setZoom, whose clamp would turn the default 0 into 10 and
    // apply it.
    mZoom = int16_t(read("Zoom", 0).toInt());
}

void vuLabel::WriteProperties(PropertyBag& bag)
{
    // The keys and defaults below pair with those in ReadProperties. Changed in one place only, a
    // saved control could come back with another value.
    WritePropertySets(bag, mLive);
    auto write = [&bag](const char* key, const QVariant& value, const QVariant& defaultValue) {
        bag.WriteProperty(QString::fromLatin1(key), value, defaultValue);
    };
    write("Enabled", mEnabled, true);
    write("Refresh", mRefresh, true);
    write("Appearance", int32_t(mAppearance), DefaultAppearance);
    write("PrinterTop", mPrinterTop, 0.0f);
    write("PrinterLeft", mPrinterLeft, 0.0f);
    write("CompanyName", mCompanyName, QStringLiteral("Your Company Name Here"));
    write("PrintWhiteBacks", mPrintWhiteBacks, true);
    write("FreezeDisplay", mFreezeDisplay, false);
    write("ShowLeftBtns", mShowLeftBtns, QStringLiteral("1111111"));
    write("ShowCenter", mShowCenter, QStringLiteral("11"));
    write("ShowRightBtns", mShowRightBtns, DefaultRightButtons);
    write("Zoom", int(mZoom), 0);
}

void vuLabel::showEvent(QShowEvent* event)
{
    vuLabelControl::showEvent(event);
    Timer1.stop();
    // Must be set before anything that draws, since RedrawViews returns at once while it is false.
    mShown = true;
    LayoutButtonBar();
}

// --- redisplay ----------------------------------------------------------------

void vuLabel::RedrawViews()
{
    // Changes made before the control is first shown end here; they are kept in the records and
    // appear with a later redraw.
    if (!mShown)
        return;
    List1->hide();
    if (!mRefresh)
        return;
    // One redisplay, both views included, is one job.
    const LayoutJob job;
    // While this is set, setZoom changes the box's text but does not apply it, so it cannot
    // disturb the fit being made here.
    mRedrawBusy = true;
    const QString mode = modeText();
    if (mode == u"Piece") {
        ArrangePieceView();
        McPieceWin->ZoomFull();
        // Read after ZoomFull, so it is the zoom at which the whole piece fits. The box shows that
        // fit as "100%", whatever the viewport's own figure is.
        mFitZoom = McPieceWin->Zoom();
    } else if (mode == u"Sheet") {
        ArrangeSheetView();
        McSheetWin->ZoomFull();
        mFitZoom = McSheetWin->Zoom();
    } else if (mode == u"Both") {
        ArrangeBothViews();
        McPieceWin->ZoomFull();
        McSheetWin->ZoomFull();
        mFitZoom = McPieceWin->Zoom();
    }
    // When this changes the text it also restarts ZoomValueTimer, through editTextChanged.
    if (!mode.isEmpty())
        McZoom->setEditText(QStringLiteral("100%"));
    mRedrawBusy = false;
}

void vuLabel::ArrangePieceView()
{
    const int w = widthOf(this);
    // The top of the button row is the lower limit of the views, so the row has to be in place
    // before a view is arranged. The view keeps 60 twips free on each side: a width of 3000 gives
    // a view from 60 to 2940.
    const int b = topOf(McLast);
    McPieceWin->show();
    setGeometryTwips(McPieceWin, 60, 60, w - 120, b - 120);
    // The sheet view is not hidden in this mode, so the piece view has to be lifted above it.
    McPieceWin->raise();
    DrawPieceView();
}

void vuLabel::ArrangeSheetView()
{
    const int w = widthOf(this);
    const int b = topOf(McLast);
    McPieceWin->hide();
    McSheetWin->show();
    setGeometryTwips(McSheetWin, 60, 60, w - 120, b - 120);
    DrawSheetView();
}

void vuLabel::ArrangeBothViews()
{
    const int w = widthOf(this);
    const int h = heightOf(this);
    const int b = topOf(McLast);
    // Both stay hidden while they are moved, so neither is seen at a half-finished place.
    McPieceWin->hide();
    McSheetWin->hide();
    // A height of 1500 gives 600 - 200 = 400, and the minimum height of 1000 gives 200. At 2000
    // the formula reaches 600 too, so the thumbnail does not jump in size there.
    const int side = h >= 2000 ? 600 : int(pendrel::roundHalfEven(0.4 * h - 200));
    // The thumbnail is placed first because the piece view is measured from it. With w 6000, b
    // 3000 and side 600 it sits at 5340, 2340; the piece view is then 5220 wide, ending 60 twips
    // left of it, and 2880 high, so that both end at 2940.
    setGeometryTwips(McSheetWin, w - (side + 60), b - (side + 60), side, side);
    McZoom->resize(twipsToPixels(side + 100), McZoom->height());
    setGeometryTwips(McPieceWin, 60, 60, leftOf(McSheetWin) - 120,
                     topOf(McSheetWin) + heightOf(McSheetWin) - 60);
    McPieceWin->show();
    McSheetWin->show();
    McSheetWin->raise();
    DrawPieceView();
    DrawSheetView();
}

void vuLabel::FocusActiveView()
{
    List1->hide();
    // A view that is not on screen is not given the focus.
    if (activeView()->isVisible())
        activeView()->setFocus();
}

void vuLabel::Timer1_Timer()
{
    // Pending events are handled first, so that the focus is set after whatever they do to it.
    pendrel::DoEvents();
    Timer1.stop();
    FocusActiveView();
}

bool vuLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        pendrel::DoEvents();
        // The timer lets the child finish with the key first; the focus moves to the view about 10
        // ms later. The key is not swallowed, as the event still goes on to the base class below.
        Timer1.start();
    } else if (event->type() == QEvent::MouseButtonPress) {
        // A QLabel has no clicked signal, so the counters' clicks are taken from the mouse press.
        if (watched == McPLbl)
            emit Click(8);
        else if (watched == McSLbl)
            emit Click(9);
    }
    return vuLabelControl::eventFilter(watched, event);
}

void vuLabel::mousePressEvent(QMouseEvent* event)
{
    vuLabelControl::mousePressEvent(event);
    emit Click(0);
}

// --- properties ------------------------------------------------------------------

void vuLabel::setLabelEnabled(bool enabled)
{
    // Only the flag is stored; the widget's own enabled state is not touched here.
    mEnabled = enabled;
    markChanged("Enabled");
}

void vuLabel::setRefreshOn(bool refresh)
{
    // Stored before the redraw, which tests it. Switching it on draws at once and so brings up
    // whatever changed while it was off.
    mRefresh = refresh;
    if (refresh)
        RedrawViews();
    markChanged("Refresh");
}

QString vuLabel::DeviceName()
{
    QString name;
    runTrapped(u"DeviceName", [&](TrappedSteps& step) {
        step([&] { name = pendrel::printer().DeviceName(); });
    });
    return name;
}

void vuLabel::setDeviceName(const QString& name)
{
    runTrapped(u"DeviceName", [&](TrappedSteps& step) {
        QList<std::shared_ptr<pendrel::PrinterDevice>> devices;
        step([&] { devices = pendrel::Printers(); });
        // The first device whose name matches, in any letter case, is taken. A name that matches
        // none leaves the printer as it was.
        for (const auto& device : devices) {
            if (device->deviceName().compare(name, Qt::CaseInsensitive) == 0) {
                step([&] { pendrel::printer().setDevice(device); });
                break;
            }
        }
    });
}

void vuLabel::setPieceName(const QString& name)
{
    // There is no test for an unchanged name: setting the same one again reloads the stock and
    // puts its default layout back on the records.
    mPieceName = name;
    ReloadStock();
    markChanged("PieceName");
}

void vuLabel::ReloadStock()
{
    // LoadPieceLayout finds the stock by the record's PieceName, so the name has to be there
    // first.
    mLive.sheet->setPieceName(mPieceName);
    mLive.sheet->setPieceHeight(777.77f);
    stockServices().LoadPieceLayout(*mLive.sheet, mLive.items, *mLive.barCode);
    // The layout call changes the records in place without a signal, so all nine property sets are
    // reported here.
    for (const char* name : {"Item1Properties", "Item2Properties", "Item3Properties",
                             "Item4Properties", "Item5Properties", "Item6Properties",
                             "Item7Properties", "BarCodeProperties", "SheetProperties"})
        markChanged(name);
    RedrawViews();
}

void vuLabel::setCompanyName(const QString& name)
{
    mCompanyName = name;
    markChanged("CompanyName");
}

int32_t vuLabel::EnvelopePosition() const
{
    // Positions 1 to 6 pass; 0 and 7 both read as 1. The stored value itself is left alone.
    return mEnvelopePosition <= 0 || mEnvelopePosition > 6 ? 1 : mEnvelopePosition;
}

int32_t vuLabel::EnvelopeOffset() const
{
    // Offsets 0 to 2 pass; -1 and 3 both read as 0.
    return mEnvelopeOffset < 0 || mEnvelopeOffset > 2 ? 0 : mEnvelopeOffset;
}

void vuLabel::setFreezeDisplay(bool freeze)
{
    mFreezeDisplay = freeze;
    markChanged("FreezeDisplay");
}

void vuLabel::setCurrentPiece(int32_t piece)
{
    // With 12 pieces, 0 becomes 1 and 15 becomes 12. With no pieces the result is 0, since the
    // count is the upper limit even for the raised 1.
    mCurrentPiece = std::min(piece <= 0 ? 1 : piece, mDataFile.PieceCount());
    RedrawViews();
    FocusActiveView();
}

void vuLabel::setZoom(int16_t percent)
{
    // A value of 5 becomes 10 and 500 becomes 400, so the box and the listeners get the limited
    // value.
    mZoom = std::clamp<int16_t>(percent, 10, 400);
    markChanged("Zoom");
    McZoom->setEditText(QString::number(mZoom) + u'%');
    // Applied at once, without waiting for the timer that the new text has just started.
    if (!mRedrawBusy)
        ApplyZoomEntry();
}

// --- dialogs ------------------------------------------------------------------------

void vuLabel::PieceLayoutDialogShow(bool& changed)
{
    Timer1.stop();
    // Set first, so that a failure before or in the editor reads as a cancelled dialog.
    changed = false;
    // Every step that fails is passed over and the next one runs.
    auto step = [](auto&& statement) {
        try {
            statement();
        } catch (const pendrel::AppError&) {
        }
    };
    // The editor works on copies, so cancelling leaves the live records as they were.
    std::array<ItemRef, 7> items;
    BarCodeRef barCode;
    step([&] {
        for (size_t i = 0; i < items.size(); ++i)
            items[i] = mLive.items[i]->Copy();
    });
    step([&] { barCode = mLive.barCode->Copy(); });
    float width = 0, height = 0;
    step([&] { width = mLive.sheet->PieceWidth(); });
    step([&] { height = mLive.sheet->PieceHeight(); });
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    const int32_t top = pixelsToTwips(corner.y());
    const int32_t left = pixelsToTwips(corner.x());
    step([&] {
        // The copies are made in order and a failure ends that loop, so a filled items[6] shows
        // that the earlier ones were reached too.
        if (items[6] && barCode)
            changed = stockServices().ShowLayoutEditor(top, left, width, height, items, barCode);
    });
    if (changed) {
        mLive.items = items;
        mLive.barCode = barCode;
        RedrawViews();
    }
}

void vuLabel::PieceSelectDialogShow(bool& changed)
{
    Timer1.stop();
    QString chosen = mPieceName;
    changed = stockServices().ShowPieceSelect(chosen);
    // Accepting the current name again loads nothing, except for "Custom Envelope", which is
    // loaded each time. The caller still gets true, which means accepted and not that the stock
    // differs.
    if (changed && (chosen != mPieceName || chosen == u"Custom Envelope")) {
        setPieceName(chosen);
        RedrawViews();
    }
}

} // namespace vulbl
