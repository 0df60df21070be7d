/*
 * Shows a laid-out report as a scrolling column of pages under a tool bar. ViewReport builds a
 * renderer from the design, lays out one page and starts a timer whose slices lay out the rest.
 * The renderer is the shared state: the view reads its page size and count for scroll ranges and
 * painting, and without one nothing is shown. Paging and zooming move the scroll bar, whose signal
 * in turn updates the current page, so code that sets both has to mind the order.
 */
#include "platform/report/crviewer.h"

#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "platform/runtime/twips.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pendrel::report {

namespace {
constexpr int PageGap = 12;        // pixels between and around pages
constexpr int SliceMs = 15;        // how long one slice of pagination runs
} // namespace

// The pages, one below the other on a grey ground; only those in sight are
// painted.
class PageView : public QAbstractScrollArea
{
public:
    explicit PageView(CRViewer* viewer) : QAbstractScrollArea(viewer), mViewer(viewer)
    {
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, viewer, &CRViewer::pageScrolled);
    }

    QSizeF pagePixels() const
    {
        const ReportRenderer* renderer = mViewer->renderer();
        return renderer ? renderer->pageTwips() * mViewer->scale() : QSizeF();
    }

    // The top of a page (0-based) in the view's whole height.
    int pageTop(int index) const
    {
        // Whole-pixel steps keep the gaps even. With pages 1056 pixels high the step is 1068, so
        // page 0 starts at 12 and page 1 at 1080.
        return PageGap + index * int(std::ceil(pagePixels().height()) + PageGap);
    }

    void updateRanges()
    {
        const ReportRenderer* renderer = mViewer->renderer();
        const int pages = renderer ? renderer->pageCount() : 0;
        const QSizeF page = pagePixels();
        // The top of the page after the last is the whole height, the gap below the last page
        // included: 12 + 2 * 1068 = 2148 for two pages of 1056 pixels.
        const int height = pages ? pageTop(pages) : 0;
        const int width = int(std::ceil(page.width())) + 2 * PageGap;
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        viewport()->update();
    }

    // The page (0-based) at the top of the view.
    int topPage() const
    {
        const int step = int(std::ceil(pagePixels().height())) + PageGap;
        if (step <= PageGap)
            return 0;
        // The added third turns the page before it reaches the top: with a step of 1068, index 1
        // begins at scroll value 712, since (712 + 356) / 1068 is 1.
        return std::max(0, (verticalScrollBar()->value() + step / 3) / step);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ReportRenderer* renderer = mViewer->renderer();
        if (!renderer)
            return;
        QPainter painter(viewport());
        const QSizeF page = pagePixels();
        const int step = int(std::ceil(page.height())) + PageGap;
        const int top = verticalScrollBar()->value();
        const int x = std::max(PageGap, int(viewport()->width() - page.width()) / 2)
                      - horizontalScrollBar()->value();
        const int first = std::max(0, (top - PageGap) / step);
        for (int index = first; index < renderer->pageCount(); ++index) {
            const int y = pageTop(index) - top;
            if (y > viewport()->height())
                break;
            const QRectF sheet(x, y, page.width(), page.height());
            painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 80));
            painter.fillRect(sheet, Qt::white);
            painter.save();
            painter.translate(sheet.topLeft());
            painter.setClipRect(QRectF(QPointF(0, 0), page));
            try {
                renderer->paintPage(painter, index, mViewer->scale());
            } catch (const AppError&) {
                // A page that cannot be read back from the renderer's
                // temporary file stays blank: nothing may leave a paint.
            }
            // Runs after a caught error too, so that the next page starts without this one's
            // offset and clip.
            painter.restore();
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // A fitted zoom depends on the viewport's size, so it is worked out anew; a percentage
        // stays as it is.
        if (mViewer->mZoomMode != 0)
            mViewer->Zoom(mViewer->mZoomMode);
        updateRanges();
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    CRViewer* mViewer;
};

CRViewer::CRViewer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QHBoxLayout;
    mBar = bar;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(6);
    mBarStrut = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addItem(mBarStrut);
    auto button = [&](const QString& text, auto slot) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("|<"), &CRViewer::ShowFirstPage)->setToolTip(QStringLiteral("First page"));
    button(QStringLiteral("<"), &CRViewer::ShowPreviousPage)->setToolTip(QStringLiteral("Previous page"));
    mPageLabel = new QLabel(this);
    mPageLabel->setMinimumWidth(90);
    mPageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(mPageLabel);
    button(QStringLiteral(">"), &CRViewer::ShowNextPage)->setToolTip(QStringLiteral("Next page"));
    button(QStringLiteral(">|"), &CRViewer::ShowLastPage)->setToolTip(QStringLiteral("Last page"));
    mZoomBox = new QComboBox(this);
    mZoomBox->addItem(QStringLiteral("Page Width"), 1);
    mZoomBox->addItem(QStringLiteral("Whole Page"), 2);
    for (int percent : {25, 50, 75, 100, 150, 200, 400})
        mZoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    mZoomBox->setCurrentIndex(mZoomBox->findData(100));
    // The signal comes from the user's choice alone, so the setCurrentIndex in Zoom does not call
    // Zoom again. The item data are levels as Zoom takes them: 1 and 2 for the fits, otherwise a
    // percentage.
    connect(mZoomBox, &QComboBox::activated, this,
            [this](int index) { Zoom(mZoomBox->itemData(index).toInt()); });
    bar->addWidget(mZoomBox);
    mBarStretch = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    bar->addItem(mBarStretch);
    button(QStringLiteral("Search"), &CRViewer::SearchButtonClicked)
        ->setToolTip(QStringLiteral("Search for text"));
    mSearchExpertButton = button(QStringLiteral("Search Expert"), &CRViewer::SearchExpertButtonClicked);
    layout->addLayout(bar);
    mView = new PageView(this);
    layout->addWidget(mView, 1);
    mSlices = new QTimer(this);
    // An interval of 0 fires once the waiting window events are handled, so pagination gives way
    // to input and painting between slices.
    mSlices->setInterval(0);
    connect(mSlices, &QTimer::timeout, this, &CRViewer::paginateSlice);
    refreshBar();
}

CRViewer::~CRViewer() = default;

void CRViewer::setReportSource(ReportDesign* design)
{
    // The slices stop before the renderer they work on goes away. The new design is not shown
    // until ViewReport.
    mSlices->stop();
    mRenderer.reset();
    mDesign = design;
    mCurrentPage = 0;
    mView->updateRanges();
    refreshBar();
}

void CRViewer::ViewReport()
{
    mSlices->stop();
    mRenderer.reset();
    mCurrentPage = 0;
    if (!mDesign)
        raiseError(91);
    mRenderer = std::make_unique<ReportRenderer>(*mDesign);
    mRenderer->layoutPages(1);
    mCurrentPage = 1;
    // A fit chosen while there was no renderer could not be worked out then, as it needs the page
    // size.
    if (mZoomMode != 0)
        Zoom(mZoomMode);
    mView->updateRanges();
    mView->verticalScrollBar()->setValue(0);
    if (!mRenderer->complete())
        mSlices->start();
    refreshBar();
}

bool CRViewer::IsBusy() const
{
    return mRenderer && !mRenderer->complete();
}

void CRViewer::paginateSlice()
{
    if (!mRenderer) {
        mSlices->stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const int before = mRenderer->pageCount();
    try {
        // The clock is read between batches of 64 rows, so a slice may run past SliceMs by the
        // length of one batch; a false result from layoutRows ends it early.
        while (clock.elapsed() < SliceMs && mRenderer->layoutRows(64)) {
        }
    } catch (const AppError& error) {
        mSlices->stop();
        // The renderer goes before the signal is sent, so that its receivers find an empty viewer:
        // no pages, and IsBusy false.
        mRenderer.reset();
        mCurrentPage = 0;
        mView->updateRanges();
        refreshBar();
        emit paginationFailed(error.number(), error.description());
        return;
    }
    if (mRenderer->complete()) {
        mSlices->stop();
        mView->viewport()->update();  // the footers now show the page count
    }
    if (mRenderer->complete() || mRenderer->pageCount() != before) {
        mView->updateRanges();
        refreshBar();
    }
}

int CRViewer::pageCount() const
{
    return mRenderer ? mRenderer->pageCount() : 0;
}

bool CRViewer::pageCountKnown() const
{
    return mRenderer && mRenderer->complete();
}

QString CRViewer::pageText() const
{
    if (!mRenderer)
        return QString();
    return QStringLiteral("%1 of %2%3")
        .arg(mCurrentPage)
        .arg(mRenderer->pageCount())
        .arg(mRenderer->complete() ? QString() : QStringLiteral("+"));
}

void CRViewer::refreshBar()
{
    // The label's width feeds toolbarEnds, so a change such as from "2 of 9+" to "2 of 10+" has to
    // be announced. pagesChanged goes out on each call.
    const int before = mPageLabel->sizeHint().width();
    mPageLabel->setText(pageText());
    emit pagesChanged();
    if (mPageLabel->sizeHint().width() != before)
        emit toolbarChanged();
}

CRViewer::ToolbarEnds CRViewer::toolbarEnds() const
{
    // The bar gives each shown control its size hint and the stretch the
    // rest, as long as there is room for all of them; a spacing stands
    // between two controls and on either side of the stretch.
    const QMargins margins = mBar->contentsMargins();
    ToolbarEnds ends;
    ends.left = margins.left();
    ends.right = margins.right();
    // Widths go to the left end until the stretch is met, then to the right. With a margin of 4
    // and a spacing of 6, controls of 20 and 30 pixels make 4 + 26 + 36 = 66.
    int* end = &ends.left;
    int tallest = mBarStrut->sizeHint().height();
    for (int i = 0; i < mBar->count(); ++i) {
        QLayoutItem* item = mBar->itemAt(i);
        if (item == mBarStretch)
            end = &ends.right;
        // Spacers, the strut among them, and hidden controls count as empty; the strut's height is
        // therefore taken before the loop.
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        *end += hint.width() + mBar->spacing();
        tallest = std::max(tallest, hint.height());
    }
    ends.height = tallest + margins.top() + margins.bottom();
    return ends;
}

double CRViewer::scale() const
{
    return mZoom / 100.0 / TwipsPerPixel;
}

void CRViewer::Zoom(int level)
{
    if (level == 1 || level == 2) {
        mZoomMode = level;
        if (mRenderer) {
            const QSizeF page = mRenderer->pageTwips() / TwipsPerPixel;
            const QSize room = mView->viewport()->size() - QSize(2 * PageGap, 2 * PageGap);
            double fit = room.width() / page.width();
            if (level == 2)
                fit = std::min(fit, room.height() / page.height());
            // Cut down, not rounded, so that the page does not outgrow the room: 800 pixels of
            // room for a page of 816 give 98 percent. Where the lower limit of 10 applies, the
            // page may still overflow.
            mZoom = std::clamp(int(fit * 100), 10, 400);
        }
    } else {
        mZoomMode = 0;
        mZoom = std::clamp(level, 10, 400);
    }
    // The fit modes 1 and 2 share the box's data with the percentages and cannot clash with them,
    // as those start at 10.
    const int at = mZoomBox->findData(mZoomMode ? mZoomMode : mZoom);
    if (at >= 0)
        mZoomBox->setCurrentIndex(at);
    else
        mZoomBox->setEditText(QStringLiteral("%1%").arg(mZoom));
    // Kept because the new ranges can move the scroll bar, and pageScrolled then changes
    // mCurrentPage.
    const int page = mCurrentPage;
    mView->updateRanges();
    if (page > 0)
        mView->verticalScrollBar()->setValue(mView->pageTop(page - 1) - PageGap);
}

void CRViewer::ShowNthPage(int page)
{
    if (!mRenderer)
        return;
    // A page not laid out yet is laid out here and now, without waiting for the slices. A number
    // past the end becomes the last page below.
    if (page > mRenderer->readyPages() && !mRenderer->complete())
        mRenderer->layoutPages(page);
    page = std::clamp(page, 1, mRenderer->pageCount());
    mCurrentPage = page;
    mView->updateRanges();
    mView->verticalScrollBar()->setValue(mView->pageTop(page - 1) - PageGap);
    // Set again because the scroll bar may stop short, and pageScrolled then names an earlier
    // page. With three pages of 500 pixels in a view of 1200, page 3 wants scroll value 1024, the
    // range ends at 348, and topPage gives index 1, which is page 2.
    mCurrentPage = page;
    refreshBar();
}

void CRViewer::ShowFirstPage()
{
    ShowNthPage(1);
}

void CRViewer::ShowPreviousPage()
{
    ShowNthPage(std::max(1, mCurrentPage - 1));
}

void CRViewer::ShowNextPage()
{
    ShowNthPage(mCurrentPage + 1);
}

void CRViewer::ShowLastPage()
{
    if (!mRenderer)
        return;
    mRenderer->layoutAll();
    mSlices->stop();
    ShowNthPage(mRenderer->pageCount());
}

void CRViewer::pageScrolled()
{
    if (!mRenderer)
        return;
    const int page = std::min(mView->topPage() + 1, mRenderer->pageCount());
    if (page != mCurrentPage) {
        mCurrentPage = page;
        refreshBar();
    }
}

void CRViewer::SearchForText()
{
    if (!mRenderer)
        return;
    const QString wanted = InputBox(QStringLiteral("Find what:"), QStringLiteral("Search"));
    if (wanted.isEmpty())
        return;
    try {
        // Starts after the current page, does not wrap round, and covers the pages laid out so
        // far. A match has to lie within one text op.
        for (int page = mCurrentPage + 1; page <= mRenderer->pageCount(); ++page)
            for (const PageOp& op : mRenderer->pageOps(page - 1))
                if (op.kind == PageOp::Text && op.text.contains(wanted, Qt::CaseInsensitive)) {
                    ShowNthPage(page);
                    return;
                }
    } catch (const AppError&) {
        // The rest of the pages cannot be read back: the search ends there.
    }
}

void CRViewer::setToolbarMinimumHeight(int pixels)
{
    // A bar of 40 pixels with margins of 2 above and below needs a strut of 36.
    const int strut = std::max(0, pixels - mBar->contentsMargins().top()
                                      - mBar->contentsMargins().bottom());
    if (mBarStrut->sizeHint().height() == strut)
        return;
    mBarStrut->changeSize(0, strut, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The layout does not notice a changed spacer item until it is invalidated.
    mBar->invalidate();
}

void CRViewer::setEnableSearchExpertButton(bool enabled)
{
    mSearchExpert = enabled;
    mSearchExpertButton->setVisible(enabled);
    emit toolbarChanged();
}

int CRViewer::Left() const { return pixelsToTwips(x()); }
int CRViewer::Top() const { return pixelsToTwips(y()); }
int CRViewer::Width() const { return pixelsToTwips(width()); }
int CRViewer::Height() const { return pixelsToTwips(height()); }
// Each setter converts its own value and hands on the other in pixels, so that the other does not
// go through twips and back.
void CRViewer::setLeft(int twips) { move(twipsToPixels(twips), y()); }
void CRViewer::setTop(int twips) { move(x(), twipsToPixels(twips)); }
void CRViewer::setWidth(int twips) { resize(twipsToPixels(twips), height()); }
void CRViewer::setHeight(int twips) { resize(width(), twipsToPixels(twips)); }

} // namespace pendrel::report
