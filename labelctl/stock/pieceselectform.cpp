/*
 * Builds the chooser, fills its lists from the catalogue named in ListFile and keeps the outcome
 * in two hidden controls, piece_txt for the stock and data_was_accepted_chk for OK. A user's
 * choice runs downward: the paper kind fills the products, a product fills the pieces, a piece
 * sets the stock and its information. setCurrentStock goes the other way, from a name to kind,
 * product and row. Both directions change the same controls, so the handler that starts the work
 * holds Busy at 1, and those it sets off then do little more than update the title or the custom
 * size frame. ListFile must be set before a list is loaded.
 */
#include "labelctl/stock/pieceselectform.h"

#include "labelctl/stock/cfglib.h"
#include "labelctl/support/inilib.h"
#include "labelctl/support/qmrdir.h"
#include "labelctl/support/strlib.h"
#include "platform/forms/captionfit.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"
#include "platform/stock/stockcatalog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using pendrel::setGeometryTwips;
using pendrel::twipsToPixels;

namespace vulbl {

namespace {

// Row texts and the current stock are compared with this letter for letter, case included, to tell
// whether the custom size applies.
const QString kCustomEnvelope = QString::fromUtf16(CustomEnvelopeName);

// The room, in twips, a caption keeps from the window's edge, from a
// frame's line and from the next control.
constexpr int kCaptionMargin = 90;

// The entries of an indexed catalogue list, each the text before its first
// comma; empty rows stand where the list has gaps.
QStringList readList(const QString& file, const QString& section, const QString& key, int limit)
{
    // There is one slot for each entry up to the limit. The count starts at 0, so the result stays
    // empty unless IniGetList raises it, and slots past the count are not read.
    QStringList items(limit);
    int16_t last = 0;
    IniGetList(file, section, key, last, items);
    QStringList shown;
    for (int i = 0; i < last; ++i)
        shown.append(StrBefore(items[i], QStringLiteral(",")));
    return shown;
}

// The parent owns the label. The text sits at the top of its box whichever side the caller asks
// for; fitToFont may later move or resize what is placed here.
QLabel* label(QWidget* parent, const QString& name, const QString& caption, int left, int top,
              int width, int height, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setAlignment(alignment | Qt::AlignTop);
    setGeometryTwips(l, left, top, width, height);
    return l;
}

} // namespace

// Places the controls as designed, lets fitToFont correct the places, and only then connects the
// two lists. No stock list is read here: the lists fill when setCurrentStock gets a name or,
// failing that, when Form_Activate checks a paper kind.
PieceSelectForm::PieceSelectForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PieceSelectForm"));
    setWindowTitle(QStringLiteral("Piece Selection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    // The designed sizes hold captions of the small dialog font.
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    // A twip is 1/1440 inch, so the designed window is about 3.70 by 2.68 inches. fitToFont may
    // widen it, but leaves the height as it is.
    setFixedSize(twipsToPixels(5325), twipsToPixels(3855));

    const Qt::Alignment right = Qt::AlignRight;
    printer_lbl = label(this, QStringLiteral("printer_lbl"), QStringLiteral("Paper:"), 0, 120, 705,
                        255, right);
    paper_opt[1] = new QRadioButton(QStringLiteral("Cut &Sheet"), this);
    paper_opt[1]->setObjectName(QStringLiteral("paper_opt1"));
    // As designed, this button ends at 840 + 1335 = 2175 twips, past the next one's start at 2040.
    // fitToFont parts them by giving each the width of its caption.
    setGeometryTwips(paper_opt[1], 840, 120, 1335, 255);
    paper_opt[2] = new QRadioButton(QStringLiteral("Con&tinuous"), this);
    paper_opt[2]->setObjectName(QStringLiteral("paper_opt2"));
    setGeometryTwips(paper_opt[2], 2040, 120, 1215, 255);

    product_lbl = label(this, QStringLiteral("product_lbl"), QStringLiteral("Pro&duct:"), 0, 480,
                        705, 255, right);
    product_cbo = new QComboBox(this);
    product_cbo->setObjectName(QStringLiteral("product_cbo"));
    product_cbo->setEditable(false);
    setGeometryTwips(product_cbo, 840, 480, 2655, 315);
    product_lbl->setBuddy(product_cbo);

    piece_lbl = label(this, QStringLiteral("piece_lbl"), QStringLiteral("&Piece:"), 0, 960, 705,
                      255, right);
    piece_lst = new QListWidget(this);
    piece_lst->setObjectName(QStringLiteral("piece_lst"));
    setGeometryTwips(piece_lst, 840, 960, 2655, 1200);
    piece_lbl->setBuddy(piece_lst);

    info_lbl = label(this, QStringLiteral("info_lbl"), QStringLiteral("Info:"), 0, 2520, 705, 255,
                     right);
    piece_information_frame = new QFrame(this);
    piece_information_frame->setObjectName(QStringLiteral("piece_information_frame"));
    piece_information_frame->setFrameShape(QFrame::Box);
    piece_information_frame->setFrameShadow(QFrame::Sunken);
    setGeometryTwips(piece_information_frame, 840, 2400, 2655, 1335);
    QWidget* info = piece_information_frame;
    type_lbl = label(info, QStringLiteral("type_lbl"), QStringLiteral("Type:"), 0, 200, 855, 255,
                     right);
    type_txt = label(info, QStringLiteral("type_txt"), QString(), 960, 200, 1305, 255);
    size_lbl = label(info, QStringLiteral("size_lbl"), QStringLiteral("Size:"), 0, 450, 855, 255,
                     right);
    size_txt = label(info, QStringLiteral("size_txt"), QString(), 960, 450, 1300, 255);
    layout_lbl = label(info, QStringLiteral("layout_lbl"), QStringLiteral("Layout:"), 120, 700,
                       735, 255, right);
    layout_txt = label(info, QStringLiteral("layout_txt"), QString(), 960, 720, 1305, 255);
    page_size_lbl = label(info, QStringLiteral("page_size_lbl"), QStringLiteral("Page Size:"), 0,
                          950, 855, 255, right);
    // The designed box ends at 950 + 450 = 1400 twips, below the frame's height of 1335; fitToFont
    // cuts it to end inside the frame.
    page_size_txt = label(info, QStringLiteral("page_size_txt"), QString(), 960, 950, 1300, 450);
    page_size_txt->setWordWrap(true);

    FrameCustomSize = new QGroupBox(QStringLiteral("Custom Size (Inches)"), this);
    FrameCustomSize->setObjectName(QStringLiteral("FrameCustomSize"));
    // It lies on the information frame and covers it.
    FrameCustomSize->setAutoFillBackground(true);
    setGeometryTwips(FrameCustomSize, 840, 2400, 2655, 1335);
    Label1 = label(FrameCustomSize, QStringLiteral("Label1"), QStringLiteral("Width"), 600, 390,
                   555, 255);
    TextCustomWidth = new QLineEdit(FrameCustomSize);
    TextCustomWidth->setObjectName(QStringLiteral("TextCustomWidth"));
    setGeometryTwips(TextCustomWidth, 1200, 360, 975, 285);
    Label2 = label(FrameCustomSize, QStringLiteral("Label2"), QStringLiteral("Height"), 600, 750,
                   555, 255);
    TextCustomHeight = new QLineEdit(FrameCustomSize);
    TextCustomHeight->setObjectName(QStringLiteral("TextCustomHeight"));
    setGeometryTwips(TextCustomHeight, 1200, 720, 975, 285);
    FrameCustomSize->hide();

    ok_btn = new QPushButton(QStringLiteral("&OK"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    ok_btn->setDefault(true);
    setGeometryTwips(ok_btn, 3720, 960, 1335, 300);
    cancel_btn = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    // Without this, Cancel would become the default button while it has the focus, and Enter would
    // press it instead of OK.
    cancel_btn->setAutoDefault(false);
    setGeometryTwips(cancel_btn, 3720, 1320, 1335, 300);

    piece_txt = new QLabel(this);
    piece_txt->setObjectName(QStringLiteral("piece_txt"));
    piece_txt->hide();
    data_was_accepted_chk = new QRadioButton(this);
    data_was_accepted_chk->setObjectName(QStringLiteral("data_was_accepted_chk"));
    // Radio buttons with one parent exclude each other by default. In that group, checking this
    // one would uncheck the paper kind, and setAccepted(false) could not clear it, since Qt keeps
    // the checked button of such a group checked.
    data_was_accepted_chk->setAutoExclusive(false);
    data_was_accepted_chk->hide();

    // A switch of paper kind toggles both buttons, one off and one on. Only the one going on runs
    // the handler, so the lists load once.
    for (int index : {1, 2})
        connect(paper_opt[index], &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked)
                paper_opt_Click(index);
        });
    fitToFont();

    connect(product_cbo, &QComboBox::currentIndexChanged, this, [this] { product_cbo_Click(); });
    product_cbo->installEventFilter(this);
    connect(piece_lst, &QListWidget::currentRowChanged, this, [this] { piece_lst_Click(); });
    connect(ok_btn, &QPushButton::clicked, this, [this] { ok_btn_Click(); });
    connect(cancel_btn, &QPushButton::clicked, this, [this] { cancel_btn_Click(); });

    // The load step: the custom size boxes show the kept size, 4 x 4 without one.
    Busy = 0;
    double width = 0;
    double height = 0;
    const bool kept = ReadCustomEnvelope(width, height);
    // Up to 15 significant digits show a stored 4.1 as "4.1", without the tail of its binary form.
    // QString::number writes "." in every locale, the decimal point LeadingNumber expects when OK
    // reads the box back.
    TextCustomWidth->setText(kept ? QString::number(width, 'g', 15) : QStringLiteral("4"));
    TextCustomHeight->setText(kept ? QString::number(height, 'g', 15) : QStringLiteral("4"));
}

// The places were drawn for captions of one font, and the font in use may
// take more room; what is measured here holds at any font. The paper kinds
// stand side by side, each as wide as its caption. The captions down the
// left keep their right edge and reach left as far as their text takes,
// clear of the window's edge: when that is more than the design leaves
// them, everything beside them moves right and the window widens as much.
// The lists and the frames beside them reach to the buttons' margin, which
// gives the stock's values the most room. In the information frame the
// captions keep clear of the frame's line as the captions down the left keep
// clear of the window's edge, the values beside them moving right and
// reaching to the line; each row is as tall as its text, the page size
// taking what is left below it.
void PieceSelectForm::fitToFont()
{
    const int margin = twipsToPixels(kCaptionMargin);
    // Gives how far the right edges must move so that the widest caption still starts at the given
    // left; 0 when all fit. With left 6, a text 50 pixels wide and a right edge at 47, the shift
    // is 6 + 50 - 47 = 9. QRect::right() is the last pixel inside, hence the + 1.
    auto shiftFor = [](const QList<QLabel*>& captions, int left) {
        int shift = 0;
        for (QLabel* caption : captions)
            shift = std::max(shift, left + caption->sizeHint().width()
                                        - (caption->geometry().right() + 1));
        return shift;
    };
    // Moves each right edge by the shift and extends the box leftward only when the text needs it,
    // never past the given left. A caption that already has room keeps its left edge.
    auto placeCaptions = [](const QList<QLabel*>& captions, int left, int shift) {
        for (QLabel* caption : captions) {
            const int right = caption->geometry().right() + 1 + shift;
            const int from =
                std::max(left, std::min(caption->x(), right - caption->sizeHint().width()));
            caption->setGeometry(from, caption->y(), right - from, caption->sizeHint().height());
        }
    };

    for (QRadioButton* kind : {paper_opt[1], paper_opt[2]})
        kind->resize(kind->sizeHint().width(), kind->height());
    // The second kind moves only when the first would come closer than the margin. This must
    // follow the resizing above, which settles where the first one ends.
    paper_opt[2]->move(std::max(paper_opt[2]->x(), paper_opt[1]->geometry().right() + 1 + margin),
                       paper_opt[2]->y());

    const QList<QLabel*> captions{printer_lbl, product_lbl, piece_lbl, info_lbl};
    const int shift = std::max(0, shiftFor(captions, margin));
    // Only direct children are moved; labels and boxes inside the two frames travel with their
    // frame. The captions are left out because placeCaptions moves their right edges by the same
    // shift.
    for (QObject* object : children()) {
        auto* control = qobject_cast<QWidget*>(object);
        if (control && !control->isWindow() && !captions.contains(control))
            control->move(control->x() + shift, control->y());
    }
    placeCaptions(captions, 0, shift);
    setFixedSize(width() + shift, height());

    // Taken after the shift, so the button and the controls beside it have moved alike. At 15
    // twips to the pixel the button starts at 248 and the list at 56, so with a margin of 6 the
    // list grows from 177 to 248 - 6 - 56 = 186 pixels.
    const int middleRight = ok_btn->x() - margin;
    for (QWidget* middle : {static_cast<QWidget*>(product_cbo), static_cast<QWidget*>(piece_lst),
                            static_cast<QWidget*>(piece_information_frame),
                            static_cast<QWidget*>(FrameCustomSize)})
        middle->resize(std::max(middle->width(), middleRight - middle->x()), middle->height());

    // Read after the frame got its final width, since the values below are stretched to its inner
    // right edge.
    const QRect inside = piece_information_frame->contentsRect();
    const QList<QLabel*> infoCaptions{type_lbl, size_lbl, layout_lbl, page_size_lbl};
    const int infoShift = std::max(0, shiftFor(infoCaptions, inside.left() + margin / 2));
    placeCaptions(infoCaptions, inside.left(), infoShift);
    for (QLabel* value : {type_txt, size_txt, layout_txt, page_size_txt}) {
        const int left = value->x() + infoShift;
        value->setGeometry(left, value->y(), inside.right() + 1 - margin / 2 - left,
                           value->sizeHint().height());
    }
    // The loop has just given this label the height its size hint asks for; here it takes the rest
    // of the frame, so that a wrapped page size has room for more lines.
    page_size_txt->resize(page_size_txt->width(), inside.bottom() + 1 - page_size_txt->y());

    for (QLabel* caption : {Label1, Label2})
        pendrel::widenToCaption(caption);
}

QString PieceSelectForm::currentStock() const
{
    return piece_txt->text();
}

// Setting the same name again does nothing, so the rows stay as they are. The list handlers call
// this with Busy set, and then only the stored name changes.
void PieceSelectForm::setCurrentStock(const QString& name)
{
    if (piece_txt->text() == name)
        return;
    piece_txt->setText(name);
    piece_txt_Change();
}

bool PieceSelectForm::accepted() const
{
    return data_was_accepted_chk->isChecked();
}

void PieceSelectForm::setAccepted(bool value)
{
    data_was_accepted_chk->setChecked(value);
}

// Works from the name back to the lists: the catalogue gives the stock's kind and category, the
// kind selects the products, the category the product and its pieces. A blank name leaves the
// lists alone.
void PieceSelectForm::piece_txt_Change()
{
    if (Busy)
        return;
    Busy = 1;
    const QString name = trimSpaces(piece_txt->text());
    if (!name.isEmpty()) {
        const QString path = GetCatalogPath();
        const int16_t kind = GetPieceType(piece_txt->text());
        const QString category = GetPieceField1(piece_txt->text());
        ListFile = path;

        // This may set off paper_opt_Click, which returns at once because Busy is set; the
        // products are therefore loaded by the call that follows. An unknown stock counts as cut
        // sheet.
        paper_opt[kind == 2 ? 2 : 1]->setChecked(true);
        LoadProductList(QString::fromUtf16(kind == 2 ? ContinuousProducts : CutSheetProducts));

        const QString wanted = trimSpaces(category);
        if (wanted.isEmpty()) {
            if (product_cbo->count() > 0)
                product_cbo->setCurrentIndex(0);
        } else {
            // The first match wins, ignoring case and outer blanks. Without a match the first
            // product stays selected, as LoadProductList left it.
            for (int i = 0; i < product_cbo->count(); ++i) {
                if (trimSpaces(product_cbo->itemText(i)).compare(wanted, Qt::CaseInsensitive) == 0) {
                    product_cbo->setCurrentIndex(i);
                    break;
                }
            }
        }

        // Loading selects the first row, so the search for the stock's own row has to come
        // afterwards.
        LoadPieceList(category);
        for (int i = 0; i < piece_lst->count(); ++i) {
            if (trimSpaces(piece_lst->item(i)->text()).compare(name, Qt::CaseInsensitive) == 0) {
                piece_lst->setCurrentRow(i);
                break;
            }
        }
        // The information is looked up by the stock's name and not by the selected row, so it
        // belongs to the name that was set even when no row matches it.
        ShowPieceInfo(piece_txt->text());
    }
    Busy = 0;
}

// Checking the button runs paper_opt_Click, which fills the lists for a form opened without a
// stock. Once a kind is checked, further calls change nothing, so the user's choice survives each
// activation.
void PieceSelectForm::Form_Activate()
{
    if (!paper_opt[1]->isChecked() && !paper_opt[2]->isChecked())
        paper_opt[1]->setChecked(true);
}

void PieceSelectForm::paper_opt_Click(int index)
{
    if (Busy || !paper_opt[index]->isChecked())
        return;
    Busy = 1;
    ListFile = GetSystemDir() + QString::fromUtf16(pendrel::MainStockCatalogue);
    LoadProductList(QString::fromUtf16(index == 2 ? ContinuousProducts : CutSheetProducts));
    // Busy is still set while waiting events run, so a list handler started by one of them does
    // not begin a second load.
    pendrel::DoEvents();
    LoadPieceList(product_cbo->currentText());
    Busy = 0;
}

void PieceSelectForm::product_cbo_Click()
{
    // This stands before the Busy check so that the title also follows a product selected by code.
    setWindowTitle(product_cbo->currentText() == QStringView(EnvelopeCategory)
                       ? QStringLiteral("Envelope Types")
                       : QStringLiteral("Label Types"));
    if (Busy)
        return;
    Busy = 1;
    if (!trimSpaces(product_cbo->currentText()).isEmpty()) {
        // With Busy set, loading selects the first row without making it the current stock; the
        // lines below do that and show its information. A product without pieces leaves the
        // current stock unchanged.
        LoadPieceList(product_cbo->currentText());
        if (QListWidgetItem* row = piece_lst->currentItem()) {
            const QString name = row->text();
            setCurrentStock(name);
            ShowPieceInfo(name);
        }
    } else {
        piece_lst->clear();
    }
    Busy = 0;
}

void PieceSelectForm::piece_lst_Click()
{
    if (!Busy) {
        Busy = 1;
        if (QListWidgetItem* row = piece_lst->currentItem()) {
            const QString name = row->text();
            setCurrentStock(name);
            ShowPieceInfo(name);
        }
        Busy = 0;
    }
    // This part runs even while Busy is set, so the size boxes appear or vanish with the selected
    // row, whether the user or a list load selected it.
    const QListWidgetItem* row = piece_lst->currentItem();
    if (row && row->text() == kCustomEnvelope) {
        FrameCustomSize->show();
        FrameCustomSize->raise();
    } else {
        FrameCustomSize->hide();
    }
}

// The caller must have set ListFile. Signals are blocked while the box is refilled, and the
// handler is then called once by hand, after the blocker's scope has ended. If Busy is not set,
// that call loads the pieces as well.
void PieceSelectForm::LoadProductList(const QString& section)
{
    const QStringList products =
        readList(ListFile, section, QStringLiteral("product"), MaxProducts);
    product_cbo->hide();
    {
        const QSignalBlocker quiet(product_cbo);
        product_cbo->clear();
        product_cbo->addItems(products);
        product_cbo->setCurrentIndex(-1);
        if (!products.isEmpty())
            product_cbo->setCurrentIndex(0);
    }
    if (!products.isEmpty())
        product_cbo_Click();
    product_cbo->show();
}

// Follows the same pattern as the products: a silent refill, then one call of the row handler. An
// empty section leaves the list empty and the handler is not called.
void PieceSelectForm::LoadPieceList(const QString& section)
{
    const QStringList pieces =
        readList(ListFile, section, QStringLiteral("Piece"), MaxPiecesPerProduct);
    piece_lst->hide();
    {
        const QSignalBlocker quiet(piece_lst);
        piece_lst->clear();
        piece_lst->addItems(pieces);
        if (!pieces.isEmpty())
            piece_lst->setCurrentRow(0);
    }
    if (!pieces.isEmpty())
        piece_lst_Click();
    piece_lst->show();
}

void PieceSelectForm::ShowPieceInfo(const QString& pieceName)
{
    // StockDetails counts its fields from 1, so 2, 6 and 7 are the piece size, the pieces across
    // and down, and the page size as text. With an empty entry all three labels become blank.
    const StockDetails details =
        SplitDetails(IniGetString(ListFile, QStringLiteral("Details"), pieceName, QString()));
    piece_information_frame->hide();
    // The type comes from the stock's name and not from the catalogue entry: "Size 10 - Envelope"
    // gives "Envelope".
    type_txt->setText(StrAfterLast(pieceName, QStringLiteral(" - ")));
    size_txt->setText(details[2]);
    layout_txt->setText(details[6]);
    page_size_txt->setText(details[7]);
    piece_information_frame->show();
    if (FrameCustomSize->isVisible())
        FrameCustomSize->raise();
}

// LeadingNumber leaves 0 when the text does not begin with a number, so one test turns away blank,
// zero, negative and non-numeric input. Text after the number is accepted: "4.5 in" counts as 4.5.
bool PieceSelectForm::checkCustomSize(QLineEdit* box, const QString& message)
{
    double number = 0;
    LeadingNumber(box->text(), number);
    if (number > 0)
        return true;
    pendrel::MsgBox(message, pendrel::vbOKOnly, QStringLiteral("Error"));
    box->setFocus();
    return false;
}

// Each early return leaves the dialog open and the accepted flag unset, so the user can correct
// the size or cancel. The flag is set only after a needed size file has been written.
void PieceSelectForm::ok_btn_Click()
{
    const QListWidgetItem* row = piece_lst->currentItem();
    const bool custom = row && row->text() == kCustomEnvelope;
    if (custom) {
        if (!checkCustomSize(TextCustomWidth,
                             QStringLiteral("You must enter a positive number for custom width")))
            return;
        if (!checkCustomSize(TextCustomHeight,
                             QStringLiteral("You must enter a positive number for custom height")))
            return;
    }
    // The size file changes only for a custom envelope whose size was
    // checked, so choosing another stock can never spoil it.
    if (custom && currentStock() == kCustomEnvelope) {
        double width = 0;
        double height = 0;
        LeadingNumber(TextCustomWidth->text(), width);
        LeadingNumber(TextCustomHeight->text(), height);
        QString reason;
        if (!WriteCustomEnvelope(width, height, &reason)) {
            pendrel::MsgBox(QStringLiteral("The custom envelope size could not be saved: ")
                                + reason,
                            pendrel::vbOKOnly, QStringLiteral("Error"));
            return;
        }
    }
    // The flag must be set before accept() ends the modal loop, because ShowPieceSelect reads it
    // as soon as exec returns.
    setAccepted(true);
    accept();
}

void PieceSelectForm::cancel_btn_Click()
{
    reject();
}

// Cancel arrives here through cancel_btn_Click, and Esc through QDialog's own key handling, so the
// flag is cleared in one place for both.
void PieceSelectForm::reject()
{
    setAccepted(false);
    QDialog::reject();
}

// Fills the lists when the form is shown, whether or not the window has become the active one by
// then.
void PieceSelectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// Qt sends this event when the window loses activation as well as when it gains it, hence the
// second test.
void PieceSelectForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void PieceSelectForm::closeEvent(QCloseEvent* event)
{
    // The close box counts as Cancel.
    setAccepted(false);
    QDialog::closeEvent(event);
}

// Keys released in the product box run its handler even when the index did not change. The event
// is then passed on, so the box still handles the key itself.
bool PieceSelectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == product_cbo && event->type() == QEvent::KeyRelease)
        product_cbo_Click();
    return QDialog::eventFilter(watched, event);
}

} // namespace vulbl
