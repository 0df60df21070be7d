#pragma once

#include <QWidget>

#include <memory>

class QAbstractScrollArea;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QTimer;
class QToolButton;

namespace pendrel::report {

class ReportDesign;
class ReportRenderer;
class PageView;

// The report viewer: a tool bar (pages, zoom, search) over a view that
// paints only the pages in sight, one below the other. ViewReport lays out
// the first page at once and the rest in slices on the event loop; IsBusy
// reads true until the last page is laid out, and the page count ("of m")
// appears then.
class CRViewer : public QWidget
{
    Q_OBJECT

public:
    explicit CRViewer(QWidget* parent = nullptr);
    ~CRViewer() override;

    // The design to show; it must outlive the viewer's use of it.
    ReportDesign* ReportSource() const { return mDesign; }
    void setReportSource(ReportDesign* design);
    // Shows the report from its first page. A data file that cannot be read
    // raises its database error and leaves the viewer empty.
    void ViewReport();
    bool IsBusy() const;

    // 1 fits the page width, 2 the whole page; any other level is a
    // percentage (10 to 400).
    void Zoom(int level);
    int zoomPercent() const { return mZoom; }

    void ShowFirstPage();
    void ShowPreviousPage();
    void ShowNextPage();
    // Lays the report out to its end first.
    void ShowLastPage();
    // Lays out as far as page n when it is not yet.
    void ShowNthPage(int page);
    // The page at the top of the view, from 1; 0 when nothing is shown.
    int currentPage() const { return mCurrentPage; }
    // Pages laid out so far, and whether that is all of them.
    int pageCount() const;
    bool pageCountKnown() const;
    // What the tool bar shows: "2 of 5", or "2 of 5+" while paginating.
    QString pageText() const;

    // The search: asks for a text and shows the next page that holds it.
    void SearchForText();
    bool EnableSearchExpertButton() const { return mSearchExpert; }
    void setEnableSearchExpertButton(bool enabled);

    // The room the tool bar's own controls take at each end of the bar, and
    // the bar's height, in pixels: the page and zoom controls from the left
    // edge, the search buttons from the right edge. The stretch between
    // them is free as long as the viewer is wider than both ends: a window
    // may stand buttons of its own over the viewer there.
    struct ToolbarEnds
    {
        int left = 0;
        int right = 0;
        int height = 0;
    };
    ToolbarEnds toolbarEnds() const;
    // The least height of the tool bar, in pixels: a window that stands a
    // row of buttons over the bar makes it tall enough to hold them.
    void setToolbarMinimumHeight(int pixels);

    // Geometry in twips.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);

    // The renderer of the report shown; nullptr before ViewReport.
    ReportRenderer* renderer() const { return mRenderer.get(); }

signals:
    void SearchButtonClicked();
    void SearchExpertButtonClicked();
    // The page count or the page shown changed.
    void pagesChanged();
    // The tool bar's controls changed their sizes (see toolbarEnds).
    void toolbarChanged();
    // Laying out the rest of the report failed with that error.
    void paginationFailed(int number, const QString& description);

private:
    friend class PageView;
    void paginateSlice();
    void refreshBar();
    void pageScrolled();
    double scale() const;

    ReportDesign* mDesign = nullptr;
    std::unique_ptr<ReportRenderer> mRenderer;
    PageView* mView = nullptr;
    QHBoxLayout* mBar = nullptr;
    QSpacerItem* mBarStretch = nullptr;
    QSpacerItem* mBarStrut = nullptr;
    QTimer* mSlices = nullptr;
    QLabel* mPageLabel = nullptr;
    QComboBox* mZoomBox = nullptr;
    QToolButton* mSearchExpertButton = nullptr;
    int mZoom = 100;
    int mZoomMode = 0;  // 0 percent, 1 page width, 2 whole page
    int mCurrentPage = 0;
    bool mSearchExpert = true;
};

} // namespace pendrel::report
