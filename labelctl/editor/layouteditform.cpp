/*
 * Lets the user arrange up to eight items on a piece by dragging boxes, pulling handles, typing
 * inches or stepping spin bars. The boxes hold the geometry in twips, and the handles, position
 * texts and menu marks are refreshed from them. Writing a position text is itself an input:
 * textChanged applies it to the selected box, so SelectedItem has to be right before a text is
 * filled in. On the first show, Activate fits the window to the piece and normalizes the items;
 * until then Loading holds back handles and texts. OK and Cancel record the answer and close.
 */
#include "labelctl/editor/layouteditform.h"

#include "labelctl/engine/olecolor.h"
#include "labelctl/support/strlib.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace vulbl {

using namespace editor;
using pendrel::setGeometryTwips;
using pendrel::TwipsPerPixel;

namespace {

constexpr int kHandleSize = 90;
constexpr int kShownMinimum = 700;
// The position panel's share of the window's width as designed, and where
// the panel itself begins: 120 twips off the window's left edge, as the
// piece keeps 120 twips below the menus, so that its captions never stand
// against the edge.
constexpr int kPanelRoom = 3255;
constexpr int kPanelLeft = 120;
const QColor kBoxGrey = oleToColor(0x00C0C0C0);
// OLE colours hold blue in the high byte and red in the low one, so 0x00FFCCCC is a pale blue: red
// CC, green CC, blue FF.
const QColor kPictureBlue = oleToColor(0x00FFCCCC);

// Indexed by item number, which starts at 1; entry 0 only fills the gap.
const char* const kItemNames[9] = {"",       "Address", "Return Address",
                                   "Item 3", "Item 4",  "Stamp Placeholder",
                                   "Item 6", "Item 7",  "Bar Code"};

double toTwips(double pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace

// ---------------------------------------------------------------- ItemBox

ItemBox::ItemBox(PieceLayoutEditForm* form, int index, QWidget* parent)
    : QWidget(parent), mForm(form), mIndex(index), mBackground(kBoxGrey)
{
    QWidget::setVisible(false);
}

// The exact values are kept as given, fractions and negative sizes included, and only the widget
// is held at 0 or more. Later steps read mGeometry, so rounding to pixels does not add up over a
// long drag.
void ItemBox::setGeometryTwips(const BoxGeometry& geometry)
{
    mGeometry = geometry;
    pendrel::setGeometryTwips(this, geometry.left, geometry.top, std::max(0.0, geometry.width),
                     std::max(0.0, geometry.height));
}

void ItemBox::setCaption(const QString& caption)
{
    if (caption == mCaption)
        return;
    mCaption = caption;
    update();
    if (mForm->SelectedItem == mIndex)
        mForm->ShowItemGeometry(mIndex);
}

void ItemBox::setAlignment(int alignment)
{
    mAlignment = alignment;
    update();
}

void ItemBox::setBorder(int border)
{
    mBorder = border;
    update();
}

// The choice is kept apart from the widget's own visibility, since Qt's isVisible stays false
// while the parent window is hidden.
void ItemBox::setShown(bool shown)
{
    mShown = shown;
    QWidget::setVisible(shown);
}

void ItemBox::setBoxFont(const QFont& font)
{
    mFont = font;
    update();
}

void ItemBox::setForeColor(int32_t color)
{
    mForeColor = color;
    update();
}

void ItemBox::setBackground(const QColor& color)
{
    mBackground = color;
    update();
}

void ItemBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), mBackground);
    painter.setFont(mFont);
    painter.setPen(oleToColor(static_cast<OleColor>(mForeColor)));
    int flags = Qt::AlignTop | Qt::TextWordWrap;
    // The numbers follow the order of the Format menu: 0 is left, 1 is right and 2 is centre.
    flags |= mAlignment == 0 ? Qt::AlignLeft : mAlignment == 2 ? Qt::AlignHCenter : Qt::AlignRight;
    painter.drawText(rect(), flags, mCaption);
    if (mBorder == 1) {
        painter.setPen(Qt::black);
        // With a one-pixel pen drawRect reaches one pixel past the given width and height, so the
        // last column and row are taken off to keep the line inside the box.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Positions are measured from the box's own corner, which is what itemMouseMove needs to tell how
// far the pointer has run ahead of the box.
void ItemBox::mousePressEvent(QMouseEvent* event)
{
    mForm->itemMouseDown(mIndex, event->button(), toTwips(event->position().x()),
                         toTwips(event->position().y()), event->globalPosition().toPoint());
}

void ItemBox::mouseMoveEvent(QMouseEvent* event)
{
    mForm->itemMouseMove(mIndex, toTwips(event->position().x()), toTwips(event->position().y()));
}

void ItemBox::mouseReleaseEvent(QMouseEvent* event)
{
    mForm->itemMouseUp(mIndex);
    // The release of the left button selects the box it pressed, wherever
    // the pointer went: a drag whose box stopped at the piece's edge while
    // the pointer went on still shows the box's new place in the position
    // boxes, which the spin bars step from.
    if (event->button() == Qt::LeftButton)
        mForm->lbl_Click(mIndex);
}

void ItemBox::mouseDoubleClickEvent(QMouseEvent*)
{
    mForm->BeginTextEdit(mIndex);
}

// ---------------------------------------------------------------- Handle

Handle::Handle(PieceLayoutEditForm* form, int index, QWidget* parent)
    : QWidget(parent), mForm(form), mIndex(index)
{
    // Handles are numbered row by row from the top left: 1 to 3 on top, 4 and 5 at the sides, 6 to
    // 8 below. Number 0 takes the default branch and stays hidden, because PlaceHandles shows only
    // 1 to 8.
    switch (index) {
    case 1:
    case 8:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 3:
    case 6:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 2:
    case 7:
        setCursor(Qt::SizeVerCursor);
        break;
    case 4:
    case 5:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        break;
    }
    setGeometryTwips(this, 0, 0, kHandleSize, kHandleSize);
    hide();
}

void Handle::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void Handle::mousePressEvent(QMouseEvent*)
{
    mForm->handleMouseDown(mIndex);
}

void Handle::mouseMoveEvent(QMouseEvent* event)
{
    mForm->handleMouseMove(mIndex, toTwips(event->position().x()), toTwips(event->position().y()));
}

void Handle::mouseReleaseEvent(QMouseEvent*)
{
    mForm->handleMouseUp(mIndex);
}

// ---------------------------------------------------------------- the window

PieceLayoutEditForm::PieceLayoutEditForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Piece Layout"));
    // Asks for a title bar without a close button, so the dialog ends through its own buttons or
    // through Escape, which arrives in reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kBoxGrey);
    setPalette(grey);
    setAutoFillBackground(true);
    QFont windowFont(QStringLiteral("Arial"));
    windowFont.setPointSizeF(8.25);
    windowFont.setBold(true);
    setFont(windowFont);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the window's size to its contents, so FitWindowToPiece only has to give client a fixed
    // size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    menu_bar = new QMenuBar(this);
    layout->setMenuBar(menu_bar);
    format_mnu = menu_bar->addMenu(QStringLiteral("F&ormat"));
    const char* justify[3] = {"&Left Justify", "&Right Justify", "&Center Justify"};
    for (int i = 0; i < 3; ++i) {
        format_justify_mnu[i] = format_mnu->addAction(QString::fromLatin1(justify[i]));
        format_justify_mnu[i]->setCheckable(true);
        // The triggered signal comes when the user picks an entry, not from setChecked, so
        // SetFormatMarks can set the marks without changing the item.
        connect(format_justify_mnu[i], &QAction::triggered, this, [this, i] { formatJustify(i); });
    }
    format_mnu->addSeparator();
    const char* align[3] = {"&Top Alignment", "&Middle Alignment", "&Bottom Alignment"};
    for (int i = 0; i < 3; ++i) {
        format_alignment_mnu[i] = format_mnu->addAction(QString::fromLatin1(align[i]));
        format_alignment_mnu[i]->setCheckable(true);
        connect(format_alignment_mnu[i], &QAction::triggered, this,
                [this, i] { formatAlignment(i); });
    }
    format_mnu->addSeparator();
    format_borders_mnu = format_mnu->addAction(QStringLiteral("Borders"));
    format_borders_mnu->setCheckable(true);
    connect(format_borders_mnu, &QAction::triggered, this, [this] { formatBorders(); });

    display_mnu = menu_bar->addMenu(QStringLiteral("&Display"));
    // Items 4, 6, 7 and 8 have no entry here and so no action, which is why displayMenuOpened
    // tests each pointer.
    const std::pair<int, const char*> entries[] = {
        {1, "&Address"}, {2, "&Return Address"}, {3, "&Image"}, {5, "&Stamp Placeholder"}};
    for (const auto& [index, text] : entries) {
        QAction* action = display_mnu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        display_item_mnu[index] = action;
        connect(action, &QAction::triggered, this, [this, index] { displayItem(index); });
    }
    connect(display_mnu, &QMenu::aboutToShow, this, [this] { displayMenuOpened(); });

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    layout->addWidget(client);

    piece_frame = new QWidget(client);
    piece_frame->setObjectName(QStringLiteral("piece_frame"));
    QPalette white = piece_frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    piece_frame->setPalette(white);
    piece_frame->setAutoFillBackground(true);
    for (int i = 1; i <= 8; ++i)
        item[i] = new ItemBox(this, i, piece_frame);
    for (int i = 0; i <= 8; ++i)
        dot[i] = new Handle(this, i, piece_frame);

    position_frame = new QFrame(client);
    position_frame->setObjectName(QStringLiteral("position_frame"));
    setGeometryTwips(position_frame, 0, 0, kPanelRoom - kPanelLeft, 975);
    item_lbl = new QLabel(position_frame);
    item_lbl->setAlignment(Qt::AlignHCenter);
    setGeometryTwips(item_lbl, 0, 30, kPanelRoom - kPanelLeft, 225);
    // The captions and the strips of each half of the panel.
    std::array<QList<QWidget*>, 2> captions;
    std::array<QList<QWidget*>, 2> strips;
    // Builds one caption, text box and spin bar at the given place, in twips. A strip left of 1000
    // belongs to the left half of the panel, any other to the right half, whose captions start at
    // 1395.
    auto addBox = [&](const char* label, double x, double y, QLineEdit*& box, QScrollBar*& bar) {
        // Each caption stands at the left of its half of the panel.
        const int half = x < 1000 ? 0 : 1;
        auto* caption = new QLabel(QString::fromLatin1(label), position_frame);
        const double captionLeft = half == 0 ? 0 : 1395;
        setGeometryTwips(caption, captionLeft, y + 30, x - captionLeft, 225);
        captions[half].append(caption);
        auto* strip = new QFrame(position_frame);
        strips[half].append(strip);
        QPalette stripWhite = strip->palette();
        stripWhite.setColor(QPalette::Window, Qt::white);
        strip->setPalette(stripWhite);
        strip->setAutoFillBackground(true);
        setGeometryTwips(strip, x, y, 945, 300);
        box = new QLineEdit(strip);
        box->setFrame(false);
        setGeometryTwips(box, 15, 30, 690, 225);
        box->installEventFilter(this);
        // The lambda copies the pointer, already assigned above, so each signal names its own box.
        // It runs for setText as well as for typing.
        connect(box, &QLineEdit::textChanged, this, [this, box] { applyPositionText(box); });
        bar = new QScrollBar(Qt::Vertical, strip);
        // The bar serves as a pair of arrows: it rests at 0, a click gives -50 for up or 50 for
        // down, and spinChanged puts it back to 0.
        bar->setRange(-50, 50);
        bar->setSingleStep(50);
        bar->setPageStep(50);
        bar->setValue(0);
        setGeometryTwips(bar, 705, 8, 225, 285);
        QScrollBar* self = bar;
        connect(bar, &QScrollBar::valueChanged, this,
                [this, self](int value) { spinChanged(self, value); });
    };
    // The strips sit at 420 and 2160 twips.
    addBox("Top:", 420, 300, top_txt, top_scr);
    addBox("Height:", 2160, 300, height_txt, height_scr);
    addBox("Left:", 420, 630, left_txt, left_scr);
    addBox("Width:", 2160, 630, width_txt, width_scr);
    // Captions that need more room in the font in use than the design gives
    // them move the strips of their half, and all that lies to the right,
    // as much further; the panel widens by as much.
    const int captionGap = pendrel::twipsToPixels(60);
    int widened = 0;
    // This works in pixels. A caption at 0 that wants 30 with a gap of 4 needs 34, so a strip at
    // 28 moves by 6. The right half is measured after the left has pushed it along, and its own
    // shift comes on top.
    for (int half = 0; half < 2; ++half) {
        int need = 0;
        for (QWidget* caption : captions[half])
            need = std::max(need, caption->x() + caption->sizeHint().width() + captionGap);
        const int shift = std::max(0, need - strips[half].first()->x());
        for (QWidget* caption : captions[half])
            caption->resize(caption->width() + shift, caption->height());
        for (int later = half; later < 2; ++later) {
            for (QWidget* strip : strips[later])
                strip->move(strip->x() + shift, strip->y());
            if (later > half)
                for (QWidget* caption : captions[later])
                    caption->move(caption->x() + shift, caption->y());
        }
        widened += shift;
    }
    position_frame->resize(position_frame->width() + widened, position_frame->height());
    item_lbl->resize(position_frame->width(), item_lbl->height());

    button_frame = new QFrame(client);
    button_frame->setObjectName(QStringLiteral("button_frame"));
    setGeometryTwips(button_frame, 0, 0, 2535, 1095);
    ok_btn = new QPushButton(QStringLiteral("OK"), button_frame);
    setGeometryTwips(ok_btn, 120, 240, 1140, 350);
    ok_btn->setDefault(true);
    cancel_btn = new QPushButton(QStringLiteral("Cancel"), button_frame);
    setGeometryTwips(cancel_btn, 1320, 240, 1140, 350);
    connect(ok_btn, &QPushButton::clicked, this, [this] { ok_btn_Click(); });
    connect(cancel_btn, &QPushButton::clicked, this, [this] { cancel_btn_Click(); });

    edit_txt = new QPlainTextEdit(piece_frame);
    edit_txt->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
    edit_txt->setFrameShape(QFrame::NoFrame);
    edit_txt->hide();
    edit_txt->installEventFilter(this);
    // Only changes made while the editor is open reach the item; BeginTextEdit fills the editor
    // while it is hidden, and nothing is echoed back.
    connect(edit_txt, &QPlainTextEdit::textChanged, this, [this] {
        if (edit_txt->isVisible() && hasSelection())
            selected()->setCaption(edit_txt->toPlainText());
    });

    // Load.
    Loading = true;
    // The panel's real width is used, after any widening, plus its left margin and the 2535 twips
    // of the buttons. Without widening this is about 2535 + 120 + 3135 = 5790.
    MinClientWidth =
        2535 + kPanelLeft + pendrel::pixelsToTwips(double(position_frame->width()));
    HideHandles();
    item[3]->setBackground(kPictureBlue);
}

// SelectedItem may lie outside 1 to 8: displayItem sets it to 9 when no item is shown. Code that
// acts on the selection asks here first.
bool PieceLayoutEditForm::hasSelection() const
{
    return SelectedItem >= 1 && SelectedItem <= 8;
}

ItemBox* PieceLayoutEditForm::selected() const
{
    return hasSelection() ? item[SelectedItem] : nullptr;
}

void PieceLayoutEditForm::beep()
{
    ++beeps;
    QApplication::beep();
}

// The height is made up of 120 above the piece, the piece itself and 1095 for the button frame;
// the position panel ends 120 sooner. A piece narrower than MinClientWidth is centred: 5000 in
// 5790 starts at 395.
void PieceLayoutEditForm::FitWindowToPiece()
{
    const int pw = static_cast<int>(pendrel::roundHalfEven(pieceWidthTwips));
    const int ph = static_cast<int>(pendrel::roundHalfEven(pieceHeightTwips));
    const int innerWidth = std::max(pw, MinClientWidth);
    const int innerHeight = ph + 975 + 240;
    const int pieceLeft = pw < MinClientWidth ? (innerWidth - pw) / 2 : 0;
    client->setFixedSize(pendrel::twipsToPixels(innerWidth), pendrel::twipsToPixels(innerHeight));
    setGeometryTwips(piece_frame, pieceLeft, 120, pw, ph);
    setGeometryTwips(position_frame, kPanelLeft, ph + 120,
                     pendrel::pixelsToTwips(double(position_frame->width())), 975);
    setGeometryTwips(button_frame, innerWidth - 2535, ph + 120, 2535, 1095);
    adjustSize();
    pendrel::DoEvents();
}

void PieceLayoutEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!mActivated) {
        mActivated = true;
        Activate();
    }
}

void PieceLayoutEditForm::Activate()
{
    data_was_accepted_chk = false;

    // A window not wholly on its screen (a caller's -1 position among them)
    // is centred on it.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const QRect frame = frameGeometry();
        const bool onScreen = frame.top() >= area.top() && frame.left() >= area.left()
                              && frame.bottom() < area.bottom() && frame.right() < area.right();
        if (!onScreen)
            move(area.left() + (area.width() - frame.width()) / 2,
                 area.top() + (area.height() - frame.height()) / 2);
    }

    // Loading is still set, so these clicks only move the focus and the format marks; handles and
    // position texts stay as they were.
    for (int i = 1; i <= 8; ++i) {
        pendrel::DoEvents();
        lbl_Click(i);
    }
    itemMouseDown(1, Qt::NoButton, 0, 0, QPoint());
    itemMouseUp(1);
    lbl_Click(1);
    FitWindowToPiece();
    NormalizeItems();
}

// Shows index as the selected item but does not set SelectedItem. Once loading is over callers set
// it first, because the texts written by ShowItemGeometry are applied to whatever SelectedItem
// names.
void PieceLayoutEditForm::lbl_Click(int index)
{
    if (index < 1 || index > 8)
        return;
    // Takes the focus from a position box or the text editor if one has it, which sets off their
    // FocusOut handling in eventFilter.
    ok_btn->setFocus();
    PlaceHandles(index);
    ShowItemGeometry(index);
    SetFormatMarks(index);
}

void PieceLayoutEditForm::PlaceHandles(int index)
{
    if (Loading || index < 1 || index > 8)
        return;
    const BoxGeometry g = item[index]->geometryTwips();
    // Entry k is the centre of handle k; half the handle size is taken off below. A box at left
    // 300 and 600 wide has handle 2 centred at 600, so the handle's left side is at 555.
    const double points[9][2] = {{0, 0},
                                 {g.left, g.top},
                                 {g.left + g.width / 2, g.top},
                                 {g.left + g.width, g.top},
                                 {g.left, g.top + g.height / 2},
                                 {g.left + g.width, g.top + g.height / 2},
                                 {g.left, g.top + g.height},
                                 {g.left + g.width / 2, g.top + g.height},
                                 {g.left + g.width, g.top + g.height}};
    for (int k = 1; k <= 8; ++k) {
        dot[k]->hide();
        setGeometryTwips(dot[k], points[k][0] - kHandleSize / 2.0, points[k][1] - kHandleSize / 2.0,
                         kHandleSize, kHandleSize);
    }
    // The order of raising matters: the box goes above its neighbours, then the handles above the
    // box, which would otherwise cover their inner halves.
    item[index]->raise();
    for (int k = 1; k <= 8; ++k) {
        dot[k]->show();
        dot[k]->raise();
    }
}

void PieceLayoutEditForm::HideHandles()
{
    for (Handle* handle : dot)
        handle->hide();
}

void PieceLayoutEditForm::ShowItemGeometry(int index)
{
    if (Loading || index < 1 || index > 8)
        return;
    // Copied before the first setText: a text that changes goes back through applyPositionText and
    // may round the item's stored value, while the later texts still come from this copy.
    const BoxGeometry g = item[index]->geometryTwips();
    top_txt->setText(TwipsToInchesText(g.top, EditorScale));
    left_txt->setText(TwipsToInchesText(g.left, EditorScale));
    height_txt->setText(TwipsToInchesText(g.height, EditorScale));
    width_txt->setText(TwipsToInchesText(g.width, EditorScale));
}

void PieceLayoutEditForm::StopMove()
{
    Moving = false;
    GrabX = 0;
    GrabY = 0;
}

void PieceLayoutEditForm::NormalizeItems()
{
    for (int i = 1; i <= 8; ++i) {
        pendrel::DoEvents();
        // Set before the texts below, which are applied to the selected item. PlaceHandles does
        // nothing yet because Loading is still true.
        SelectedItem = i;
        const BoxGeometry g = NormalizeBox(item[i]->geometryTwips(), pieceWidthTwips,
                                           pieceHeightTwips, EditorScale);
        item[i]->setGeometryTwips(g);
        // The pass goes through the position boxes, which keep the last box's
        // values until a box is selected.
        width_txt->setText(TwipsToInchesText(g.width, EditorScale));
        height_txt->setText(TwipsToInchesText(g.height, EditorScale));
        top_txt->setText(TwipsToInchesText(g.top, EditorScale));
        left_txt->setText(TwipsToInchesText(g.left, EditorScale));
    }
    // Cleared before the click on item 1, since PlaceHandles and ShowItemGeometry return at once
    // while it is set.
    Loading = false;
    if (item[1]->shown()) {
        SelectedItem = 1;
        item[1]->raise();
        lbl_Click(1);
    }
    // Recorded last, after normalizing and the trip through the texts, so these are the values the
    // user starts from and not those the items came with.
    for (int i = 1; i <= 8; ++i)
        OpenedGeometry[size_t(i)] = item[i]->geometryTwips();
    Opened = true;
}

void PieceLayoutEditForm::SetFormatMarks(int index)
{
    if (index < 1 || index > 8)
        return;
    for (int i = 0; i < 3; ++i) {
        format_justify_mnu[i]->setChecked(item[index]->alignment() == i);
        format_alignment_mnu[i]->setChecked(VerticalAlign[index] == i);
    }
    format_borders_mnu->setChecked(item[index]->border() != 0);
}

void PieceLayoutEditForm::BeginTextEdit(int index)
{
    if (index < 1 || index > 8)
        return;
    ItemBox* box = item[index];
    // Hidden first so that setPlainText below does not count as an edit: the textChanged handler
    // writes to the selected item only while the editor is visible.
    edit_txt->hide();
    const BoxGeometry g = box->geometryTwips();
    setGeometryTwips(edit_txt, g.left, g.top, g.width, g.height);
    edit_txt->setFont(box->boxFont());
    QPalette colours = edit_txt->palette();
    colours.setColor(QPalette::Base, kBoxGrey);
    colours.setColor(QPalette::Text, oleToColor(static_cast<OleColor>(box->foreColor())));
    edit_txt->setPalette(colours);
    edit_txt->setPlainText(box->caption());
    edit_txt->show();
    edit_txt->raise();
    edit_txt->setFocus();
    HideHandles();
}

void PieceLayoutEditForm::itemMouseDown(int index, Qt::MouseButton button, double x, double y,
                                        const QPoint& globalPos)
{
    item_lbl->setText(QString::fromLatin1(kItemNames[index]));
    Moving = true;
    SelectedItem = index;
    GrabX = x;
    GrabY = y;
    for (int k = 1; k <= 8; ++k)
        dot[k]->hide();
    item[index]->raise();
    // The drag is dropped before the menu opens, so the box does not follow the pointer, and
    // lbl_Click sets the marks the menu is about to show.
    if (button == Qt::RightButton) {
        StopMove();
        lbl_Click(index);
        format_mnu->popup(globalPos);
    }
}

void PieceLayoutEditForm::itemMouseMove(int index, double x, double y)
{
    if (!Moving || index != SelectedItem)
        return;
    const BoxGeometry g = item[index]->geometryTwips();
    double left = 0;
    double top = 0;
    // The pointer is measured inside the box, which moves along with it, so the difference is only
    // what is still to go. Grabbed at 150 and now at 210, the box moves 60 and the pointer is at
    // 150 again, unless the edge stops the box. The position texts wait for the release.
    DragMove(left, top, g, x - GrabX, y - GrabY, pieceWidthTwips, pieceHeightTwips);
    item[index]->setGeometryTwips({left, top, g.width, g.height});
}

void PieceLayoutEditForm::itemMouseUp(int index)
{
    StopMove();
    SetFormatMarks(index);
}

void PieceLayoutEditForm::handleMouseDown(int)
{
    Resizing = true;
    ResizeBusy = false;
}

void PieceLayoutEditForm::handleMouseMove(int index, double x, double y)
{
    if (!Resizing || ResizeBusy || !hasSelection())
        return;
    // While this is set, a mouse event that comes in as the box and handles are being moved is
    // turned away.
    ResizeBusy = true;
    // Here x and y count from the handle's own corner. PlaceHandles then sets the handle on the
    // new geometry, so the next event is measured from there.
    selected()->setGeometryTwips(ResizeStep(index, selected()->geometryTwips(), x, y,
                                            pieceWidthTwips, pieceHeightTwips));
    PlaceHandles(SelectedItem);
    ResizeBusy = false;
}

void PieceLayoutEditForm::handleMouseUp(int index)
{
    Resizing = false;
    if (!hasSelection())
        return;
    const BoxGeometry g = selected()->geometryTwips();
    // Only the values this handle can change are rewritten: handle 7 touches the height alone,
    // handle 1 all four. A changed text goes back through applyPositionText, so the item takes on
    // the value as shown.
    if (index >= 1 && index <= 3) {
        top_txt->setText(TwipsToInchesText(g.top, EditorScale));
        height_txt->setText(TwipsToInchesText(g.height, EditorScale));
    }
    if (index >= 6 && index <= 8)
        height_txt->setText(TwipsToInchesText(selected()->geometryTwips().height, EditorScale));
    if (index == 1 || index == 4 || index == 6) {
        left_txt->setText(TwipsToInchesText(selected()->geometryTwips().left, EditorScale));
        width_txt->setText(TwipsToInchesText(selected()->geometryTwips().width, EditorScale));
    }
    if (index == 3 || index == 5 || index == 8)
        width_txt->setText(TwipsToInchesText(selected()->geometryTwips().width, EditorScale));
}

// Runs for each change of a position text, typed or set by code. Text that cannot be read leaves
// the item alone, and no limit is applied here: positionKeyUp and spinChanged see to that.
void PieceLayoutEditForm::applyPositionText(QLineEdit* box)
{
    if (!hasSelection())
        return;
    bool ok = false;
    const double inches = ReadInches(box->text(), &ok);
    if (ok) {
        BoxGeometry g = selected()->geometryTwips();
        const double twips = InchesToTwips(static_cast<float>(inches), EditorScale);
        if (box == top_txt)
            g.top = twips;
        else if (box == left_txt)
            g.left = twips;
        else if (box == height_txt)
            g.height = twips;
        else
            g.width = twips;
        selected()->setGeometryTwips(g);
    }
    PlaceHandles(SelectedItem);
}

void PieceLayoutEditForm::showKeptValue(QLineEdit* box)
{
    if (!hasSelection())
        return;
    bool ok = false;
    ReadInches(box->text(), &ok);
    if (ok)
        return;
    // A text that is no number (a lone "." or nothing left after Backspace)
    // was never applied: the box shows again what the item keeps, which is
    // also what OK writes back.
    const BoxGeometry g = selected()->geometryTwips();
    const double twips = box == top_txt      ? g.top
                         : box == left_txt   ? g.left
                         : box == height_txt ? g.height
                                             : g.width;
    box->setText(TwipsToInchesText(twips, EditorScale));
}

// By the time a key is released, applyPositionText has already applied what was typed. This step
// brings the text within 0 and its maximum, and setText then applies the corrected value.
void PieceLayoutEditForm::positionKeyUp(QLineEdit* box)
{
    if (!hasSelection())
        return;
    auto room = [this](double twips) { return RoomInches(twips, EditorScale); };
    // A text the check leaves as it is stays untouched, with its caret and
    // selection: the release of Shift+Home or Ctrl+A keeps what it selected
    // for the next key to replace.
    auto validate = [box](double maximum) {
        const QString typed = box->text();
        const QString text = ValidateBox(typed, 0, maximum);
        if (text == typed)
            return;
        const int caret = box->cursorPosition();
        box->setText(text);
        // A whole number gets its point with the caret left before it, so
        // that the next digit still joins the whole part ("1" then "2" makes
        // "12.", not "1.2") and a backspace takes the digit, not the point.
        // Any other change puts the caret at the end.
        box->setCursorPosition(text == typed + u'.' ? caret : int(text.size()));
    };
    BoxGeometry g = selected()->geometryTwips();
    if (box == top_txt) {
        // A position may be at most what the box leaves free: on a piece 4320 high, a box of 1440
        // leaves 2880 twips for the top.
        validate(room(pieceHeightTwips - g.height));
    } else if (box == left_txt) {
        validate(room(pieceWidthTwips - g.width));
    } else if (box == height_txt) {
        // A size may take the whole piece whatever the position is, so FixFarEdge then settles the
        // two together and the position text is written too.
        validate(room(pieceHeightTwips));
        // Read again, because validate may have changed the item through setText.
        g = selected()->geometryTwips();
        FixFarEdge(g.top, g.height, pieceHeightTwips);
        selected()->setGeometryTwips(g);
        top_txt->setText(PlaceText(g.top, g.height, pieceHeightTwips, EditorScale));
    } else if (box == width_txt) {
        validate(room(pieceWidthTwips));
        g = selected()->geometryTwips();
        FixFarEdge(g.left, g.width, pieceWidthTwips);
        selected()->setGeometryTwips(g);
        left_txt->setText(PlaceText(g.left, g.width, pieceWidthTwips, EditorScale));
    }
}

void PieceLayoutEditForm::spinChanged(QScrollBar* bar, int value)
{
    // Setting the bar back to 0 runs this once more with 0, which applies the
    // box value again (clamping it for a size); deeper re-entry is refused.
    if (mSpinDepth > 1 || !hasSelection())
        return;
    ++mSpinDepth;
    const BoxGeometry g = selected()->geometryTwips();
    // The most a value may be where the box has that room.
    auto room = [this](double twips) { return RoomInches(twips, EditorScale); };
    auto step = [this](QLineEdit* box, int delta, double maximum) {
        const StepResult result = StepBoxValue(StrToSingle(box->text()), delta, 0, maximum);
        if (result.clamped)
            beep();
        box->setText(result.text);
    };
    auto valueOf = [this](QLineEdit* box) {
        return InchesToTwips(static_cast<float>(StrToSingle(box->text())), EditorScale);
    };

    if (bar == top_scr || bar == left_scr) {
        const bool vertical = bar == top_scr;
        QLineEdit* box = vertical ? top_txt : left_txt;
        // The sign is turned because the up arrow gives -50 and has to raise the value. The nested
        // call with 0 skips this step.
        if (value != 0)
            step(box, -value,
                 vertical ? room(pieceHeightTwips - g.height) : room(pieceWidthTwips - g.width));
        bar->setValue(0);
        // The item is read again because step has already changed it through the text; g still
        // holds the geometry from before.
        BoxGeometry now = selected()->geometryTwips();
        (vertical ? now.top : now.left) = valueOf(box);
        selected()->setGeometryTwips(now);
        PlaceHandles(SelectedItem);
    } else {
        const bool vertical = bar == height_scr;
        QLineEdit* posBox = vertical ? top_txt : left_txt;
        QLineEdit* sizeBox = vertical ? height_txt : width_txt;
        const double piece = vertical ? pieceHeightTwips : pieceWidthTwips;
        const double pos = vertical ? g.top : g.left;
        const double size = vertical ? g.height : g.width;
        BoxGeometry now;
        // A value of -50 asks for growth. With a piece of 4320, a size of 1440 and a position of
        // 2880 there is no room left (4320 - 1440 <= 2880), so this click only moves the box back
        // and a later one can enlarge it.
        if (value == -50 && piece - size <= pos) {
            // The box already ends on the piece's edge: it moves back instead.
            step(posBox, -50, room(piece - size));
            now = selected()->geometryTwips();
            (vertical ? now.top : now.left) = valueOf(posBox);
            selected()->setGeometryTwips(now);
        } else {
            // Unlike typing, stepping a size keeps the position, so the limit is the room from
            // there to the piece's edge.
            step(sizeBox, -value, room(piece - pos));
            now = selected()->geometryTwips();
            (vertical ? now.height : now.width) = valueOf(sizeBox);
            selected()->setGeometryTwips(now);
        }
        bar->setValue(0);
        PlaceHandles(SelectedItem);
    }
    --mSpinDepth;
}

void PieceLayoutEditForm::formatJustify(int index)
{
    // The three actions form no exclusive group, and picking a checked one clears its mark, so all
    // three are set again here.
    for (int i = 0; i < 3; ++i)
        format_justify_mnu[i]->setChecked(i == index);
    if (hasSelection())
        selected()->setAlignment(index);
}

void PieceLayoutEditForm::formatAlignment(int index)
{
    for (int i = 0; i < 3; ++i)
        format_alignment_mnu[i]->setChecked(i == index);
    // The choice is kept per item in VerticalAlign and the box is not told: its paintEvent draws
    // the text from the top in any case.
    if (hasSelection())
        VerticalAlign[SelectedItem] = index;
}

void PieceLayoutEditForm::formatBorders()
{
    // The action has already reversed its mark.
    if (hasSelection())
        selected()->setBorder(format_borders_mnu->isChecked() ? 1 : 0);
}

void PieceLayoutEditForm::displayMenuOpened()
{
    HideHandles();
    for (int i = 1; i <= 8; ++i)
        if (display_item_mnu[i])
            display_item_mnu[i]->setChecked(item[i]->shown());
}

void PieceLayoutEditForm::displayItem(int index)
{
    // The action has already reversed its mark.
    const bool show = display_item_mnu[index]->isChecked();
    ItemBox* box = item[index];
    box->setShown(show);
    if (show) {
        BoxGeometry g = box->geometryTwips();
        // A box that has had no size yet would show as nothing to grab. Sides below 700 twips are
        // raised: 0 by 300 becomes 700 by 700.
        g.width = std::max<double>(g.width, kShownMinimum);
        g.height = std::max<double>(g.height, kShownMinimum);
        box->setGeometryTwips(g);
        SelectedItem = index;
        lbl_Click(index);
    }
    // Hiding an item other than the selected one leaves the selection where it is. Otherwise the
    // lowest-numbered item still shown takes over.
    if (hasSelection() && selected()->shown())
        return;
    for (int i = 1; i <= 8; ++i) {
        if (item[i]->shown()) {
            SelectedItem = i;
            lbl_Click(i);
            return;
        }
    }
    // Nothing is shown: nothing is selected.
    SelectedItem = 9;
    HideHandles();
}

void PieceLayoutEditForm::ok_btn_Click()
{
    data_was_accepted_chk = true;
    hide();
    done(Accepted);
}

void PieceLayoutEditForm::cancel_btn_Click()
{
    data_was_accepted_chk = false;
    hide();
    done(Rejected);
}

// Escape arrives here and counts as Cancel. This does not loop, as done closes the dialog without
// calling reject.
void PieceLayoutEditForm::reject()
{
    cancel_btn_Click();
}

bool PieceLayoutEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // The text editor closes as soon as it loses the focus; its text is in the item by then, since
    // each change was copied across as it was made.
    if (watched == edit_txt) {
        if (event->type() == QEvent::FocusOut)
            edit_txt->hide();
        return QDialog::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that type nothing are the box's own: moving, selecting
        // (Shift+Home, Ctrl+A), deleting, copying and pasting.
        const Qt::KeyboardModifiers commands =
            Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // Backspace does carry a text, but not a printable one, which is why an empty text is not
        // the only test.
        if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & commands))
            break;
        // A point typed with the caret just before the text's point steps
        // over it: the box puts a point after a whole number as it is typed,
        // and the "." of "2.5" then goes over the one "2." already shows.
        const int caret = box->cursorPosition();
        if (text == u"." && !box->hasSelectedText() && caret < box->text().size()
            && box->text().at(caret) == u'.') {
            box->setCursorPosition(caret + 1);
            return true;
        }
        // The character is judged against what will be left once it replaces the selection: with
        // "2.5" fully selected, kept is empty and a new point does not meet the old one.
        QString kept = box->text();
        if (box->hasSelectedText())
            kept.remove(box->selectionStart(), box->selectedText().size());
        if (text.size() == 1 && PositionBoxTakes(text.at(0), kept))
            break;
        beep();
        return true;
    }
    case QEvent::KeyRelease:
        // A key held down can send repeated releases; the check waits for the real one.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            positionKeyUp(box);
        break;
    case QEvent::FocusIn:
        // Selects the text, up to 100 characters, so that the next key typed replaces the old
        // value.
        box->setSelection(0, std::min<int>(100, box->text().size()));
        break;
    case QEvent::FocusOut:
        showKeptValue(box);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vulbl
