/*
 * Lets a widget show one item by copying the picture the item has already drawn. Showing or
 * resizing the widget has the item draw again through MFPaint; the item's paint and refresh events
 * just schedule an update.
 */
#include "labelctl/engine/itemview.h"

#include "labelctl/engine/vuitem.h"
#include "platform/runtime/twips.h"

#include <QPainter>

namespace vulbl {

ItemView::ItemView(vuItem& item, QWidget* parent) : QWidget(parent), mItem(item)
{
    vuItem::Events events;
    events.paint = [this] { update(); };
    events.refresh = [this] { update(); };
    mItem.setEvents(std::move(events));
}

void ItemView::paintEvent(QPaintEvent*)
{
    // The item keeps what it drew; the window only shows it.
    QPainter painter(this);
    const ItemPicture& area = mItem.ItemPic();
    painter.drawImage(pendrel::twipsToPixels(area.left()), pendrel::twipsToPixels(area.top()),
                      area.drawn());
}

void ItemView::resizeEvent(QResizeEvent*)
{
    // Both sizes reach the item, in twips, before MFPaint draws.
    mItem.setWidth(float(pendrel::pixelsToTwips(width())));
    mItem.setHeight(float(pendrel::pixelsToTwips(height())));
    mItem.MFPaint(100);
}

void ItemView::showEvent(QShowEvent*)
{
    mItem.MFPaint(100);
}

} // namespace vulbl
