/*
 * Shows the rows of a comma-delimited file, lets the user give each column a field, and imports
 * them. Loading the window stages the file, then fills the model and the column assignment with
 * the same number of columns. A click on a heading opens the chooser, changes the assignment and
 * refreshes the headings from it. Import checks the assignment and long values before it writes.
 * The import window's Tag brings in the file path and takes back "error" or "complete", so the
 * path has to be read first.
 */
#include "exchange/import/frmcommadelimitedimport.h"

#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/help/help.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/databases.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"frmCommaDelimitedImport";

// Looked up afresh on each call instead of keeping a pointer that could outlive the window. Null
// when it is not loaded, which callers have to check.
Form* importWindow()
{
    return Forms::find(u"frmImport"_s);
}

// The type chosen in the import window, or 0 when the window or its combo box is not found or
// nothing is selected there.
int32_t importWindowType()
{
    Form* window = importWindow();
    auto* combo = window ? window->findChild<QComboBox*>(u"ComboCategory"_s) : nullptr;
    return combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
}

// The width of a list column: as wide as its heading and its values need,
// but no value makes it wider than a third of the list, so that several
// columns are always in view.
int listColumnWidth(const QTreeView* list, int column)
{
    // In a view 450 pixels wide the limit is 150: a heading of 90 with values of 400 gives 150. A
    // heading of 180 gives 180, because the limit applies to the values alone.
    const int limit = list->contentsRect().width() / 3;
    const int heading = list->header()->sectionSizeHint(column);
    return std::max(heading, std::min(sampledColumnWidth(list, column), limit));
}

// Read from the table definition, so the chooser offers the fields the open database really has.
QStringList roofFieldNames()
{
    QStringList names;
    for (const dao::FieldDef& field : dao::SchemaEditor(MainDatabase).fields(u"Roof"_s))
        names.append(field.name);
    return names;
}

} // namespace

void CsvRowsModel::setRows(CsvRows rows, QStringList headers)
{
    // The reset makes the view drop its indexes to the old rows. Both members have to change
    // between the two calls, or the view could read new rows under old headings.
    beginResetModel();
    mRows = std::move(rows);
    mHeaders = std::move(headers);
    endResetModel();
}

void CsvRowsModel::setHeader(int column, const QString& text)
{
    // An unchanged text returns here too, so the view is not told to repaint for nothing.
    if (column < 0 || column >= mHeaders.size() || mHeaders.at(column) == text)
        return;
    mHeaders[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CsvRowsModel::rowCount(const QModelIndex& parent) const
{
    // A tree view also asks for the children of a row. Answering 0 for a valid parent keeps the
    // list flat.
    return parent.isValid() ? 0 : int(mRows.size());
}

int CsvRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mRows.columns;
}

QVariant CsvRowsModel::data(const QModelIndex& index, int role) const
{
    // Other roles, such as font or alignment, get an empty value, which leaves the view to its
    // defaults.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return mRows.value(index.row(), index.column());
}

QVariant CsvRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= mHeaders.size())
        return {};
    return mHeaders.at(section);
}

frmCommaDelimitedImport::frmCommaDelimitedImport() : Form(u"frmCommaDelimitedImport"_s)
{
    setWindowTitle(u"Comma Delimited Import"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twipsToPixels(7575), twipsToPixels(4920));
    auto* body = new QWidget(this);
    setCentralWidget(body);

    LabelSourceFile = new QLabel(u"Source File: "_s, body);
    LabelSourceFile->setObjectName(u"LabelSourceFile"_s);
    setGeometryTwips(LabelSourceFile, 120, 120, 7335, 255);

    Frame1 = new QGroupBox(u"Comma Delimited Settings"_s, body);
    Frame1->setObjectName(u"Frame1"_s);
    setGeometryTwips(Frame1, 120, 420, 7335, 3420);

    CheckSkip1stRow = new QCheckBox(u"Skip 1st Row"_s, Frame1);
    CheckSkip1stRow->setObjectName(u"CheckSkip1stRow"_s);
    CheckSkip1stRow->setToolTip(u"Check to skip the 1st row of data.  You may need this if the "
                                u"column names are included in the file."_s);
    setGeometryTwips(CheckSkip1stRow, 120, 300, 1815, 255);

    Label2 = new QLabel(u"Type:"_s, Frame1);
    Label2->setObjectName(u"Label2"_s);
    setGeometryTwips(Label2, 3600, 330, 495, 255);
    ComboCategory = new QComboBox(Frame1);
    ComboCategory->setObjectName(u"ComboCategory"_s);
    setGeometryTwips(ComboCategory, 4140, 270, 3015, 315);

    LabelAssignData = new QLabel(u"Assign Data to Fields"_s, Frame1);
    LabelAssignData->setObjectName(u"LabelAssignData"_s);
    setGeometryTwips(LabelAssignData, 120, 660, 3015, 255);

    ListView1 = new QTreeView(Frame1);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setToolTip(u"Click on each column you want included in the import and assign it "
                          u"to a field name"_s);
    ListView1->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which matters for a long file.
    ListView1->setUniformRowHeights(true);
    ListView1->setItemsExpandable(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header emits sectionClicked only while its sections are clickable, and the assignment of
    // columns depends on that signal.
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSectionsMovable(false);
    // A stretched last section would fill the remaining space and ignore the width computed for
    // it.
    ListView1->header()->setStretchLastSection(false);
    // The view does not take ownership; the model is a member of this window.
    ListView1->setModel(&mModel);
    setGeometryTwips(ListView1, 120, 930, 7095, 1815);

    Label1 = new QLabel(u"Instructions:  Assign each column of data to a corresponding item in "
                        u"Pendrel.  Click on Import to begin the import process."_s,
                        Frame1);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    setGeometryTwips(Label1, 120, 2820, 7095, 495);

    const auto button = [body](const QString& name, const QString& caption, const QString& tip,
                               int left) {
        auto* b = new QPushButton(caption, body);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        // The last button ends at 6240 + 1215 = 7455, level with the frame's right edge at 120 +
        // 7335.
        setGeometryTwips(b, left, 3960, 1215, 375);
        return b;
    };
    CommandImport = button(u"CommandImport"_s, u"&Import"_s, u"Begin the import process"_s, 3600);
    CommandCancel = button(u"CommandCancel"_s, u"&Cancel"_s, u"Cancel the import"_s, 4920);
    CommandHelp = button(u"CommandHelp"_s, u"&Help"_s, u"Display help"_s, 6240);

    // Qt counts sections from 0 and the assignment counts columns from 1, so a click on section 0
    // is column 1.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { ListView1_ColumnClick(section + 1); });
    connect(CommandImport, &QPushButton::clicked, this, [this] { CommandImport_Click(); });
    connect(CommandCancel, &QPushButton::clicked, this, [this] { CommandCancel_Click(); });
    connect(CommandHelp, &QPushButton::clicked, this, [this] { CommandHelp_Click(); });
}

void frmCommaDelimitedImport::Form_Load()
{
    // Handling events in step 70 can destroy this window, and this pointer then turns null.
    const QPointer<frmCommaDelimitedImport> self(this);
    runProcedure(u"Form_Load", kModule, [&](Steps& step) {
        Form* opener = importWindow();
        // The path is copied now because later steps overwrite the opener's Tag with the outcome.
        const QString source = opener ? opener->Tag : QString();
        step(10, [&] {
            if (opener)
                opener->setCursor(Qt::WaitCursor);
            setCursor(Qt::WaitCursor);
            // Handles pending events before staging starts and keeps the event loop waiting.
            DoEvents();
        });
        step(20, [&] { LabelSourceFile->setText(u"Source File: "_s + source); });
        CsvRows rows;
        CsvStagingNotes notes;
        // The results of staging are kept out here because a return inside a step leaves just that
        // step. The code after the inner procedure looks at them and decides whether loading goes
        // on.
        QString refusal;
        bool inUse = false;
        // Staged in a procedure of its own: a staging copy that found no
        // room (told once) leaves that alone, and the window closes below.
        runProcedure(u"Form_Load", kModule, [&](Steps& stage) {
            stage(30, [&] {
                // The staging folder is the one that holds the main database.
                const QString database = MainDatabase.path();
                const UseExistingSchema askUseExisting = [](const QString& schema) {
                    return MsgBox(u"There is already a schema.ini file in your data folder.  Because of "
                                  u"this, Pendrel may not import the data properly.  Delete the file "_s
                                      + schema
                                      + u"before importing to be sure the data is imported correctly.  "
                                        u"Do you want to import using your existing schema.ini file? "
                                        u"(Not Recommended)"_s,
                                  vbYesNo)
                           == vbYes;
                };
                try {
                    rows = stageCsvFile(source, QFileInfo(database).absolutePath(), askUseExisting,
                                        &notes);
                } catch (const AppError& error) {
                    // Error 70 becomes the "File in use" message of step 40. Other errors are
                    // thrown on to the surrounding step.
                    if (error.number() != 70)
                        throw;
                    inUse = true;
                } catch (const CsvFileRefused& refused) {
                    refusal = refused.message();
                }
            });
        });
        // Nothing was staged to list: the import window stays open, to try
        // again once there is room.
        if (fullDiskToldInThisCommand()) {
            step(33, [&] {
                if (opener) {
                    opener->Tag = u"error"_s;
                    opener->unsetCursor();
                }
                Forms::unload(this);
            });
            // Leaves the procedure itself; otherwise the later steps would go on filling a window
            // that has been unloaded.
            return;
        }
        if (!refusal.isEmpty()) {
            // Nothing of such a file is listed; the import window stays
            // open for another.
            step(35, [&] {
                MsgBox(refusal, vbOKOnly, u"File Error"_s);
                if (opener)
                    opener->Tag = u"error"_s;
                Forms::unload(this);
            });
            return;
        }
        if (inUse) {
            step(40, [&] {
                MsgBox(u"The file you are trying to import is currently open and locked by another "
                       u"application.  Please exit the other application and try again."_s,
                       vbOKOnly, u"File in use"_s);
                if (opener)
                    opener->Tag = u"error"_s;
                Forms::unload(this);
            });
            return;
        }
        // Reached when the file was staged and accepted. The warnings come one box at a time,
        // before the rows are listed.
        step(45, [&] {
            for (const QString& text : notes.messages())
                MsgBox(text, vbOKOnly, u"Import Warning"_s);
        });
        step(50, [&] {
            // The column count is read for the assignment and the headings before the rows are
            // moved into the model. A file of 5 columns gets 5 headings with the same prompt.
            // After the move `rows` must not be read again.
            mAssignment = ColumnAssignment(rows.columns, IsThisOfficeEdition());
            QStringList headers(rows.columns, kClickToAssign);
            mModel.setRows(std::move(rows), std::move(headers));
        });
        step(60, [&] {
            LoadRoofTypes(ComboCategory, true, false);
            // A type that is not in this list gives index -1, so nothing is selected and the
            // import uses type 0.
            ComboCategory->setCurrentIndex(ComboCategory->findData(importWindowType()));
        });
        step(70, [&] {
            // Events handled here may close the window, so the check has to come before any member
            // is touched.
            DoEvents();
            if (!self)
                return;
            // Applies style and font first, since the column widths are measured with them.
            ListView1->ensurePolished();
            for (int column = 0; column < mModel.columnCount(); ++column)
                ListView1->header()->resizeSection(column, listColumnWidth(ListView1, column));
            if (opener)
                opener->unsetCursor();
            unsetCursor();
        });
    });
}

void frmCommaDelimitedImport::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // A window can be shown more than once; the flag limits the step below to the first time.
    if (mPainted)
        return;
    mPainted = true;
    runProcedure(u"Form_Paint", kModule, [](Steps& step) {
        step(10, [] {
            // Help that is already open is closed and its topic requested again once this window
            // is on show. When no help is open, nothing happens.
            if (Form* help = Forms::find(u"frmCSVHelp"_s)) {
                Forms::unload(help);
                ShowHelp(u"2555"_s);
            }
        });
    });
}

void frmCommaDelimitedImport::keyPressEvent(QKeyEvent* event)
{
    // Esc works as Cancel and is not passed on to the base class.
    if (event->key() == Qt::Key_Escape) {
        CommandCancel_Click();
        return;
    }
    Form::keyPressEvent(event);
}

void frmCommaDelimitedImport::ListView1_ColumnClick(int column)
{
    runProcedure(u"ListView1_ColumnClick", kModule, [&](Steps& step) {
        // Columns count from 1 here, as in the assignment. A number outside its range opens no
        // chooser.
        if (column < 1 || column > mAssignment.columns())
            return;
        QPointer<frmColumnSelect> chooser;
        step(10, [&] {
            chooser = Forms::create<frmColumnSelect>();
            // The choices are built anew for each click, because they depend on what the other
            // columns have been given so far.
            chooser->setChoices(columnChoices(roofFieldNames(), mAssignment, IsThisOfficeEdition()));
        });
        if (!chooser)
            return;
        step(20, [&] { chooser->showModal(); });
        // A chooser destroyed while it was open has left no answer to read and nothing to unload.
        if (!chooser)
            return;
        // The returns in this step leave only the step, so step 40 still unloads the chooser after
        // a cancel.
        step(30, [&] {
            if (chooser->Tag.toInt() == 2)
                return;
            // A chooser closed without an answer changes nothing either.
            if (chooser->Tag.toInt() != 1)
                return;
            // The first entry is a caption, not a field name, so it is translated by position to
            // kNotAssigned.
            assignColumn(mAssignment, column,
                         chooser->firstSelected() ? kNotAssigned : chooser->selectedText());
            RefreshColumnNames();
        });
        step(40, [&] { Forms::unload(chooser); });
    });
}

// Brings the headings in line with the assignment. All columns are compared, not just the clicked
// one, and those whose text differs are updated and noted for resizing.
void frmCommaDelimitedImport::RefreshColumnNames()
{
    runProcedure(u"RefreshColumnNames", kModule, [this](Steps& step) {
        QList<int> changed;
        step(10, [&] {
            for (int i = 1; i <= mAssignment.columns(); ++i) {
                // Assignment column 3 is model column 2, and `changed` holds the model's numbers
                // because the header uses them.
                const QString text = columnHeader(mAssignment, i);
                if (mModel.headerData(i - 1, Qt::Horizontal).toString() == text)
                    continue;
                mModel.setHeader(i - 1, text);
                changed.append(i - 1);
            }
        });
        // A column grows for a longer heading and never shrinks, and the
        // others keep their widths: the columns stay where the user saw them.
        step(20, [&] {
            QHeaderView* header = ListView1->header();
            // A column 80 wide whose new heading needs 110 becomes 110; if the heading needs 60 it
            // stays at 80.
            for (int column : changed)
                header->resizeSection(column, std::max(header->sectionSize(column),
                                                       header->sectionSizeHint(column)));
        });
    });
}

// Runs the import in a fixed order: check the assignment, confirm long values, write the rows,
// then close the windows. When either question stops it, this window stays open with the
// assignment unchanged.
void frmCommaDelimitedImport::CommandImport_Click()
{
    runProcedure(u"CommandImport_Click", kModule, [this](Steps& step) {
        const bool office = IsThisOfficeEdition();
        bool go = false;
        step(10, [&] { go = checkCsvAssignments(mAssignment, office); });
        if (!go)
            return;
        step(15, [&] {
            // The tick for the first row goes to this check and to the import, so both are told
            // the same about a heading row.
            go = confirmCsvLongValues(mModel.rows(), mAssignment, CheckSkip1stRow->isChecked(),
                                      office);
        });
        if (!go)
            return;
        step(20, [&] {
            setCursor(Qt::WaitCursor);
            const int32_t type =
                ComboCategory->currentIndex() >= 0 ? ComboCategory->currentData().toInt() : 0;
            // The run lasts for this step. It is finished and reported before step 30 unloads the
            // progress window.
            ImportRun run(windowImportSeams());
            importCsvRows(mModel.rows(), mAssignment, CheckSkip1stRow->isChecked(), type, office,
                          run);
            run.finishAndReport();
        });
        step(30, [] {
            // Each window is looked up by name, since either may not be loaded.
            if (Form* progress = Forms::find(u"frmImportProgress"_s))
                Forms::unload(progress);
            if (Form* warning = Forms::find(u"frmDuplicateWarning"_s))
                Forms::unload(warning);
        });
        step(40, [this] {
            unsetCursor();
            // The opener learns the outcome from its Tag, which is set before this window is
            // unloaded.
            if (Form* opener = importWindow())
                opener->Tag = u"complete"_s;
            Forms::unload(this);
        });
    });
}

// Unloads without writing to the opener's Tag, so a cancel reports neither "error" nor "complete".
void frmCommaDelimitedImport::CommandCancel_Click()
{
    runProcedure(u"CommandCancel_Click", kModule,
                 [this](Steps& step) { step(10, [this] { Forms::unload(this); }); });
}

void frmCommaDelimitedImport::CommandHelp_Click()
{
    runProcedure(u"CommandHelp_Click", kModule,
                 [](Steps& step) { step(10, [] { ShowHelp(u"2555"_s); }); });
}

} // namespace pendrel
