/*
 * Shows a control's stock in a small preview and lets the user swap the stock or its layout before
 * writing anything back. The working records (sheet, seven items, bar code) are copies taken from
 * the selected control, which an adapter hides so that label and envelope controls are handled
 * alike. Stock choice and layout editing change those copies, and a refresh then refills the
 * labels, lays the page out around them and draws the piece through a template at a reduced or
 * enlarged scale. The control is written to only when changes are applied, with its own refresh
 * held off meanwhile. Sizes are inches in the records and twips (1440 to the inch) on the page.
 */
#include "labelctl/editor/piecedetail.h"

#include "labelctl/control/stockservices.h"
#include "labelctl/engine/labeltemplate.h"
#include "labelctl/engine/picturebox.h"
#include "labelctl/envelope/vumail.h"
#include "labelctl/include/vulabel.h"
#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/records/vusheetcls.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

namespace vulbl {

using pendrel::roundHalfEven;
using pendrel::setGeometryTwips;

// The selected control as the page drives it.
class PieceDetail::Target
{
public:
    // The page holds its target as a unique_ptr to this base, so deleting the adapter needs a
    // virtual destructor.
    virtual ~Target() = default;
    virtual SheetRef sheet() = 0;
    virtual void setSheet(SheetRef sheet) = 0;
    virtual void setPieceName(const QString& name) = 0;
    // n counts from 1 to 7, while the page's items array counts from 0; callers shift by one.
    virtual ItemRef item(int n) = 0;
    virtual void setItem(int n, ItemRef item) = 0;
    virtual BarCodeRef barCode() = 0;
    virtual void setBarCode(BarCodeRef barCode) = 0;
    virtual bool refresh() = 0;
    virtual void setRefresh(bool refresh) = 0;
};

namespace {

// The page's drawn size in twips. The constructor adds 600 twips below kPageHeight for the row of
// buttons, and both are minimums once placeSizeFrames has run.
constexpr int kPageWidth = 5925;
constexpr int kPageHeight = 3495;
// Stock loaded by RefreshPreview when the current sheet has no piece size or no pieces across.
const QString kFallbackStock = QStringLiteral("5264 - Shipping");

// Forwards to a label control it does not own; the control has to outlive this adapter's use.
class LabelTarget : public PieceDetail::Target
{
public:
    explicit LabelTarget(vuLabelControl* label) : mLabel(label) {}
    SheetRef sheet() override { return mLabel->SheetProperties(); }
    void setSheet(SheetRef sheet) override { mLabel->setSheetProperties(std::move(sheet)); }
    void setPieceName(const QString& name) override { mLabel->setPieceName(name); }
    ItemRef item(int n) override { return mLabel->ItemProperties(n); }
    void setItem(int n, ItemRef item) override { mLabel->setItemProperties(n, std::move(item)); }
    BarCodeRef barCode() override { return mLabel->BarCodeProperties(); }
    void setBarCode(BarCodeRef barCode) override
    {
        mLabel->setBarCodeProperties(std::move(barCode));
    }
    bool refresh() override { return mLabel->refreshOn(); }
    void setRefresh(bool refresh) override { mLabel->setRefreshOn(refresh); }

private:
    vuLabelControl* mLabel;
};

// The same interface over an envelope control, whose items are reached through envelopeItem and
// setEnvelopeItem. It does not own the control either.
class EnvelopeTarget : public PieceDetail::Target
{
public:
    explicit EnvelopeTarget(vuMail* mail) : mMail(mail) {}
    SheetRef sheet() override { return mMail->SheetProperties(); }
    void setSheet(SheetRef sheet) override { mMail->setSheetProperties(std::move(sheet)); }
    void setPieceName(const QString& name) override { mMail->setPieceName(name); }
    ItemRef item(int n) override { return mMail->envelopeItem(n); }
    void setItem(int n, ItemRef item) override { mMail->setEnvelopeItem(n, std::move(item)); }
    BarCodeRef barCode() override { return mMail->BarCodeProperties(); }
    void setBarCode(BarCodeRef barCode) override { mMail->setBarCodeProperties(std::move(barCode)); }
    bool refresh() override { return mMail->Refresh(); }
    void setRefresh(bool refresh) override { mMail->setRefresh(refresh); }

private:
    vuMail* mMail;
};

// Inches to the nearest thousandth, shortest form, the user's decimal point.
QString thousandths(float value)
{
    // Rounding happens before formatting, so the three decimals printed below are already settled.
    const double rounded = roundHalfEven(double(value) * 1000.0) * 0.001;
    QString text = QString::number(rounded, 'f', 3);
    // Three decimals are always printed, so this loop stops at the point at the latest and cannot
    // eat zeros of the whole part: "10.000" becomes "10." and then "10", and "8.500" becomes
    // "8.5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // The swap comes last because the trimming above looks for a plain "." whatever the locale.
    return text.replace(u'.', QLocale().decimalPoint());
}

// The preview's picture box, keeping what it was last given to show.
class PreviewBox : public PictureBox
{
public:
    using PictureBox::PictureBox;
    // Keeps a shared reference to the recording before the base class draws it, so
    // previewRecording can hand it out later. Null until something has been played.
    void play(const std::shared_ptr<const MetaFile>& recording, const QRectF& destination) override
    {
        mLast = recording;
        PictureBox::play(recording, destination);
    }
    std::shared_ptr<const MetaFile> mLast;
};

// Rounds before the cast, which alone would cut the fraction off: 1669.9 gives 1670, not 1669.
int wholeTwips(double twips)
{
    return static_cast<int>(roundHalfEven(twips));
}

} // namespace

PieceDetail::PieceDetail(QWidget* parent)
    : QDialog(parent), vuPiece1(std::make_unique<LabelTemplate>())
{
    setWindowTitle(QStringLiteral("PieceDetail"));
    setFixedSize(pendrel::twipsToPixels(kPageWidth), pendrel::twipsToPixels(kPageHeight + 600));

    Pic1 = new PreviewBox(this);
    lblPName = new QLabel(this);
    lblPName->setFrameShape(QFrame::Box);
    // A label does not paint its Window colour by itself; without this the grey set below would
    // not show.
    lblPName->setAutoFillBackground(true);
    QPalette grey = lblPName->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    lblPName->setPalette(grey);
    // The name's box ends where the "..." button beside it begins.
    setGeometryTwips(lblPName, 120, 2400, 1848, 252);
    btnDotDotDot = new QPushButton(QStringLiteral("..."), this);
    QFont dots(QStringLiteral("Times New Roman"));
    dots.setPointSizeF(8.25);
    dots.setBold(true);
    btnDotDotDot->setFont(dots);
    setGeometryTwips(btnDotDotDot, 1968, 2400, 375, 255);
    LayoutBtn = new QPushButton(QStringLiteral("Layout"), this);
    setGeometryTwips(LayoutBtn, 2520, 2400, 1092, 252);

    frmPiece = new QGroupBox(QStringLiteral("Piece"), this);
    setGeometryTwips(frmPiece, 120, 2650, 1400, 800);
    lblPHeight = new QLabel(frmPiece);
    setGeometryTwips(lblPHeight, 120, 225, 1250, 255);
    lblPWidth = new QLabel(frmPiece);
    setGeometryTwips(lblPWidth, 120, 495, 1250, 255);

    lblItem = new QGroupBox(QStringLiteral("Item 1"), this);
    setGeometryTwips(lblItem, 1680, 2650, 2500, 800);
    lblItop = new QLabel(lblItem);
    setGeometryTwips(lblItop, 50, 230, 1140, 255);
    lblIleft = new QLabel(lblItem);
    setGeometryTwips(lblIleft, 50, 500, 1140, 255);
    lblIheight = new QLabel(lblItem);
    setGeometryTwips(lblIheight, 1200, 230, 1140, 255);
    lblIwidth = new QLabel(lblItem);
    setGeometryTwips(lblIwidth, 1200, 500, 1140, 255);

    ok_btn = new QPushButton(QStringLiteral("OK"), this);
    setGeometryTwips(ok_btn, 2265, kPageHeight + 120, 1140, 350);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), this);
    setGeometryTwips(cancel_btn, 3465, kPageHeight + 120, 1140, 350);
    apply_btn = new QPushButton(QStringLiteral("&Apply"), this);
    setGeometryTwips(apply_btn, 4665, kPageHeight + 120, 1140, 350);
    // Nothing to apply yet; setChanged keeps the button in step with mChanged from here on.
    apply_btn->setEnabled(false);

    connect(btnDotDotDot, &QPushButton::clicked, this, [this] { btnDotDotDot_Click(); });
    connect(LayoutBtn, &QPushButton::clicked, this, [this] { LayoutBtn_Click(); });
    connect(apply_btn, &QPushButton::clicked, this, [this] {
        if (mChanged)
            ApplyChanges();
    });
    connect(ok_btn, &QPushButton::clicked, this, [this] {
        if (mChanged)
            ApplyChanges();
        accept();
    });
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);

    // A new page: the template out of sight, empty records.
    vuPiece1->vuPiece1.setBackColor(8421504);
    // The page dereferences sheet, items and barCode without null checks, so each needs a record
    // from construction on, even when no control is ever selected.
    sheet = std::make_shared<vuSheetCls>();
    for (ItemRef& item : items)
        item = std::make_shared<vuItemCls>();
    barCode = std::make_shared<vuBarCodeCls>();
}

// Defined here, where LabelTemplate and Target are complete types; the header only declares them,
// and their unique_ptr members could not be destroyed there.
PieceDetail::~PieceDetail() = default;

void PieceDetail::setChanged(bool changed)
{
    mChanged = changed;
    apply_btn->setEnabled(changed);
}

// Only the first widget counts. An empty list gives a null pointer, which both casts turn into
// null, so mTarget stays empty, the records keep their present content and ApplyChanges does
// nothing.
void PieceDetail::setSelectedControls(const QList<QWidget*>& controls)
{
    mTarget.reset();
    QWidget* first = controls.isEmpty() ? nullptr : controls.first();
    if (auto* mail = qobject_cast<vuMail*>(first))
        mTarget = std::make_unique<EnvelopeTarget>(mail);
    else if (auto* label = qobject_cast<vuLabelControl*>(first))
        mTarget = std::make_unique<LabelTarget>(label);
    if (mTarget) {
        // Copies keep later edits on the page away from the control until they are applied.
        sheet = mTarget->sheet()->Copy();
        for (int n = 1; n <= 7; ++n)
            items[size_t(n - 1)] = mTarget->item(n)->Copy();
        barCode = mTarget->barCode()->Copy();
    }
    RefreshPreview();
}

void PieceDetail::ApplyChanges()
{
    if (!mTarget)
        return;
    // The control's refresh is switched off so that it need not react to each of the ten writes
    // below. The earlier setting is put back rather than forced on, so a control that had refresh
    // off keeps it off.
    const bool refresh = mTarget->refresh();
    mTarget->setRefresh(false);
    mTarget->setPieceName(sheet->PieceName());
    mTarget->setSheet(sheet);
    for (int n = 1; n <= 7; ++n)
        mTarget->setItem(n, items[size_t(n - 1)]);
    mTarget->setBarCode(barCode);
    mTarget->setRefresh(refresh);
}

void PieceDetail::btnDotDotDot_Click()
{
    // name goes in as the current stock and comes back as the chosen one when the call returns
    // true.
    QString name = sheet->PieceName();
    if (stockServices().ShowPieceSelect(name)) {
        // The name must be on the sheet before the load, which is given the records but no
        // separate name to look up.
        sheet->setPieceName(name);
        setChanged(true);
        stockServices().LoadPieceLayout(*sheet, items, *barCode);
    }
    RefreshPreview();
}

void PieceDetail::LayoutBtn_Click()
{
    std::array<ItemRef, 7> copies;
    // Each record is copied, not just its pointer; a plain array copy would let the editor change
    // the page's records even when it is cancelled.
    for (size_t i = 0; i < copies.size(); ++i)
        copies[i] = items[i]->Copy();
    BarCodeRef barCopy = barCode->Copy();
    const bool accepted = stockServices().ShowLayoutEditor(
        -1, -1, sheet->PieceWidth(), sheet->PieceHeight(), copies, barCopy);
    // Cancelling the editor keeps a change an accepted stock choice made.
    setChanged(mChanged || accepted);
    if (accepted) {
        items = copies;
        barCode = barCopy;
    }
    RefreshPreview();
}

void PieceDetail::FillSizeLabels()
{
    const _vuItemCls& first = *items[0];
    lblItem->setTitle(QStringLiteral("Item 1"));
    lblItop->setText(QStringLiteral("Top = ") + thousandths(first.Top()));
    lblIleft->setText(QStringLiteral("Left1 = ") + thousandths(first.Left1()));
    lblIheight->setText(QStringLiteral("Height = ") + thousandths(first.Height()));
    lblIwidth->setText(QStringLiteral("Width = ") + thousandths(first.Width()));
    lblPName->setText(sheet->PieceName());
    lblPHeight->setText(QStringLiteral("Height = ") + thousandths(sheet->PieceHeight()));
    lblPWidth->setText(QStringLiteral("Width = ") + thousandths(sheet->PieceWidth()));
    // Has to follow the texts above, because the layout is computed from their size hints.
    placeSizeFrames();
}

// The frames' places were drawn for one font and one set of numbers; the
// texts in them change with the stock and the font in use may take more
// room. The row of the stock's name is as tall as its tallest control
// needs. Each frame holds its texts in columns as wide as their widest
// text, below its caption and inside its line, and is as large as they make
// it; the frames stand side by side below the name's row, where they were
// drawn or lower, the buttons below them, and the page grows when they
// need more room than it was drawn with.
void PieceDetail::placeSizeFrames()
{
    const int pad = pendrel::twipsToPixels(60);
    const int gap = pendrel::twipsToPixels(120);
    // Current heights take part in the maximum and the result is written back to all three
    // controls, so over repeated calls this row can grow but does not shrink.
    int nameRow = 0;
    for (QWidget* control : {static_cast<QWidget*>(lblPName), static_cast<QWidget*>(btnDotDotDot),
                             static_cast<QWidget*>(LayoutBtn)})
        nameRow = std::max({nameRow, control->height(), control->sizeHint().height()});
    for (QWidget* control : {static_cast<QWidget*>(lblPName), static_cast<QWidget*>(btnDotDotDot),
                             static_cast<QWidget*>(LayoutBtn)})
        control->resize(control->width(), nameRow);
    // The name's box shows the whole name, and the buttons beside it keep
    // their distance from it.
    const int nameWidth = std::max(pendrel::twipsToPixels(1848), lblPName->sizeHint().width());
    lblPName->resize(nameWidth, nameRow);
    btnDotDotDot->move(lblPName->geometry().right() + 1, btnDotDotDot->y());
    // 2520 - 1968 - 375 = 177 twips is the drawn gap between the two buttons. QRect::right() is
    // the last pixel inside, hence the + 1 here and in the sums below.
    LayoutBtn->move(std::max(pendrel::twipsToPixels(2520),
                             btnDotDotDot->geometry().right() + 1
                                 + pendrel::twipsToPixels(2520 - 1968 - 375)),
                    LayoutBtn->y());
    const int framesTop =
        std::max(pendrel::twipsToPixels(2650), lblPName->geometry().bottom() + 1);
    frmPiece->move(frmPiece->x(), framesTop);
    lblItem->move(lblItem->x(), framesTop);
    // Places a frame's texts in equal rows, then sizes the frame around them. The style is asked
    // for the contents area at the frame's current size, and only the margins that this reveals
    // are carried over to the new size.
    auto place = [pad](QGroupBox* frame, const QList<QList<QLabel*>>& columns, int left) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        // The caption must be in the option for the style to start the contents area below it.
        option.text = frame->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect inside = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                            QStyle::SC_GroupBoxContents, frame);
        // One row height serves all columns, so that texts in the same row line up across them.
        int rowHeight = 0;
        qsizetype rows = 0;
        for (const QList<QLabel*>& column : columns) {
            rows = std::max(rows, column.size());
            for (QLabel* text : column)
                rowHeight = std::max(rowHeight, text->sizeHint().height());
        }
        int x = inside.left() + pad;
        for (const QList<QLabel*>& column : columns) {
            int width = 0;
            for (QLabel* text : column)
                width = std::max(width, text->sizeHint().width());
            for (qsizetype row = 0; row < column.size(); ++row)
                column[row]->setGeometry(x, inside.top() + pad + int(row) * rowHeight, width,
                                         rowHeight);
            x += width + pad;
        }
        // x already includes the padding after the last column; the rest is the frame's right
        // margin. With a frame 100 wide and inside.right() at 96, that margin is 100 - 1 - 96 = 3
        // pixels. The minimum size hint keeps room for the frame's own needs when the texts are
        // narrow.
        const int width = std::max(x + frame->width() - 1 - inside.right(),
                                   frame->minimumSizeHint().width());
        const int height = inside.top() + 2 * pad + int(rows) * rowHeight + frame->height() - 1
                           - inside.bottom();
        frame->setGeometry(left, frame->y(), width, height);
    };
    // The piece frame goes first, since the item frame's left side depends on where it ends.
    place(frmPiece, {{lblPHeight, lblPWidth}}, frmPiece->x());
    place(lblItem, {{lblItop, lblIleft}, {lblIheight, lblIwidth}},
          std::max(pendrel::twipsToPixels(1680), frmPiece->geometry().right() + 1 + gap));
    const int framesBottom = std::max(frmPiece->geometry().bottom(), lblItem->geometry().bottom());
    const int buttonsTop =
        std::max(pendrel::twipsToPixels(kPageHeight + 120), framesBottom + 1 + gap);
    for (QPushButton* button : {ok_btn, cancel_btn, apply_btn})
        button->move(button->x(), buttonsTop);
    // Each side is the larger of the drawn size and what the contents reach, so the page also
    // returns to its drawn size when the texts get shorter. The three bottom buttons share one top
    // and height, so ok_btn stands for them all.
    setFixedSize(std::max({pendrel::twipsToPixels(kPageWidth),
                           lblItem->geometry().right() + 1 + gap,
                           LayoutBtn->geometry().right() + 1 + gap}),
                 std::max(pendrel::twipsToPixels(kPageHeight + 600),
                          ok_btn->geometry().bottom() + 1 + gap));
}

// Besides drawing, this may replace the working records when they describe no usable piece. Doing
// so does not set mChanged.
void PieceDetail::RefreshPreview()
{
    FillSizeLabels();
    // Asked twice: first about the records as they came, then about what the fallback stock's load
    // left in them.
    auto empty = [this] {
        return sheet->PieceWidth() == 0 || sheet->PieceHeight() == 0 || sheet->NumAcross() == 0;
    };
    if (empty()) {
        sheet->setPieceName(kFallbackStock);
        stockServices().LoadPieceLayout(*sheet, items, *barCode);
    }
    if (empty()) {
        // Last resort, a single 8.5 x 11 inch piece with every box one inch in size and one inch
        // from the top and left. It guarantees the nonzero width and height that the divisions
        // below need.
        sheet->setPieceWidth(8.5f);
        sheet->setPieceHeight(11);
        sheet->setNumAcross(1);
        sheet->setNumDown(1);
        for (const ItemRef& item : items) {
            item->setTop(1);
            item->setLeft1(1);
            item->setWidth(1);
            item->setHeight(1);
        }
        barCode->setTop(1);
        barCode->setLeft1(1);
        barCode->setWidth(1);
        barCode->setHeight(1);
    }

    // The largest scale at which the piece fits 4 by 1.5 inches with its proportions kept; small
    // pieces are enlarged. For 8.5 x 11 it is min(0.4706, 0.1364) = 0.1364, giving w = 1669, h =
    // 2160 and l = (5925 - 1669) / 2 = 2128.
    const float s = std::min(4.0f / sheet->PieceWidth(), 1.5f / sheet->PieceHeight());
    const int w = wholeTwips(double(sheet->PieceWidth() * s) * 1440.0);
    const int h = wholeTwips(double(sheet->PieceHeight() * s) * 1440.0);
    const int l = wholeTwips((kPageWidth - w) * 0.5);
    // At most 2160 twips high from 100 down, the preview ends by 2260, above the name's row at
    // 2400.
    setGeometryTwips(Pic1, l, 100, w, h);

    // The template draws inches at 1440 twips: hand it copies at the preview's
    // scale, fonts included.
    std::array<ItemRef, 7> scaled;
    for (size_t i = 0; i < items.size(); ++i) {
        ItemRef copy = items[i]->Copy();
        copy->setTop(items[i]->Top() * s);
        copy->setLeft1(items[i]->Left1() * s);
        copy->setWidth(items[i]->Width() * s);
        copy->setHeight(items[i]->Height() * s);
        // An item may have no font. Scaling it in place relies on Copy giving the copy a font of
        // its own; a shared one would change the page's record at every refresh.
        if (const FontRef font = copy->Font())
            font->setSize(font->Size() * s);
        scaled[i] = copy;
    }
    BarCodeRef bar = barCode->Copy();
    bar->setTop(barCode->Top() * s);
    bar->setLeft1(barCode->Left1() * s);
    bar->setWidth(barCode->Width() * s);
    bar->setHeight(barCode->Height() * s);
    vuPiece1->setSize(w, h);
    vuPiece1->ApplyItemRecords(scaled, *bar, QString(), barCode->Value(), false);
    // Each item shows its own substitution list.
    for (size_t i = 0; i < items.size(); ++i)
        vuPiece1->vuItemX[i].setTextSubstitute(items[i]->TextSubstitute());
    // Removes the previous drawing, which may have belonged to another stock.
    Pic1->clear();
    int32_t top = 0;
    int32_t left = 0;
    vuPiece1->vuPiece1.RenderSelf(*Pic1, top, left, 100);
}

std::shared_ptr<const MetaFile> PieceDetail::previewRecording() const
{
    // The cast holds because the constructor creates Pic1 as a PreviewBox; a plain PictureBox put
    // in its place would break it.
    return static_cast<const PreviewBox*>(Pic1)->mLast;
}

// Draws again whenever the page is shown, so changes made to the public records while it was
// hidden appear.
void PieceDetail::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RefreshPreview();
}

} // namespace vulbl
