#include "labelctl/support/vuabout.h"

#include "platform/runtime/twips.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using pendrel::setGeometryTwips;
using pendrel::twipsToPixels;

namespace vulbl {

namespace {

// Blue text on grey, the box's colours.
const char* const kBandStyle = "color: #0000FF; background-color: #C0C0C0;";

// A sheet of three labels, the picture beside the library's name.
QPixmap labelSheetIcon(QSize size)
{
    QPixmap icon(size);
    icon.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&icon);
    painter.setPen(Qt::blue);
    painter.setBrush(Qt::white);
    const int h = (size.height() - 4) / 3;
    for (int i = 0; i < 3; ++i)
        painter.drawRect(1, 1 + i * (h + 1), size.width() - 3, h - 1);
    return icon;
}

} // namespace

vuAbout::vuAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Orrwick, vuControls"));
    setObjectName(QStringLiteral("vuAbout"));
    // The window's 5460 x 3855 twips less its frame and caption.
    setFixedSize(twipsToPixels(5370), twipsToPixels(3420));

    title_lbl = new QLabel(QStringLiteral("vuControls 2.0"), this);
    title_lbl->setObjectName(QStringLiteral("title_lbl"));
    title_lbl->setAlignment(Qt::AlignCenter);
    title_lbl->setStyleSheet(QString::fromLatin1(kBandStyle));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(13.5);
    title_lbl->setFont(titleFont);
    setGeometryTwips(title_lbl, 120, 120, 5220, 375);

    // The spaces put the name left of the middle, beside its picture.
    Label1 = new QLabel(QStringLiteral("vuLabel") + QString(36, u' '), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QString::fromLatin1(kBandStyle));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPointSizeF(11.25);
    nameFont.setBold(true);
    Label1->setFont(nameFont);
    setGeometryTwips(Label1, 120, 480, 5220, 375);

    picture = new QLabel(Label1);
    picture->setObjectName(QStringLiteral("picture"));
    setGeometryTwips(picture, 900 - 120, 505 - 480, 240, 225);
    picture->setPixmap(labelSheetIcon(picture->size()));

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #0000FF;"));
    line->setGeometry(0, twipsToPixels(1005) - 1, width(), 3);

    ok_btn = new QPushButton(QStringLiteral("O&K"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    ok_btn->setDefault(true);
    // At the foot of the box, below the band and the line.
    setGeometryTwips(ok_btn, 4080, 2925, 1215, 375);
    connect(ok_btn, &QPushButton::clicked, this, &vuAbout::ok_btn_Click);
}

void vuAbout::ok_btn_Click()
{
    // Enter and Esc land here too (default and cancel button): hiding the
    // box ends its modal display.
    accept();
}

void vuAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - frameGeometry().width()) / 2,
             (area.height() - frameGeometry().height()) / 2);
    }
    raise();
    activateWindow();
}

} // namespace vulbl
