/*
 * Builds the frameless about window of either edition, with its version label, link and OK button
 * lying on one drawn surface. The constructor makes the controls and parks the picture in a hidden
 * label; Form_Load later fixes the size, writes the version, centres the window and hands the
 * picture to the surface, which stretches it when painting. A click on the link arrives through
 * the event filter, since a plain label has no click signal. The button, Enter and Esc all end in
 * cmdOK_Click, which unloads the window.
 */
#include "shell/frmabout.h"

#include "foundation/helpers/webpage.h"
#include "foundation/windows/centerchild.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"
#include "shell/aboutpicture.h"
#include "shell/programversion.h"
#include "shell/supportsites.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace pendrel {

namespace {

// The window's own drawing: the background picture stretched over the inner
// area, white where there is none yet.
class AboutSurface : public QWidget
{
public:
    using QWidget::QWidget;
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (!picture.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(rect(), picture);
        }
    }
};

} // namespace

frmAbout::frmAbout(bool officeEdition)
    : Form(officeEdition ? QStringLiteral("frmAboutOE") : QStringLiteral("frmAbout"))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QString());
    auto* body = new AboutSurface(this);
    body->setObjectName(QStringLiteral("surface"));
    // Kept as a plain QWidget because AboutSurface is local to this source; Form_Load casts it
    // back unchecked, so nothing but an AboutSurface may be stored here.
    mSurface = body;
    setCentralWidget(body);

    // Holds the edition's picture; the window paints it, the box never shows.
    picBackground = new QLabel(body);
    picBackground->setObjectName(QStringLiteral("picBackground"));
    picBackground->setPixmap(aboutPicture(officeEdition, devicePixelRatioF()));
    picBackground->hide();

    LabelBuild = new QLabel(body);
    LabelBuild->setObjectName(QStringLiteral("LabelBuild"));
    LabelBuild->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelBuild->setGeometry(twipsToPixels(3840), twipsToPixels(1080), twipsToPixels(1875), twipsToPixels(300));

    Label8 = new QLabel(MakerHomeAddress, body);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setAlignment(Qt::AlignCenter);
    QFont linkFont = Label8->font();
    linkFont.setPointSize(12);
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    Label8->setFont(linkFont);
    Label8->setCursor(Qt::PointingHandCursor);
    // As wide as the window's 6405 twips, so the centred text stands in the middle of the window.
    Label8->setGeometry(0, twipsToPixels(3240), twipsToPixels(6405), twipsToPixels(375));
    Label8->installEventFilter(this);

    cmdOK = new QPushButton(QStringLiteral("&OK"), body);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // The right edge is at 5040 + 1080 = 6120 of 6405 twips and the bottom at 4080 + 375 = 4455 of
    // 4680, so a change of the window size needs new numbers here.
    cmdOK->setGeometry(twipsToPixels(5040), twipsToPixels(4080), twipsToPixels(1080), twipsToPixels(375));
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
}

void frmAbout::Form_Load()
{
    setFixedSize(twipsToPixels(6405), twipsToPixels(4680));
    LabelBuild->setText(QStringLiteral("Version: ") + versionText());
    CenterChild(this);
    // The drawing anew: the picture stretched over the whole inner area.
    auto* surface = static_cast<AboutSurface*>(mSurface);
    surface->picture = picBackground->pixmap();
    surface->update();
}

void frmAbout::cmdOK_Click()
{
    hide();
    Forms::unload(this);
}

void frmAbout::Label8_Click()
{
    Label8->setCursor(Qt::WaitCursor);
    // Events run once so that the wait pointer can appear before Webpage is called.
    QApplication::processEvents();
    Webpage(MakerHomeAddress);
    Label8->setCursor(Qt::PointingHandCursor);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The release of any mouse button on the label counts as a click, and returning true keeps it
    // from the label's own handling.
    if (watched == Label8 && event->type() == QEvent::MouseButtonRelease) {
        Label8_Click();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void frmAbout::keyPressEvent(QKeyEvent* event)
{
    // OK is both the default and the cancel button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    Form::keyPressEvent(event);
}

} // namespace pendrel
