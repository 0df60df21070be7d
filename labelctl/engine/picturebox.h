#pragma once

#include "labelctl/engine/referencedevice.h"

#include <QFrame>

#include <memory>
#include <utility>
#include <vector>

namespace vulbl {

class MetaFile;

// A picture box on screen: a reference device backed by a widget. Its border
// is none, a flat line or a sunken 3D edge; its client area shows the back
// colour, the persistent image and the recordings played onto it. Played
// recordings are kept as drawing and painted for the visible part only, so
// that a page zoomed far beyond the screen costs no image of its size.
// Children belong in client().
class PictureBox : public QFrame, public ReferenceDevice
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Border style 0 none or 1 single; appearance 0 flat or 1 3D.
    void setBorder(int borderStyle, int appearance);
    int borderStyle() const { return mBorderStyle; }
    int appearance() const { return mAppearance; }
    // Width of the border on each side, in pixels.
    int borderPixels() const;

    // The client area, parent of the box's children.
    QWidget* client() const { return mClient; }

    QSize logicalDpi() const override;
    QSize sizePixels() const override;
    QSize sizeMillimetres() const override;
    QRect clientRect() const override;
    QImage& image() override;
    void setBackColor(const QColor& color) override;
    void clear() override;
    void refresh() override;
    void play(const std::shared_ptr<const MetaFile>& recording, const QRectF& destination) override;

    // Paints the client area's content (back colour, image, recordings)
    // within a rectangle of it.
    void paintClient(QPainter& painter, const QRect& area) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* mClient;
    int mBorderStyle = 0;
    int mAppearance = 0;
    QImage mImage;
    std::vector<std::pair<std::shared_ptr<const MetaFile>, QRectF>> mPlayed;
};

} // namespace vulbl
