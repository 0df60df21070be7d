#pragma once

#include <QWidget>

namespace vulbl {

class vuItem;

// A widget that shows one item by itself: the item paints into its own
// drawing area, and the widget shows that image. Its size is the item's.
class ItemView : public QWidget
{
public:
    // The item must outlive the view; the view takes its paint and refresh
    // events.
    explicit ItemView(vuItem& item, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    vuItem& mItem;
};

} // namespace vulbl
