/*
 * Lets the user pick how an envelope is fed into the printer by clicking one of several small
 * pictures, choose a top or bottom offset, or leave the positioning automatic. Each picture is a
 * clickable frame with an envelope drawn inside it; a click reports the frame's position number,
 * which becomes the selected position and moves the highlight. The offset decides where the
 * envelopes sit in their frames, so a change of either choice lays them out again. Automatic mode
 * greys the manual controls but keeps the selection. Nothing is stored until OK, which writes
 * options 400 to 402.
 */
#include "labels/preferences/frmselectcustomposition.h"

#include "foundation/help/help.h"
#include "foundation/options/options.h"
#include "labels/preferences/envelopepicture.h"
#include "platform/forms/forms.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QColor kFrameColor(255, 255, 255);
const QColor kEnvelopeColor(240, 240, 240);
const QColor kChosenFrameColor(255, 224, 192);
const QColor kChosenEnvelopeColor(255, 255, 192);

// Left and top are twips within the dialog's central widget.
struct PositionPlace
{
    const char16_t* tip;
    int left;
    int top;
};

// The order is fixed by the position numbers: position p is found at index p - 1, so position 4 is
// Portrait Left at 240, 2640. Reordering the rows would change what a stored position means.
const PositionPlace kPlaces[kEnvelopePositions] = {
    {u"Landscape Left", 240, 600},  {u"Landscape Center", 1920, 600},
    {u"Landscape Right", 3600, 600}, {u"Portrait Left", 240, 2640},
    {u"Portrait Center", 1920, 2640}, {u"Portrait Right", 3600, 2640},
};

} // namespace

int16_t storedEnvelopePosition(double stored)
{
    const double rounded = roundHalfEven(stored);
    if (rounded < 1 || rounded > kEnvelopePositions)
        return 1;
    return int16_t(rounded);
}

EnvelopeFrame::EnvelopeFrame(int position, QWidget* parent) : QWidget(parent), mPosition(position)
{
}

void EnvelopeFrame::setFill(const QColor& fill)
{
    mFill = fill;
    update();
}

void EnvelopeFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), mFill);
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline extends a pixel past the rectangle it is given, so the rectangle is
    // shrunk by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Only the left button selects, but every press is accepted so that none travels on to the parent
// widget. Qt delivers no presses to a disabled frame, which is how automatic mode blocks the
// choice.
void EnvelopeFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(mPosition);
    event->accept();
}

EnvelopeView::EnvelopeView(int position, QWidget* parent) : QWidget(parent), mPosition(position)
{
    // A click on the envelope is its frame's click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EnvelopeView::setFill(const QColor& fill)
{
    mFill = fill;
    update();
}

void EnvelopeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The scaling makes one painter unit one twip, so the envelope is drawn in the same unit as
    // the layout sizes.
    painter.scale(1.0 / TwipsPerPixel, 1.0 / TwipsPerPixel);
    paintEnvelope(painter, mPosition, mFill, palette().color(QPalette::WindowText));
}

frmSelectCustomPosition::frmSelectCustomPosition() : Form(u"frmSelectCustomPosition"_s)
{
    setWindowTitle(u"Envelope Position"_s);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    // Arial (its metric twin is installed) keeps the captions within the
    // places they were drawn for.
    QFont dialogFont(u"Arial"_s);
    dialogFont.setPointSize(8);
    central->setFont(dialogFont);

    chkAutoEnvelope = new QCheckBox(u"Use Automatic Envelope Positioning (recommended)"_s, central);
    chkAutoEnvelope->setObjectName(u"chkAutoEnvelope"_s);
    setGeometryTwips(chkAutoEnvelope, 240, 240, 4815, 255);
    // Positions count from 1 in the picture arrays, the object names and the click signal; only
    // the table of places counts from 0.
    for (int position = 1; position <= kEnvelopePositions; ++position) {
        const PositionPlace& place = kPlaces[position - 1];
        auto* frame = new EnvelopeFrame(position, central);
        frame->setObjectName(u"Picture1(%1)"_s.arg(position));
        frame->setToolTip(QString::fromUtf16(place.tip));
        setGeometryTwips(frame, place.left, place.top, kEnvelopeFrameSize.width(),
                         kEnvelopeFrameSize.height());
        auto* envelope = new EnvelopeView(position, frame);
        envelope->setObjectName(u"Picture2(%1)"_s.arg(position));
        envelope->setToolTip(QString::fromUtf16(place.tip));
        // Only a starting size: DrawEnvelopes replaces it when the form loads. The coordinates are
        // relative to the frame, since the envelope is its child.
        setGeometryTwips(envelope, 0, 0, 615, 1095);
        Picture1[position] = frame;
        Picture2[position] = envelope;
        connect(frame, &EnvelopeFrame::clicked, this, [this](int p) { Picture_Click(p); });
    }
    Label1 = new QLabel(u"Click on the image above that best represents the way an envelope is "
                        "loaded into your printer"_s,
                        central);
    Label1->setObjectName(u"Label1"_s);
    QFont labelFont(u"Arial"_s);
    labelFont.setPointSizeF(9.75);
    Label1->setFont(labelFont);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    setGeometryTwips(Label1, 240, 4620, 4815, 495);
    Label2 = new QLabel(u"Offset"_s, central);
    Label2->setObjectName(u"Label2"_s);
    setGeometryTwips(Label2, 240, 5280, 615, 255);
    cmbOffset = new QComboBox(central);
    cmbOffset->setObjectName(u"cmbOffset"_s);
    setGeometryTwips(cmbOffset, 900, 5220, 1095, 315);
    auto button = [&](const QString& name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, central);
        b->setObjectName(name);
        b->setAutoDefault(false);
        setGeometryTwips(b, left, 5190, 855, 375);
        return b;
    };
    cmdOK = button(u"cmdOK"_s, u"&OK"_s, 2280);
    cmdOK->setDefault(true);
    cmdCancel = button(u"cmdCancel"_s, u"&Cancel"_s, 3240);
    cmdHelp = button(u"cmdHelp"_s, u"&Help"_s, 4200);

    // The handlers are connected before loading, so values set in Form_Load run them just as the
    // user's own changes do.
    connect(chkAutoEnvelope, &QCheckBox::toggled, this, [this] { chkAutoEnvelope_Click(); });
    connect(cmbOffset, &QComboBox::currentIndexChanged, this, [this] { cmbOffset_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    setFixedSize(twipsToPixels(5340), twipsToPixels(6135));
}

void frmSelectCustomPosition::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    // The main Enter key and the one on the keypad both act as OK, and so store the settings.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

// The order matters here: the offset must be chosen before SetEnvelope lays out the pictures with
// it, and the automatic box is ticked last so that its greying covers the highlight.
void frmSelectCustomPosition::Form_Load()
{
    SelectedPosition = storedEnvelopePosition(GetNOption(400, -1));
    {
        // Adding the first item to an empty combo box selects it and signals a change; blocking
        // the signals keeps the pictures from being laid out while the list is half filled.
        const QSignalBlocker quiet(cmbOffset);
        cmbOffset->clear();
        cmbOffset->addItem(u"Top"_s, kOffsetTop);
        cmbOffset->addItem(u"Bottom"_s, kOffsetBottom);
        // Clearing the selection makes the choice below a real change even for Top, so the offset
        // handler runs.
        cmbOffset->setCurrentIndex(-1);
    }
    // Only a stored kOffsetBottom selects Bottom; an unset option or any other number gives Top.
    cmbOffset->setCurrentIndex(GetNOption(401, -1) == kOffsetBottom ? 1 : 0);
    SetEnvelope(SelectedPosition);
    const double automatic = GetNOption(402, -1);
    // An unset option, read as -1, counts as automatic. With a stored 0 the box stays unticked, no
    // toggle is signalled and the highlight set above remains.
    if (automatic == 1 || automatic == -1)
        chkAutoEnvelope->setChecked(true);
}

int frmSelectCustomPosition::selectedOffset() const
{
    return cmbOffset->currentData().toInt();
}

// Automatic mode disables the frames, paints them in the button colour and hides their envelopes,
// leaving SelectedPosition untouched. Switching it off can therefore bring back the former
// highlight through SetEnvelope.
void frmSelectCustomPosition::chkAutoEnvelope_Click()
{
    const bool automatic = chkAutoEnvelope->isChecked();
    for (int position = 1; position <= kEnvelopePositions; ++position) {
        Picture1[position]->setEnabled(!automatic);
        if (automatic)
            Picture1[position]->setFill(palette().color(QPalette::Button));
        Picture2[position]->setVisible(!automatic);
    }
    Label1->setEnabled(!automatic);
    Label2->setEnabled(!automatic);
    cmbOffset->setEnabled(!automatic);
    if (!automatic)
        SetEnvelope(SelectedPosition);
}

void frmSelectCustomPosition::cmbOffset_Click()
{
    DrawEnvelopes(selectedOffset());
}

void frmSelectCustomPosition::Picture_Click(int position)
{
    SetEnvelope(position);
}

// Clears the highlight everywhere and then sets it on one picture, so at most one is marked. A
// number out of range leaves none marked and keeps the previous SelectedPosition.
void frmSelectCustomPosition::SetEnvelope(int position)
{
    for (int p = 1; p <= kEnvelopePositions; ++p) {
        Picture1[p]->setFill(kFrameColor);
        Picture2[p]->setFill(kEnvelopeColor);
    }
    if (position < 1 || position > kEnvelopePositions)
        return;
    Picture1[position]->setFill(kChosenFrameColor);
    Picture2[position]->setFill(kChosenEnvelopeColor);
    SelectedPosition = int16_t(position);
    DrawEnvelopes(selectedOffset());
}

// Sizes and places every envelope for the offset, not just the selected one.
void frmSelectCustomPosition::DrawEnvelopes(int offset)
{
    const QSize frame = kEnvelopeFrameSize;
    for (int position = 1; position <= kEnvelopePositions; ++position) {
        EnvelopeView* envelope = Picture2[position];
        const QSize size = envelopeSize(position);
        // The widget keeps its place in pixels, so its present top is converted back to twips
        // before it is passed on.
        const QPoint place = envelopePlace(position, offset, frame,
                                           pixelsToTwips(envelope->y()));
        setGeometryTwips(envelope, place.x(), place.y(), size.width(), size.height());
        envelope->update();
    }
}

// The position and offset are stored even when automatic is ticked, so they are there again when
// the user later unticks it.
void frmSelectCustomPosition::cmdOK_Click()
{
    SetNOption(400, SelectedPosition);
    SetNOption(401, selectedOffset());
    SetNOption(402, chkAutoEnvelope->isChecked() ? 1 : 0);
    Forms::unload(this);
}

// The dialog writes no option before OK, so unloading is enough to discard the changes.
void frmSelectCustomPosition::cmdCancel_Click()
{
    Forms::unload(this);
}

void frmSelectCustomPosition::cmdHelp_Click()
{
    ShowHelp(u"2605"_s);
}

void showEnvelopePosition()
{
    QPointer<frmSelectCustomPosition> dialog = new frmSelectCustomPosition;
    // An error during loading goes on to the caller after the dialog is disposed of. A loaded form
    // is unloaded in the usual way, and one that never got that far is deleted through the event
    // loop.
    try {
        Forms::load(dialog);
    } catch (...) {
        // A dialog that failed to load is not left behind.
        if (dialog) {
            if (dialog->isFormLoaded())
                Forms::unload(dialog);
            else
                dialog->deleteLater();
        }
        throw;
    }
    // The dialog may have gone or been unloaded while loading, even without an error, and is then
    // not shown.
    if (dialog && dialog->isFormLoaded())
        dialog->showModal();
}

} // namespace pendrel
