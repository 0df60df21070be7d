#include "exchange/import/frmduplicatewarning.h"
#include "exchange/import/frmimportprogress.h"
#include "exchange/import/recordimporter.h"

#include "platform/forms/forms.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// How often a run brings its progress window up to date and lets window
// events run. A row takes a few microseconds to write but a fresh label
// costs a text layout and every pass of the event loop a repaint, which
// together took more time than the rows themselves; 40 ms still repaints 25
// times a second and answers a click on Cancel Import well within 100 ms.
constexpr qint64 kRefreshMs = 40;

// The progress window and the event loop for one run: the window is shown
// at once when it is not up (the run's first row loads it, which clears
// ImportCancelled; a reader may hide it while it asks a question of its
// own), and otherwise shows the latest row at most once every kRefreshMs,
// just before window events run, and once more when the run ends.
class ProgressPacer
{
public:
    void progress(int32_t row, int32_t count)
    {
        mRow = row;
        mCount = count;
        if (!mWindow || !mWindow->isVisible() || row == count)
            show();
        else
            mPending = true;
    }

    // The run's last row need not be its count (a reader passes over rows
    // that it counted, or the run stops early): it shows whichever it is.
    void end()
    {
        if (mPending)
            show();
    }

    void yield()
    {
        if (mSinceEvents.isValid() && mSinceEvents.elapsed() < kRefreshMs)
            return;
        if (mPending)
            show();
        DoEvents();
        mSinceEvents.start();
    }

private:
    void show()
    {
        mWindow = Forms::findOrCreate<frmImportProgress>(u"frmImportProgress"_s);
        mWindow->showRow(mRow, mCount);
        mPending = false;
    }

    QPointer<frmImportProgress> mWindow;
    QElapsedTimer mSinceEvents;
    int32_t mRow = 0;
    int32_t mCount = 0;
    bool mPending = false;
};

} // namespace

ImportSeams windowImportSeams()
{
    ImportSeams seams;
    seams.askDuplicate = [](const QString& warning) {
        auto* dialog = Forms::findOrCreate<frmDuplicateWarning>(u"frmDuplicateWarning"_s);
        dialog->LabelWarningText->setText(warning);
        // A showing that ends without an answer stops the run.
        dialog->Tag.clear();
        const QPointer<frmDuplicateWarning> shown(dialog);
        dialog->showModal();
        return shown ? shown->Tag : QString();
    };
    const auto pacer = std::make_shared<ProgressPacer>();
    seams.progress = [pacer](int32_t row, int32_t count) { pacer->progress(row, count); };
    seams.progressEnd = [pacer] { pacer->end(); };
    seams.yield = [pacer] { pacer->yield(); };
    return seams;
}

} // namespace pendrel
