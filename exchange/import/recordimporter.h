#pragma once

#include "exchange/import/importrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace pendrel {

namespace dao {
class LiftedChecks;
}

// Set to -1 when the user confirms Cancel Import in the progress window; the
// importer then ends the run at its next record. Every run starts it at 0.
inline int16_t ImportCancelled = 0;

// What the record importer asks of its surroundings. The import windows
// supply the program's (windowImportSeams); tests supply their own.
struct ImportSeams
{
    // Asks what to do with a listing whose name exists already, showing the
    // warning text; returns the answer ("add", "addall", "replace",
    // "replaceall", "skip", "skipall" or "cancelimport").
    std::function<QString(const QString& warning)> askDuplicate;
    // Shows that row `row` of `count` is being imported; what is shown may
    // lag behind the rows until progressEnd.
    std::function<void(int32_t row, int32_t count)> progress;
    // Shows the last row handled, when the run ends and before its closing
    // message.
    std::function<void()> progressEnd;
    // Lets pending window events run once per record written, so that a
    // click on Cancel Import takes effect.
    std::function<void()> yield;
    // Copies the source household's individuals once its row is written, in
    // the same transaction (the own-database source only): the household's
    // key in the source and the record, whose RoofNumber is the row written.
    std::function<void(int32_t sourceRoofNumber, ImportRecord& record)> importIndividuals;
};

// The program's seams: frmDuplicateWarning, frmImportProgress and DoEvents.
ImportSeams windowImportSeams();

// One import run into MainDatabase: every source's rows go through
// ImportPNDRecord, which finds duplicates by name, asks about them, writes
// the household with its types and keeps the run's policy in Status and its
// outcome in Counts.
//
// Home edition: the run is one transaction. finish() commits it (also after
// the user stopped the run); a run left through an error, or failed by its
// source, is rolled back when it ends, leaving the address book as it was.
// Office edition: the records are written in short transactions, each
// committed once it has held the shared database for a tenth of a second,
// before the user is asked anything (a duplicate question, Cancel Import, an
// error) and when the run ends, so that another user's save waits a fraction
// of a second at most and never for a question. After a commit the run
// leaves the database free for a moment, for the saves that waited. A failed
// run keeps what it had committed. The write counts (Imported, Replaced,
// Duplicate Records Added and the values cut) hold only committed records
// once the run ends: a transaction that is lost (a full disk, a program that
// cannot write) takes its records out of them again, and counts them as
// not imported.
//
// An answer to a duplicate question is written for the household the
// question named, as it was then: in the Office edition, where another user
// may change, delete or take the household while the question waits,
// Replace writes over it only while it is still stored as it was found and
// no other user holds it for a change; otherwise the listing is stored as a
// new household beside it. The counts say what was stored: Replaced the
// households written over, Duplicate Records Added the listings stored as
// new while a household of their name is stored.
class ImportRun
{
public:
    explicit ImportRun(ImportSeams seams);
    // Ends a run that was not finished as a failed one.
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Imports one listing. RowIndex above 0 shows the progress "row of
    // RowCount". Afterwards Status "Cancel" means that the run is over: the
    // user cancelled or stopped it, or an error ended it.
    void ImportPNDRecord(ImportRecord& Record, int32_t RowIndex, int32_t RowCount);

    // A failure of the source (a file that turns unreadable half way): the
    // run ends as an error ends it.
    void fail();

    // The user ended the run before its last listing (a reader's own
    // question answered with Cancel). The run keeps what it wrote.
    void stop();

    // Office edition: commits the records written so far, before a reader
    // asks its user something of its own. A failure is thrown, the records
    // of the lost transaction taken out of the counts.
    void commitWritten();

    // Ends the run: commits what it wrote unless it failed. True when the run
    // ended whole (by its last row or by the user's cancel or stop).
    bool finish();

    // Ends the run and shows its closing message: the summary after a run
    // that reached its last row with every record stored or skipped, else
    // that it did not store them all; after the user's stop, that the run
    // was stopped and what it kept; in the Office edition, where each
    // listing is stored as it comes, after a failure too how many listings
    // it wrote. A failed Home run, rolled back, shows nothing more than its
    // error report. Records not imported are counted in each of them.
    void finishAndReport();

    bool failed() const { return mFailed; }

    QString Status;
    ImportCounts Counts;
    // Texts of the records written that were longer than their fields and
    // stored cut.
    qint64 ValuesCut = 0;
    // Records handed to the run that it did not store, though they were not
    // skipped or cancelled: passed over after an error, or lost with their
    // transaction.
    qint64 NotImported = 0;

private:
    struct Columns;
    struct Duplicate
    {
        qint64 rowId = 0;       // 0: none found
        int32_t roofNumber = 0;
        // Office: the household as it was found (householdState), to tell
        // whether it is still that household when the answer is written.
        QByteArray state;
    };
    // What a record's write did.
    struct Written
    {
        int32_t key = 0;         // the row written; 0 when none
        bool replaced = false;   // over the household found
        bool besideNamesake = false;   // as new, while a household of its name is stored
    };

    bool runHolds() const;
    void keepJournalsInMemory(bool inMemory);
    // Office: the short transaction that the records are written in.
    void beginBatch();
    void commitWhenDue();
    void loseBatch();
    void settleFailedWrite();
    void reportLostCommit();
    void askingAbout(bool asking);
    // The first household of that name; with its state when asked for.
    Duplicate findDuplicate(const QString& name, bool withState) const;
    QByteArray householdState(qint64 rowId, int32_t roofNumber) const;
    bool stillAsFound(const Duplicate& found);
    Written writeRecord(ImportRecord& record, const QString& testedName, const Duplicate& found,
                        bool replace, int32_t& sourceRoofNumber, int& valuesCut);
    void storeTypes(int32_t roofNumber, const QList<int32_t>& types, bool newHousehold,
                    bool freeKey);
    void removeHousehold(int32_t roofNumber);
    static qint64 firstFreeKey();
    // The checks the Home run's own writes keep by themselves; nullptr when
    // none are lifted.
    dao::LiftedChecks* liftedChecks() const;

    ImportSeams mSeams;
    std::unique_ptr<Columns> mColumns;
    struct RunTransaction;
    // Home: the run's one transaction. Office: the short transaction open
    // now, if any.
    std::unique_ptr<RunTransaction> mTransaction;
    // Office: the write counts as of the last commit.
    ImportCounts mCommitted;
    qint64 mCommittedCut = 0;
    // Office: the failure of a commit made before a question, reported at
    // the next step that can report it.
    std::exception_ptr mLostCommit;
    // Office: the asking hook that this run's own stands in front of.
    std::function<void(bool asking)> mOuterHook;
    bool mHooked = false;
    int mTempStore = -1;   // the connection's settings before the run
    int mCacheSize = 0;    // 0: unchanged
    // New households from this key on are undone by removing their rows
    // (nothing referred to their keys before the run, in the Office edition
    // before its open transaction).
    qint64 mFreeKeysFrom = std::numeric_limits<qint64>::max();
    bool mUndoFailed = false;   // a household could not be undone
    bool mOffice = false;
    bool mFailed = false;
    bool mStopped = false;
    bool mFinished = false;
};

// The closing message of a whole run: "Import Finished Successfully." and
// the four counts, then how many values were cut when any were.
QString importSummaryText(const ImportCounts& counts, qint64 valuesCut = 0);

// Shows the closing message of a whole run that stored every record handed
// to it but those skipped, titled "Import Successful".
void ShowImportSummary(const ImportCounts& counts, qint64 valuesCut = 0);

// The closing message of a run the user stopped: "The import was stopped."
// and the counts reached, with the records not imported when there are any.
QString importStoppedText(const ImportCounts& counts, qint64 valuesCut = 0,
                          qint64 notImported = 0);

// The closing message of a run that reached its last row but did not store
// every record handed to it: the counts and the records not imported.
QString importIncompleteText(const ImportCounts& counts, qint64 valuesCut, qint64 notImported);

// The rows of a source whose texts are longer than the household fields
// they fill, counted before a run, so that the user may stop it and correct
// the source rather than have the texts stored cut.
class LongValues
{
public:
    using Field = QString ImportRecord::*;
    // Names a field's source and the field for the question
    // ("Column 3 → Address1").
    using Describe = std::function<QString(Field field)>;

    // The sizes of the main database's household fields.
    LongValues();

    // The household column that `field` fills ("Address1").
    static QString fieldName(Field field);
    // The field as the user knows it: "Name", "List By", else its column.
    static QString fieldCaption(Field field);

    // The most characters that `field` stores; 0 when it stores any text.
    int width(Field field) const;
    // Counts `rows` more rows whose `field` is too long.
    void addRows(Field field, qint64 rows);
    // Counts the texts of one row's record that are too long.
    void add(const ImportRecord& record);
    // Adds a line for texts that fill no household field (an individual's):
    // `rows` rows longer than `width` for `caption`.
    void addNamed(const QString& caption, int width, qint64 rows);
    bool any() const;

    // The question for a `source` ("file", "database") with long values.
    QString question(const QString& source, const Describe& describe) const;
    // Asks it when any value is long: true to import them cut, false to stop.
    bool confirm(const QString& source, const Describe& describe) const;

private:
    struct Entry
    {
        Field field;
        int width;
        qint64 rows;
    };
    struct Named
    {
        QString caption;
        int width;
        qint64 rows;
    };
    QList<Entry> mFields;   // in the order they are written
    QList<Named> mNamed;
};

// The first `width` characters of a text (all of it for 0), never splitting
// a character in two.
QString cutText(const QString& text, int width);

// A text as the date to store: the date at midnight (year 3964 when the text
// names no year), or nothing when the text is no date. It takes what a typed
// date takes, ISO dates among them, and a date as the program's locale
// writes it (the comma-delimited export's form). A time of day after the
// date is passed over.
std::optional<QDateTime> importedDate(const QString& text);

} // namespace pendrel
