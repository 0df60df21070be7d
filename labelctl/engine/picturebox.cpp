/*
 * Implements a drawing surface on a framed widget whose inner child does the painting. Content is
 * held in layers, the back colour, a persistent image and a list of played recordings, and
 * paintClient rebuilds the exposed area from them in that order. Drawing into the image or adding
 * a recording schedules no repaint by itself; refresh() does that, and clear() drops both.
 */
#include "labelctl/engine/picturebox.h"

#include "labelctl/engine/metafile.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace vulbl {

namespace {

// The client area of a picture box; it paints what its box holds.
class PictureClient : public QWidget
{
public:
    PictureClient(PictureBox* box) : QWidget(box), mBox(box)
    {
        // Qt skips erasing the background for this widget, so paintClient has to cover the whole
        // exposed area, which is why it starts with a fill.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusProxy(box);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        mBox->paintClient(painter, event->rect());
    }

private:
    PictureBox* mBox;
};

QScreen* screenOf(const QWidget* widget)
{
    QScreen* screen = widget->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QFrame(parent), mClient(new PictureClient(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Needs mClient, which the initialiser list has already created.
    setBorder(0, 0);
}

PictureBox::~PictureBox() = default;

void PictureBox::setBorder(int borderStyle, int appearance)
{
    mBorderStyle = borderStyle;
    mAppearance = appearance;
    if (borderStyle == 0)
        setFrameStyle(QFrame::NoFrame);
    else if (appearance == 0)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    else
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(borderPixels());
    // A new border changes the contents rectangle without the box being resized, so the client is
    // fitted here as well as in resizeEvent.
    mClient->setGeometry(contentsRect());
}

int PictureBox::borderPixels() const
{
    if (mBorderStyle == 0)
        return 0;
    return mAppearance == 0 ? 1 : 2;
}

QSize PictureBox::logicalDpi() const
{
    return QSize(logicalDpiX(), logicalDpiY());
}

QSize PictureBox::sizePixels() const
{
    if (const QScreen* screen = screenOf(this))
        return screen->geometry().size();
    return mClient->size();
}

QSize PictureBox::sizeMillimetres() const
{
    const QSize pixels = sizePixels();
    return QSize(pixelsToMillimetres(pixels.width(), logicalDpiX()),
                 pixelsToMillimetres(pixels.height(), logicalDpiY()));
}

QRect PictureBox::clientRect() const
{
    // From the frame's own geometry: a hidden box gets its resize events only
    // when shown.
    return QRect(QPoint(0, 0), contentsRect().size());
}

QImage& PictureBox::image()
{
    const QSize size = clientRect().size();
    // On a size change the old picture is copied to the top left of a new image: growing leaves
    // the added part transparent, shrinking crops.
    if (mImage.size() != size) {
        QImage grown(size, QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        // A frame squeezed to nothing (a small viewport while its scroll
        // bars still take their room) has no picture to keep.
        if (!mImage.isNull() && !grown.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, mImage);
        }
        mImage = grown;
    }
    return mImage;
}

void PictureBox::setBackColor(const QColor& color)
{
    ReferenceDevice::setBackColor(color);
    mClient->update();
}

void PictureBox::clear()
{
    mImage = QImage();
    mPlayed.clear();
    mClient->update();
}

void PictureBox::refresh()
{
    mClient->update();
}

void PictureBox::play(const std::shared_ptr<const MetaFile>& recording, const QRectF& destination)
{
    // The shared pointer keeps the recording alive until clear(); a null one is ignored.
    if (recording)
        mPlayed.emplace_back(recording, destination);
}

void PictureBox::paintClient(QPainter& painter, const QRect& area) const
{
    painter.fillRect(area, mBackColor);
    if (!mImage.isNull())
        painter.drawImage(area, mImage, area);
    // Recordings are played in full each time, so the clip keeps them inside the area being
    // repainted.
    painter.setClipRect(area);
    for (const auto& [recording, destination] : mPlayed)
        recording->play(painter, destination);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    mClient->setGeometry(contentsRect());
}

} // namespace vulbl
