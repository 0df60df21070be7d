/*
 * Carries out the add, change, delete, OK and cancel commands of the address-book window on the
 * Roof and Person tables. A change takes the session's edit lock, compares the listed text with
 * the stored row and only then opens the boxes. OK validates the boxes, turns them into column
 * values and writes them in one transaction, after which the edit lock is given back and the
 * listing brought up to date. Deletions hold row locks of their own, from the same lock object as
 * the edit lock. Around each write the titles held before and after are collected, so the title
 * lists can follow without a full read.
 */
#include "addressbook/office/officerecords.h"

#include "addressbook/names/formatname.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officedisplay.h"
#include "addressbook/office/officelisting.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/records/row.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/officetypes.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typestore.h"
#include "data/keys/newkeys.h"
#include "foundation/dates/dates.h"
#include "foundation/errors/steps.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/names/trimspaces.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/locks/rowlocks.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <list>
#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr auto kModule = u"AddressBookOE";

// ---- Locks ---------------------------------------------------------------

struct SessionLocks
{
    // The database the locks were opened for. officeRowLocks compares it with the path of the
    // database open now and starts afresh when they differ.
    QString databasePath;
    // Owned here and replaced when the database changes, so a reference from officeRowLocks must
    // not be kept across such a change.
    std::unique_ptr<RowLocks> locks;
    // Table and key of the one row being edited, empty while browsing. There is at most one, since
    // takeEditLock gives back the previous lock first.
    std::optional<std::pair<QString, int32_t>> edit;
};

SessionLocks& session()
{
    // Built on the first call and kept until the program ends, so the lock functions and the
    // commands work on one state.
    static SessionLocks state;
    return state;
}

// ---- Values --------------------------------------------------------------

dao::Value toValue(const QVariant& value)
{
    // Asked before the switch: an invalid QVariant would otherwise reach the default branch and be
    // stored as 0 instead of Null.
    if (isNullValue(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dao::Value(value.toDateTime());
    case QMetaType::QDate:
        // A date without a time is stored as the start of that day.
        return dao::Value(value.toDate().startOfDay());
    case QMetaType::QString:
        return dao::Value(value.toString());
    case QMetaType::Double:
        return dao::Value(value.toDouble());
    default:
        // Whole numbers come through here, such as the birth month 8 from personColumns. A new
        // kind of column value needs its own case, because one that does not convert to a number
        // would become 0.
        return dao::Value(qint64(value.toLongLong()));
    }
}

// Whether typed date text can be stored: blank, or a date.
bool dateAccepted(const QString& text)
{
    // The answer rests on the type MakeDate returns, not on the text. roofColumns and
    // personColumns call MakeDate again on the same boxes, so what is accepted here is also what
    // gets stored.
    const QVariant value = MakeDate(text);
    const int type = value.typeId();
    return isNullValue(value) || type == QMetaType::QDateTime || type == QMetaType::QDate;
}

QString dateMessage(const QString& what)
{
    // The examples carry the current year: in 2031 the text offers "Aug 19, 2031" and "8/19/2031".
    const QString year = QString::number(Now().date().year());
    return what + u" must be in valid date format or blank.  For example:\r\n Aug 19, "_s + year
           + u" or 8/19/"_s + year + u".  Year is optional"_s;
}

// A box's text as stored: trimmed, Null when nothing is left (the text
// columns take no zero-length strings).
QVariant storedText(const QString& text)
{
    // A box holding only spaces ends as Null, the same as an empty one.
    const QString trimmed = trimSpaces(text);
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

int32_t keyOf(const QString& text)
{
    // The callers take 0 as "no key yet": PostRecord then takes no row lock and looks for a
    // duplicate name, and writeRoof adds a row.
    return int32_t(Val(text));
}

// ---- The window's procedures ---------------------------------------------

// The window edits while the household's first-name box is open.
bool editing(const AddressBookOE& window)
{
    // One box stands for the whole window. The individual's commands also pass GeneralPage to
    // ModifyControls, so this test is used for their edits as well.
    return !AddressBookOE::isLocked(window.control(u"txtName"_s));
}

BoxText boxesOf(const AddressBookOE& window)
{
    // The function returned holds a reference to the window and reads a box at each call. It must
    // not outlive the window, and it sees text that was set after it was made.
    return [&window](const QString& name) { return window.textOf(name); };
}

// Whether no text box directly inside the frame holds text (hidden ones
// count).
bool AllBlank(const AddressBookOE& window, const QString& frameName)
{
    const QWidget* frame = window.control(frameName);
    // A frame that is not found counts as blank, so the individual page is then neither checked
    // nor stored.
    if (!frame)
        return true;
    // Only direct children with one of the two text box types count. A combo box fails both casts,
    // so a title chosen on an otherwise empty individual page leaves the page blank.
    for (QObject* child : frame->children()) {
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(child))
            text = line->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(child))
            text = plain->toPlainText();
        else
            continue;
        // Spaces alone do not count as text, in line with storedText, which would store them as
        // Null.
        if (!trimSpaces(text).isEmpty())
            return false;
    }
    return true;
}

// Shows the first failure, brings its page forward and puts the focus in the box at fault. The
// individual page is checked only when one of its text boxes holds something.
bool ValidateData(AddressBookOE& window)
{
    const std::optional<ValidationFailure> failure =
        validateRecord(boxesOf(window), AllBlank(window, u"frIndividuals"_s));
    if (!failure)
        return true;
    MsgBox(failure->message, vbExclamation, failure->title);
    // The page comes forward without the tab's save prompt.
    const bool saving = window.SaveInProgress;
    // The flag is what keeps the prompt away, so it has to be set before the page changes.
    window.SaveInProgress = true;
    // The failure counts pages from 1 and the tab bar from 0: a bad birthday of the household
    // reports tab 2 and shows index 1.
    window.tabMain->setCurrentIndex(failure->tab - 1);
    // Put back rather than cleared: ok and individualOk call this with the flag already set and
    // clear it themselves.
    window.SaveInProgress = saving;
    // The page change is worked through first, so that the box is on a showing page when it gets
    // the focus.
    DoEvents();
    if (QWidget* box = window.control(failure->box))
        box->setFocus();
    return false;
}

// Stores the household, its types and the individual page in one
// transaction; false, with the boxes as they were, when that failed.
bool PostRecord(AddressBookOE& window)
{
    const BoxText box = boxesOf(window);
    // Both keys are kept because the step below writes new ones into the boxes before the commit;
    // a failed save has to undo that.
    const QString oldRoof = window.textOf(u"txtRoofNumber"_s);
    const QString oldPerson = window.textOf(u"txtPersonNumber"_s);
    const int32_t key = keyOf(oldRoof);
    const bool individualBlank = AllBlank(window, u"frIndividuals"_s);
    // Only a warning: the household is stored all the same. It is asked for new households alone,
    // as a stored one would find its own row.
    if (key == 0 && duplicateRoof(box))
        MsgBox(u"Warning! Name already on database!"_s, vbExclamation, u"Warning"_s);
    // Set only after the commit, so each way out before it leaves this false and the boxes are put
    // back below.
    bool stored = false;
    bool typeDeleted = false;
    // What the written rows' titles were and are, for the title lists.
    bool titlesWereCurrent = false;
    QStringList replacedTitles;
    QList<int32_t> writtenPersons;
    runProcedure(u"PostRecord", kModule, [&](Steps& step) {
        step(10, [&] {
            // Rows another user edits are not written over.
            std::optional<RowLock> roofLock;
            // A new household has no row to lock yet. The lock is declared before the transaction
            // and so is destroyed after it: the row stays held until the transaction has ended.
            if (key != 0)
                roofLock.emplace(officeRowLocks(), RoofTable, key, LockPurpose::Update);
            const int32_t personKey = keyOf(oldPerson);
            std::optional<RowLock> personLock;
            // An individual not stored yet has key 0 and nothing to lock; a blank page writes no
            // individual at all.
            if (!individualBlank && personKey != 0)
                personLock.emplace(officeRowLocks(), PersonTable, personKey, LockPurpose::Update);
            // Pending events are handled and the type picker is loaded before
            // the write transaction begins: while it lasts every other user's
            // save waits, so it holds nothing but the writes.
            DoEvents();
            const QList<int32_t> ticked = typesSelection()->lstTypes->tickedTypes();
            // For a new individual this holds key 0, which has no row and so adds nothing to the
            // titles replaced.
            writtenPersons = individualBlank ? QList<int32_t>() : QList<int32_t>{personKey};
            // Has to be asked before the write, because the write itself changes the marks by
            // which the titles count as current.
            titlesWereCurrent = window.titlesCurrent();
            // Read while the rows still hold their old titles; after the write those could no
            // longer be found.
            replacedTitles = storedTitles(MainDatabase, {key}, writtenPersons);
            dao::TransactionGuard transaction(MainDatabase);
            // Under the write lock no other user deletes a type before this
            // commits: a type ticked here is checked once, and no link to a
            // type that is gone is stored.
            if (!typesGone(MainDatabase, ticked).isEmpty()) {
                // Nothing has been written yet at this point. The message waits until the step is
                // over, since a box shown here would keep the write lock while the user reads it.
                typeDeleted = true;
                return;
            }
            // The key returned can differ from the one passed: when another user deleted household
            // 12 meanwhile, it is stored again under a new number.
            const int32_t saved = writeRoof(key, roofColumns(box));
            // The box gets the key just stored before UpdateTypes runs, which is passed no key of
            // its own.
            window.setTextOf(u"txtRoofNumber"_s, QString::number(saved));
            window.UpdateTypes();
            if (!individualBlank) {
                // Uses the key just saved, not the old one. Under a new household number the
                // individual's old row does not match, so it is added as a new one.
                const int32_t person = writePerson(saved, personKey, personColumns(box));
                window.setTextOf(u"txtPersonNumber"_s, QString::number(person));
                // Replaces the key collected before the write, which may have been 0, so that the
                // next step reads the title of the row really stored.
                writtenPersons = {person};
            }
            transaction.commit();
            stored = true;
        });
        if (stored) {
            // Runs only after a commit. The household's key is read from its box, which holds the
            // saved number by now.
            step(20, [&] {
                // With a title changed from "Dr." to "Prof.", "Dr." is passed as replaced and
                // "Prof." as written: the new one joins the list, and the old one leaves it only
                // when nobody else holds it.
                window.titlesWritten(
                    titlesWereCurrent, replacedTitles,
                    storedTitles(MainDatabase, {keyOf(window.textOf(u"txtRoofNumber"_s))},
                                 writtenPersons));
            });
        }
    });
    // Without this a new household would keep a number whose row was never committed, and the next
    // OK would take it for a stored one and skip the duplicate warning.
    if (!stored) {
        window.setTextOf(u"txtRoofNumber"_s, oldRoof);
        window.setTextOf(u"txtPersonNumber"_s, oldPerson);
    }
    if (typeDeleted) {
        // The edit goes on with the types that are left.
        MsgBox(TypeDeletedText, vbExclamation, DeletedTypeTitle);
        // Comes after the message, so the picker shows the remaining types when the user returns
        // to the edit.
        OfficeTypes::ReloadTypes(window);
    }
    return stored;
}

// What the individual's OK did.
enum class PersonPosted { Stored, Failed, HouseholdGone };

// Stores the individual page alone (nothing when it is blank). Stores
// nothing when the household is no longer stored (another user deleted it
// meanwhile).
PersonPosted PostPerson(AddressBookOE& window)
{
    // A blank page counts as stored, so the caller ends the edit in the usual way.
    if (AllBlank(window, u"frIndividuals"_s))
        return PersonPosted::Stored;
    // The starting value stands for each way out that sets no other result, such as a step that
    // fails before the commit.
    PersonPosted result = PersonPosted::Failed;
    bool titlesWereCurrent = false;
    QStringList replacedTitles;
    runProcedure(u"UpdatePerson", kModule, [&](Steps& step) {
        step(10, [&] {
            // The household itself is not locked here; its presence is asked for inside the
            // transaction instead.
            const int32_t roof = keyOf(window.textOf(u"txtRoofNumber"_s));
            const int32_t personKey = keyOf(window.textOf(u"txtPersonNumber"_s));
            std::optional<RowLock> personLock;
            if (personKey != 0)
                personLock.emplace(officeRowLocks(), PersonTable, personKey, LockPurpose::Update);
            // As in PostRecord, the state of the titles and the old title are taken before the row
            // is written.
            titlesWereCurrent = window.titlesCurrent();
            replacedTitles = storedTitles(MainDatabase, {}, {personKey});
            dao::TransactionGuard transaction(MainDatabase);
            // Asked under the write lock: the household cannot go before the
            // individual is stored with it.
            if (roof == 0
                || MainDatabase
                       .openRecordset(u"select RoofNumber from Roof where RoofNumber = ?"_s,
                                      dao::RecordsetType::Snapshot, {dao::Value(roof)})
                       .eof()) {
                // Leaves without a commit and with nothing written. A household key of 0 gets here
                // without a query, because the test stops at its first part.
                result = PersonPosted::HouseholdGone;
                return;
            }
            const int32_t person = writePerson(roof, personKey, personColumns(boxesOf(window)));
            transaction.commit();
            // Filled in only after the commit, so unlike in PostRecord a failed save leaves no key
            // to put back.
            window.setTextOf(u"txtPersonNumber"_s, QString::number(person));
            result = PersonPosted::Stored;
        });
        if (result == PersonPosted::Stored) {
            step(20, [&] {
                window.titlesWritten(
                    titlesWereCurrent, replacedTitles,
                    storedTitles(MainDatabase, {},
                                 {keyOf(window.textOf(u"txtPersonNumber"_s))}));
            });
        }
    });
    return result;
}

void showLocked()
{
    MsgBox(u"The record you are attempting to change is locked by another user.\r\n\r\n"
           u"Please try editing this later."_s,
           vbCritical, u"Locked Record"_s);
}

// Makes the entry of that row current and selected, as a click would, and
// brings it into view: a line that moved with the listing updated in place
// is current already.
void reselect(QListView* list, int row)
{
    // Changes only the current line and the selection; the callers call lstAddressBook_Click
    // themselves afterwards.
    list->clearSelection();
    const QModelIndex index = list->model()->index(row, 0);
    // ClearAndSelect makes this the one selected line even where several can be selected.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list->scrollTo(index);
}

void reselectPersons(QListWidget* list, int row)
{
    list->clearSelection();
    // Depending on the list's selection mode this may move the current row without selecting it,
    // hence the explicit selection below.
    list->setCurrentRow(row);
    if (QListWidgetItem* item = list->item(row))
        item->setSelected(true);
}

int clampedRow(int remembered, int count)
{
    // Keeps a remembered row inside a list that may have shrunk. Row 4 with 3 entries left gives
    // 2; row -1, nothing current, gives 0 while there are entries; an empty list gives -1, which
    // the callers take as "select nothing".
    if (remembered > count - 1)
        remembered = count - 1;
    if (remembered > 0)
        return remembered;
    return count > 0 ? 0 : -1;
}

// Whether a row is stored under that key: a listing entry that no longer
// matches its row was changed by another user when one is, deleted when not.
bool rowStored(const QString& table, const QString& keyColumn, int32_t key)
{
    // Table and column names cannot be query parameters and are joined into the text, so only
    // names fixed in the code may be passed; the key goes in as a parameter.
    return !MainDatabase
                .openRecordset(u"select "_s + keyColumn + u" from "_s + table + u" where "_s
                                   + keyColumn + u" = ?"_s,
                               dao::RecordsetType::Snapshot, {dao::Value(key)})
                .eof();
}

// Whether the household a listing line names is still stored under the
// line's key: the line the listing would show for it now is the same. Keys
// are never handed out twice, but a file shared with an older build may
// have given a deleted household's key to a new one.
bool roofStillListed(const AddressBookOE& window, const ListingEntry& entry)
{
    // The sort field matters, as it leads the line: under "City" a changed city makes the line
    // differ. Only what the line shows is compared, which is why change() loads the boxes anew
    // after this test.
    const std::optional<QString> line =
        listingLineOf(MainDatabase, entry.roofNumber, window.cmbSortBy->currentText());
    return line && *line == entry.text;
}

// Whether the individual an entry of the individuals list names is still
// stored under the entry's key, in the household shown.
bool personStillListed(const AddressBookOE& window, int32_t personKey, const QString& text)
{
    // Both keys are asked for, so an individual stored under another household counts as not
    // listed.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select * from Person where PersonNumber = ? and RoofNumber = ?"_s,
        dao::RecordsetType::Snapshot,
        {dao::Value(personKey), dao::Value(keyOf(window.textOf(u"txtRoofNumber"_s)))});
    if (rs.eof())
        return false;
    RecordRow row;
    // FormatName works on a row, so the stored fields are copied into one first. The comparison
    // holds only while the list entries are made in this same name form.
    for (const dao::FieldDef& field : rs.fields())
        row.set(field.name, displayValue(rs.field(field.name)));
    return FormatName(row, 1, u"person"_s) == text;
}

// Tells that another user deleted the record and shows the listing as it is
// now, the line at the same place current; for a record another user
// changed (`changedRoof`, the household it belongs to), that household's
// line is made current.
void showStaleAndRefresh(AddressBookOE& window, const QString& text, int32_t changedRoof = 0)
{
    MsgBox(text, vbExclamation, changedRoof != 0 ? ChangedRecordTitle : DeletedRecordTitle);
    runProcedure(u"RefreshListing", kModule, [&](Steps& step) {
        // Taken before the reload, which can change the current line.
        const int remembered = window.listIndex();
        step(10, [&] {
            window.LoadListings();
            window.InitializePage();
        });
        step(20, [&] {
            // The changed household may no longer be listed, for instance when its types no longer
            // match the filter; the line at the old place is used then.
            int row = changedRoof != 0 ? window.listing->rowOfRoof(changedRoof) : -1;
            if (row < 0)
                row = clampedRow(remembered, window.listing->count());
            // An empty listing gives -1: there is no line to select or click.
            if (row >= 0) {
                reselect(window.lstAddressBook, row);
                window.lstAddressBook_Click();
            }
        });
    });
}

// Keeps no data of its own: the window holds input and mode, session() the edit lock. An edit
// begins in add, change, individualAdd or individualChange and ends in an OK or cancel, each of
// which gives the edit lock back.
class RecordCommands : public OfficeCommands
{
public:
    // Takes no lock, since no row exists before PostRecord writes one.
    void add(AddressBookOE& window, int index) override
    {
        (void)index;
        runProcedure(u"cmdAdd_Click", kModule, [&](Steps& step) {
            step(10, [&] { window.Configure(u"AddRoof"_s); });
            step(20, [&] {
                window.ModifyControls(GeneralPage, false, true);
                window.ModifyControls(DetailsPage, false, true);
                window.ModifyControls(IndividualsPage, false, true);
            });
            step(30, [&] { window.setTextOf(u"cmbTitle"_s, QString()); });
            step(40, [&] {
                window.tabMain->setCurrentIndex(0);
                // OK is the default while the new household is typed, also
                // when the Main page was already showing.
                window.setDefaultButton(u"cmdOK(0)"_s);
            });
            step(50, [&] {
                window.setTextOf(u"lblDetails"_s, u"Details for: "_s);
                window.setTextOf(u"lblIndFor"_s, u"Individuals for: "_s);
                window.setWindowTitle(u"Add Listing"_s);
            });
            step(60, [&] {
                // The new household starts with the type the listing is filtered by. When the type
                // combo has no entry with that value, its current entry stays as it was.
                const QVariant filter = window.cmbShowTypes->currentData();
                for (int i = 0; i < window.cmbTypes->count(); ++i) {
                    if (window.cmbTypes->itemData(i) == filter) {
                        SetListIndex(window.cmbTypes, i);
                        window.Tag = QString::number(i);
                        break;
                    }
                }
            });
            step(70, [&] { window.SetTabFocus(); });
            step(80, [&] {
                // PostRecord asks this same picker for the ticked types, so it is set up for the
                // new household here. With no type current, -1 is passed instead of a type's key.
                const int current = window.cmbTypes->currentIndex();
                typesSelection()->lstTypes->tickOnly(
                    current < 0 ? -1 : window.cmbTypes->itemData(current).toInt());
            });
            step(90, [&] { window.SetListingsHelp(); });
        });
    }

    void change(AddressBookOE& window, int index) override
    {
        // Going on would make takeEditLock give up the lock of the edit under way and would load
        // stored values over the input.
        if (editing(window))
            return;
        runProcedure(u"cmdChange_Click", kModule, [&](Steps& step) {
            // With nothing listed there is no household to change, so the command becomes an add.
            if (window.listing->count() == 0) {
                add(window, index);
            } else {
                ListingEntry entry;
                // Without a current line the index is negative and the first line is meant; the
                // count tested above makes sure that row 0 exists.
                step(10, [&] { entry = window.listing->entry(std::max(window.listIndex(), 0)); });
                // Locked before the comparison below, so that another session cannot take this row
                // for an edit between the comparison and the loading of the boxes.
                const bool locked = takeEditLock(RoofTable, entry.roofNumber);
                bool listed = false;
                // Compared even when the lock was refused: that the household is gone or changed
                // is told in preference to the message that it is locked.
                step(20, [&] { listed = roofStillListed(window, entry); });
                if (!listed) {
                    // Given back before the message, which waits for the user and would keep
                    // others from the row meanwhile.
                    if (locked)
                        releaseEditLock();
                    if (rowStored(RoofTable, u"RoofNumber"_s, entry.roofNumber))
                        showStaleAndRefresh(window, ChangeChangedText, entry.roofNumber);
                    else
                        showStaleAndRefresh(window, ChangeDeletedText);
                    // Ends the whole procedure, not just the branch; the lines below rely on a
                    // household that is still listed.
                    step.leave();
                }
                if (!locked) {
                    showLocked();
                    step.leave();
                }
                // The row as stored now, under the lock, is what the user edits.
                step(30, [&] { window.InitializePage(); });
                step(40, [&] {
                    window.Configure(u"Detail"_s);
                    window.ModifyControls(GeneralPage, false, false);
                    window.ModifyControls(DetailsPage, false, false);
                    window.ModifyControls(IndividualsPage, false, false);
                    window.SetTabFocus();
                });
            }
            window.unsetCursor();
            // The boxes can still be closed here, when the steps above did not open them. Title
            // and types then stay as they are for browsing.
            if (!editing(window))
                step.leave();
            step(50, [&] { window.setWindowTitle(u"Change Listing"_s); });
            step(60, [&] { window.InitializeTypes(); });
            step(70, [&] { window.SetListingsHelp(); });
        });
    }

    void remove(AddressBookOE& window, int index) override
    {
        (void)index;
        runProcedure(u"cmdDelete_Click", kModule, [&](Steps& step) {
            // The rows stay valid through the loop below, because the listing is not updated
            // before step 20.
            const QList<int> selected = window.selectedListings();
            QString title = u"Delete Multiple Listings"_s;
            // The title names the line only when exactly one is selected; otherwise it speaks of
            // several.
            if (selected.size() == 1 && window.listIndex() >= 0)
                title = u"Delete "_s + window.listing->entry(window.listIndex()).text;
            if (MsgBox(u"Are you sure? All associated individuals will also be deleted!"_s, vbYesNo,
                       title)
                != vbYes)
                step.leave();
            // The place in the listing, taken before lines leave it, to find a line to select
            // afterwards.
            const int remembered = window.listIndex();
            // Key of the first household found changed by another user, 0 while there is none.
            int32_t changed = 0;
            bool gone = false;
            QList<int32_t> deleted;
            bool titlesWereCurrent = false;
            QStringList replacedTitles;
            step(10, [&] {
                // Keys of all selected households, including those that turn out locked or
                // changed. That does no harm to the title list, as only titles nobody holds any
                // longer leave it.
                QList<int32_t> keys;
                for (int row : selected)
                    keys.append(window.listing->entry(row).roofNumber);
                titlesWereCurrent = window.titlesCurrent();
                // The last argument brings in the titles of the individuals, which deleteRoof
                // removes with their household.
                replacedTitles = storedTitles(MainDatabase, keys, {}, true);
                for (int row : selected) {
                    const ListingEntry entry = window.listing->entry(row);
                    // deleteRoof calls the comparison once it holds the row, so the line is
                    // checked against a row that no other session is editing.
                    const DeleteOutcome outcome =
                        deleteRoof(officeRowLocks(), entry.roofNumber,
                                   [&] { return roofStillListed(window, entry); });
                    if (outcome == DeleteOutcome::Locked) {
                        MsgBox(DeleteLockedText, vbOKOnly, u"Delete Error"_s);
                        // Stops at the first locked household. Each one is deleted in its own
                        // transaction, so those before it stay deleted and the later ones are left
                        // alone.
                        break;
                    }
                    if (outcome == DeleteOutcome::Deleted)
                        deleted.append(entry.roofNumber);
                    gone = gone || outcome == DeleteOutcome::Gone;
                    // The first one found is kept, because only one line can be made current
                    // afterwards.
                    if (outcome == DeleteOutcome::Changed && changed == 0)
                        changed = entry.roofNumber;
                }
                if (gone)
                    MsgBox(DeleteDeletedText, vbExclamation, DeletedRecordTitle);
                if (changed != 0)
                    MsgBox(DeleteChangedText, vbExclamation, ChangedRecordTitle);
            });
            step(20, [&] {
                // What this user deleted leaves the listing where it stands;
                // news of another user's changes brings the whole listing as
                // it is now.
                if (gone || changed != 0) {
                    window.LoadListings();
                } else {
                    window.updateListings(deleted);
                    // Nothing was written in place of the deleted rows, hence the empty last list.
                    window.titlesWritten(titlesWereCurrent, replacedTitles, {});
                }
                window.InitializePage();
            });
            step(30, [&] {
                // A household another user changed is kept: its line is current.
                int row = changed != 0 ? window.listing->rowOfRoof(changed) : -1;
                // Used when nothing was changed by others, or when the changed household is not
                // listed under the filter.
                if (row < 0)
                    row = clampedRow(remembered, window.listing->count());
                if (row >= 0) {
                    reselect(window.lstAddressBook, row);
                    window.lstAddressBook_Click();
                }
            });
        });
    }

    void ok(AddressBookOE& window, int index) override
    {
        // A household deleted by another user meanwhile is stored under a
        // new key: its old line goes as the new one comes.
        const int32_t edited = keyOf(window.textOf(u"txtRoofNumber"_s));
        // Covers checking and storing, during which pages may change; the tab's save prompt would
        // otherwise interrupt the save.
        window.SaveInProgress = true;
        // Nothing is written unless the check passes. After a failure of either, the edit goes on
        // with its input and its lock.
        if (!ValidateData(window) || !PostRecord(window)) {
            window.SaveInProgress = false;
            return;
        }
        window.SaveInProgress = false;
        // Read again, as PostRecord has put the number there under which the household was stored.
        const int32_t key = keyOf(window.textOf(u"txtRoofNumber"_s));
        endEdit(window);
        runProcedure(u"cmdOK_Click", kModule, [&](Steps& step) {
            step(10, [&] {
                // Household 12, deleted by another user and stored again as 57, gives both keys:
                // the line of 12 goes and that of 57 comes. For a new household the old key is 0
                // and only the new one is passed.
                QList<int32_t> changed{key};
                if (edited != 0 && edited != key)
                    changed.append(edited);
                window.updateListings(changed);
                window.InitializePage();
            });
            step(20, [&] {
                window.lstAddressBook->setFocus();
                window.setWindowTitle(u"Address Listings"_s);
                // The Add button of the page whose OK was pressed.
                if (auto* add = qobject_cast<QPushButton*>(
                        window.control(index == 0 ? u"cmdAdd(1)"_s : u"cmdAdd(0)"_s)))
                    add->setDefault(true);
            });
            step(30, [&] {
                // Looked up by key, since a changed name or sort field can move the line to
                // another row.
                const int row = window.listing->rowOfRoof(key);
                if (row >= 0) {
                    reselect(window.lstAddressBook, row);
                } else if (window.listing->count() > 0) {
                    // Not listed under the type shown: the first line is
                    // current and none selected, as after a fill.
                    window.lstAddressBook->clearSelection();
                    // NoUpdate moves the current line without touching the selection that was just
                    // cleared.
                    window.lstAddressBook->selectionModel()->setCurrentIndex(
                        window.listing->index(0), QItemSelectionModel::NoUpdate);
                }
                window.lstAddressBook_Click();
            });
            step(40, [&] { window.SetListingsHelp(); });
        });
    }

    void cancel(AddressBookOE& window, int index) override
    {
        (void)index;
        // Nothing has been written during the edit, so giving back the lock and loading the page
        // again is enough to drop the input.
        endEdit(window);
        runProcedure(u"cmdCancel_Click", kModule, [&](Steps& step) {
            step(10, [&] { window.InitializePage(); });
            step(20, [&] { window.lstAddressBook->setFocus(); });
            step(30, [&] { window.setWindowTitle(u"Address Listings"_s); });
            step(40, [&] { window.SetListingsHelp(); });
        });
    }

    // Does not lock the household, so another user can delete it while the individual is typed.
    // PostPerson therefore looks for it again before storing.
    void individualAdd(AddressBookOE& window) override
    {
        runProcedure(u"cmdIndAdd_Click", kModule, [&](Steps& step) {
            step(10, [&] { window.Configure(u"Individual"_s); });
            step(20, [&] {
                // Only this page is passed true as its last argument. The household pages get the
                // same flags as in change(), since the household shown is the one being added to.
                window.ModifyControls(IndividualsPage, false, true);
                window.ModifyControls(GeneralPage, false, false);
                window.ModifyControls(DetailsPage, false, false);
                // The focus is moved only when the box can be seen, that is, when its page is
                // showing.
                if (QWidget* first = window.control(u"txtIndFirstName"_s); first->isVisible())
                    first->setFocus();
                window.setTextOf(u"cmbIndTitle"_s, QString());
            });
            step(30, [&] { window.setWindowTitle(u"Add Listing"_s); });
            step(40, [&] { window.InitializeTypes(); });
            step(50, [&] {
                if (auto* ok = qobject_cast<QPushButton*>(window.control(u"cmdIndOK"_s)))
                    ok->setDefault(true);
                window.SetListingsHelp();
            });
        });
    }

    void individualChange(AddressBookOE& window) override
    {
        // No second lock and no cleared input while anything is edited.
        if (editing(window))
            return;
        // With no individual to change the command becomes an add, which also makes sure that row
        // 0 exists below.
        if (window.lstPersons->count() == 0) {
            individualAdd(window);
            return;
        }
        runProcedure(u"cmdIndChange_Click", kModule, [&](Steps& step) {
            step(10, [&] { window.SetListingsHelp(); });
            int32_t key = 0;
            QString text;
            step(20, [&] {
                QListWidgetItem* item = window.lstPersons->currentItem();
                // Without a current entry the first one is meant.
                if (!item)
                    item = window.lstPersons->item(0);
                key = item->data(Qt::UserRole).toInt();
                text = item->text();
            });
            // The edit lock is on the individual's row, not on the household's.
            const bool locked = takeEditLock(PersonTable, key);
            bool listed = false;
            // As for a household, compared even when the lock was refused, so that stale news
            // comes before the locked message.
            step(30, [&] { listed = personStillListed(window, key, text); });
            if (!listed) {
                if (locked)
                    releaseEditLock();
                // The refresh works on household lines, so for a changed individual the key of the
                // household shown is passed.
                if (rowStored(PersonTable, u"PersonNumber"_s, key))
                    showStaleAndRefresh(window, ChangeChangedText,
                                        keyOf(window.textOf(u"txtRoofNumber"_s)));
                else
                    showStaleAndRefresh(window, ChangeDeletedText);
                step.leave();
            }
            if (!locked) {
                showLocked();
                step.leave();
            }
            // The individual as stored now, under the lock.
            step(40, [&] { window.DisplayPersonInfo(); });
            step(50, [&] {
                window.ModifyControls(IndividualsPage, false, false);
                window.ModifyControls(GeneralPage, false, false);
                window.ModifyControls(DetailsPage, false, false);
                window.Configure(u"Individual"_s);
                window.setWindowTitle(u"Change Listing"_s);
            });
            step(60, [&] { window.InitializeTypes(); });
            step(70, [&] {
                window.control(u"txtIndFirstName"_s)->setFocus();
                window.SetListingsHelp();
            });
        });
    }

    void individualDelete(AddressBookOE& window) override
    {
        runProcedure(u"cmdIndDelete_Click", kModule, [&](Steps& step) {
            QListWidget* list = window.lstPersons;
            const QList<QListWidgetItem*> selected = list->selectedItems();
            QString title = u"Delete Multiple Listings"_s;
            if (selected.size() == 1 && list->currentItem())
                title = u"Delete "_s + list->currentItem()->text();
            if (MsgBox(u"This will delete all selected individuals. \r\nAre you sure you wish to proceed?"_s,
                       vbYesNo, title)
                != vbYes)
                step.leave();
            // Taken before the list is filled again.
            const int remembered = list->currentRow();
            bool gone = false;
            bool changed = false;
            bool titlesWereCurrent = false;
            QStringList replacedTitles;
            step(10, [&] {
                QList<int32_t> keys;
                for (const QListWidgetItem* item : selected)
                    keys.append(item->data(Qt::UserRole).toInt());
                titlesWereCurrent = window.titlesCurrent();
                replacedTitles = storedTitles(MainDatabase, {}, keys);
                // Goes through the rows from top to bottom, as selectedItems promises no order.
                // The list is not filled again inside this loop, so its items stay valid.
                for (int row = 0; row < list->count(); ++row) {
                    const QListWidgetItem* item = list->item(row);
                    if (!item->isSelected())
                        continue;
                    const int32_t key = item->data(Qt::UserRole).toInt();
                    const QString text = item->text();
                    const DeleteOutcome outcome =
                        deletePerson(officeRowLocks(), key,
                                     [&] { return personStillListed(window, key, text); });
                    if (outcome == DeleteOutcome::Locked) {
                        MsgBox(DeleteLockedText, vbOKOnly, u"Delete Error"_s);
                        // Individuals deleted before the locked one stay deleted; the rest of the
                        // selection is left alone.
                        break;
                    }
                    gone = gone || outcome == DeleteOutcome::Gone;
                    changed = changed || outcome == DeleteOutcome::Changed;
                }
            });
            // When both happened, the deleted ones are told here and the changed ones by
            // showStaleAndRefresh, which shows one message only. When just one happened, that call
            // tells it.
            if (gone && changed)
                MsgBox(DeleteDeletedText, vbExclamation, DeletedRecordTitle);
            if (gone || changed) {
                showStaleAndRefresh(window, changed ? DeleteChangedText : DeleteDeletedText,
                                    changed ? keyOf(window.textOf(u"txtRoofNumber"_s)) : 0);
                step.leave();
            }
            step(20, [&] {
                // Reached only when no other user's change was found; otherwise the procedure has
                // ended above with the whole listing loaded again.
                window.titlesWritten(titlesWereCurrent, replacedTitles, {});
                window.InitializePage();
            });
            step(30, [&] {
                const int row = clampedRow(remembered, list->count());
                if (row >= 0) {
                    reselectPersons(list, row);
                    window.lstPersons_Click();
                }
            });
        });
    }

    void individualOk(AddressBookOE& window) override
    {
        // During a household edit the household, its types and the
        // individual are stored together.
        if (window.Mode == u"AddRoof"_s || window.Mode == u"Detail"_s) {
            // Both modes mean a household edit, begun in add or change. ok() does the checking
            // itself, and index 0 makes it act as the main page's OK.
            ok(window, 0);
            return;
        }
        window.SaveInProgress = true;
        // The household's boxes are checked as well, although only the individual is stored.
        if (!ValidateData(window)) {
            window.SaveInProgress = false;
            return;
        }
        const PersonPosted posted = PostPerson(window);
        window.SaveInProgress = false;
        // The edit goes on with the input and the lock kept, so OK can be pressed again.
        if (posted == PersonPosted::Failed)
            return;
        if (posted == PersonPosted::HouseholdGone) {
            // Nothing is left to store the individual with: the edit ends.
            window.ModifyControls(IndividualsPage, true, false);
            // Ends the edit before the message is shown, so that the lock is not held while the
            // message waits for the user.
            endEdit(window);
            window.setWindowTitle(u"Address Listings"_s);
            showStaleAndRefresh(window, HouseholdDeletedText);
            window.SetListingsHelp();
            return;
        }
        // The key under which PostPerson stored the individual; for a new one it stands in the box
        // only since then.
        const int32_t key = keyOf(window.textOf(u"txtPersonNumber"_s));
        window.ModifyControls(IndividualsPage, true, false);
        endEdit(window);
        runProcedure(u"cmdIndOK_Click", kModule, [&](Steps& step) {
            step(10, [&] { window.InitializePage(); });
            step(20, [&] {
                window.lstAddressBook->setFocus();
                window.setWindowTitle(u"Address Listings"_s);
                if (auto* add = qobject_cast<QPushButton*>(window.control(u"cmdIndAdd"_s)))
                    add->setDefault(true);
            });
            step(30, [&] {
                QListWidget* list = window.lstPersons;
                // The list has just been filled again, so the individual is found by its key and
                // not by its old row.
                for (int row = 0; row < list->count(); ++row)
                    if (list->item(row)->data(Qt::UserRole).toInt() == key)
                        reselectPersons(list, row);
                window.lstPersons_Click();
            });
            step(40, [&] { window.SetListingsHelp(); });
        });
    }

    // Does the work of endEdit in steps of its own, as the pages are closed and shown anew in
    // between.
    void individualCancel(AddressBookOE& window) override
    {
        runProcedure(u"cmdIndCancel_Click", kModule, [&](Steps& step) {
            step(10, [&] {
                window.ModifyControls(IndividualsPage, true, false);
                window.ModifyControls(GeneralPage, true, false);
                window.ModifyControls(DetailsPage, true, false);
            });
            step(20, [&] { window.Configure(u"Normal"_s); });
            step(30, [&] {
                // Without individuals there is nothing to change.
                window.control(u"cmdIndChange"_s)->setEnabled(window.lstPersons->count() > 0);
            });
            // Household and individual shown as stored: input typed into the
            // household pages during the individual edit is dropped as well.
            step(40, [&] {
                // The row has to be noted before InitializePage, which may change the current
                // entry.
                const int remembered = window.lstPersons->currentRow();
                window.InitializePage();
                // The list may be shorter by now; a row beyond its end is not selected.
                if (remembered >= 0 && remembered < window.lstPersons->count()) {
                    reselectPersons(window.lstPersons, remembered);
                    window.lstPersons_Click();
                }
            });
            // Does nothing after individualAdd, which takes no lock.
            releaseEditLock();
            step(50, [&] { window.lstAddressBook->setFocus(); });
            step(60, [&] { unloadTypesSelection(); });
            step(70, [&] {
                window.setWindowTitle(u"Address Listings"_s);
                window.SetListingsHelp();
            });
        });
    }

private:
    // Ends an edit: its lock given back, browse mode, the picker unloaded.
    static void endEdit(AddressBookOE& window)
    {
        // Stands outside the steps, so the lock goes back whatever happens to them.
        releaseEditLock();
        runProcedure(u"EndEdit", kModule, [&](Steps& step) {
            step(10, [&] { window.Configure(u"Normal"_s); });
            step(20, [&] { unloadTypesSelection(); });
        });
    }
};

} // namespace

// ---- Locks ---------------------------------------------------------------

RowLocks& officeRowLocks()
{
    // Opens the lock object when it is first needed and again when a database with another path
    // has been opened.
    SessionLocks& state = session();
    const QString path = MainDatabase.isOpen() ? MainDatabase.path() : QString();
    if (!state.locks || state.databasePath != path) {
        // The edit entry belongs to the old lock object. If it stayed, releaseEditLock would try
        // to unlock that key in the new database.
        state.edit.reset();
        state.locks.reset();
        // Without an open database there is nothing to lock in. The old state is already gone
        // here, so each later call comes back to this test until a database is open.
        if (path.isEmpty())
            raiseError(3420);
        state.locks = std::make_unique<RowLocks>(path);
        // Set last, once the lock object exists, so the path never names a database without locks.
        state.databasePath = path;
    }
    return *state.locks;
}

bool takeEditLock(const QString& table, int32_t key)
{
    // The previous lock goes even when the new one is then refused, so a caller must not count on
    // still holding it after a false.
    releaseEditLock();
    RowLocks& locks = officeRowLocks();
    // A refusal comes back as false, and the commands then tell the user that the record is
    // locked.
    if (!locks.tryLock(table, key))
        return false;
    session().edit = std::make_pair(table, key);
    return true;
}

void releaseEditLock()
{
    SessionLocks& state = session();
    // Callable without a held lock: with no edit entry nothing is unlocked.
    if (state.edit && state.locks)
        state.locks->unlock(state.edit->first, state.edit->second);
    state.edit.reset();
}

std::optional<std::pair<QString, int32_t>> heldEditLock()
{
    // Gives a copy, which a later takeEditLock or releaseEditLock does not change.
    return session().edit;
}

// ---- Checks --------------------------------------------------------------

std::optional<ValidationFailure> validateRecord(const BoxText& box, bool individualsBlank)
{
    // Reads the boxes through the function passed in, so the checks need no window. They run in a
    // fixed order, name, household dates, individual, and the first failure ends them.
    auto blank = [&](const QString& name) { return trimSpaces(box(name)).isEmpty(); };
    // One of the three is enough; a middle name alone is not.
    if (blank(u"txtName"_s) && blank(u"txtLast"_s) && blank(u"txtCompany"_s))
        return ValidationFailure{u"Must enter a name or company!"_s, u"Name/Company Not Entered"_s, 1,
                                 u"txtName"_s};
    const struct
    {
        const char16_t* box;
        const char16_t* what;
        const char16_t* title;
        // Counted from 1, as ValidateData expects.
        int tab;
    } dates[] = {
        {u"txtAnniversary", u"Anniversary", u"Anniversary Invalid", 2},
        {u"txtBirthDay", u"Birthday", u"Birthday Invalid", 2},
    };
    for (const auto& date : dates)
        if (!dateAccepted(box(QString::fromUtf16(date.box))))
            return ValidationFailure{dateMessage(QString::fromUtf16(date.what)),
                                     QString::fromUtf16(date.title), date.tab,
                                     QString::fromUtf16(date.box)};
    // Without this an empty individual page would fail the first-name check and no household could
    // be stored alone.
    if (individualsBlank)
        return std::nullopt;
    if (blank(u"txtIndFirstName"_s))
        return ValidationFailure{u"Must enter a first name!"_s, u"First Name Not Entered"_s, 3,
                                 u"txtIndFirstName"_s};
    if (!dateAccepted(box(u"txtIndAnniversary"_s)))
        return ValidationFailure{dateMessage(u"Anniversary"_s), u"Anniversary Invalid"_s, 3,
                                 u"txtIndAnniversary"_s};
    if (!dateAccepted(box(u"txtIndBirthDay"_s)))
        return ValidationFailure{dateMessage(u"Birthday"_s), u"Birthday Invalid"_s, 3,
                                 u"txtIndBirthDay"_s};
    return std::nullopt;
}

// ---- Rows ----------------------------------------------------------------

ColumnValues roofColumns(const BoxText& box)
{
    // Text boxes go through storedText and dates through MakeDate, so a blank box becomes Null.
    // The dates are expected to have passed validateRecord before.
    auto text = [&](const char16_t* name) { return storedText(box(QString::fromUtf16(name))); };
    ColumnValues columns{
        {u"Address1"_s, text(u"txtAddress1")},   {u"Address2"_s, text(u"txtAddress2")},
        {u"City"_s, text(u"txtCity")},           {u"State"_s, text(u"txtState")},
        {u"Zip"_s, text(u"txtZip")},             {u"Country"_s, text(u"txtCountry")},
        {u"Phone"_s, text(u"txtHome")},          {u"Cell"_s, text(u"txtCell")},
        {u"Fax"_s, text(u"txtFax")},             {u"Email"_s, text(u"txtEmail1")},
        {u"Anniversary"_s, MakeDate(box(u"txtAnniversary"_s))},
        {u"Notes"_s, text(u"txtNotes")},         {u"Address3"_s, text(u"txtAddress3")},
        {u"COMPANY"_s, text(u"txtCompany")},     {u"Title"_s, text(u"cmbTitle")},
        {u"jobTitle"_s, text(u"txtJobTitle")},   {u"FirstName"_s, text(u"txtName")},
        {u"MiddleName"_s, text(u"txtMI")},       {u"LastName"_s, text(u"txtLast")},
        {u"Office"_s, text(u"txtWork")},         {u"Pager"_s, text(u"txtPager")},
        {u"OtherPhone"_s, text(u"txtOther")},    {u"Email2"_s, text(u"txtEmail2")},
        {u"Website"_s, text(u"txtWebsite")},
        {u"BirthDate"_s, MakeDate(box(u"txtBirthDay"_s))},
    };
    // Pairs the boxes txtCustom1 to txtCustom5 with the columns CUSTOM1 to CUSTOM5.
    for (int i = 1; i <= 5; ++i)
        columns.append({u"CUSTOM%1"_s.arg(i), storedText(box(u"txtCustom%1"_s.arg(i)))});
    // The two name forms are made from the values about to be stored, not from the row in the
    // database, so this has to follow the filling of the columns.
    RecordRow row;
    for (const auto& [name, value] : std::as_const(columns))
        row.set(name, value);
    // Only the first 50 characters are kept: a longer form is cut, not refused. The same goes for
    // sortName.
    columns.append({u"RoofName"_s, FormatName(row, 2, u"roof"_s).left(50)});
    columns.append({u"sortName"_s, FormatName(row, 1, u"roof"_s).left(50)});
    return columns;
}

ColumnValues personColumns(const BoxText& box)
{
    auto text = [&](const char16_t* name) { return storedText(box(QString::fromUtf16(name))); };
    // Read once, because three columns are derived from it. 8/19/1970 stores the date with month 8
    // and day 19; a blank box stores Null with 0 and 0.
    const QVariant birth = MakeDate(box(u"txtIndBirthDay"_s));
    const QDate birthDate = isNullValue(birth) ? QDate() : birth.toDateTime().date();
    // The one work box fills three columns, work, WorkPhone and Office, so a change to how it is
    // stored has to be made for all of them.
    ColumnValues columns{
        {u"FirstName"_s, text(u"txtIndFirstName")},
        {u"LastName"_s, text(u"txtIndLastName")},
        {u"work"_s, text(u"txtIndWork")},
        {u"WorkPhone"_s, text(u"txtIndWork")},
        {u"BirthDate"_s, birth},
        {u"BirthMonthNumber"_s, birthDate.isValid() ? birthDate.month() : 0},
        {u"BirthDayNumber"_s, birthDate.isValid() ? birthDate.day() : 0},
        {u"MiddleName"_s, text(u"txtIndMI")},
        {u"Title"_s, text(u"cmbIndTitle")},
        {u"Phone"_s, text(u"txtIndHome")},
        {u"Cell"_s, text(u"txtIndCell")},
        {u"Fax"_s, text(u"txtIndFax")},
        {u"JobTitle"_s, text(u"txtIndJobTitle")},
        {u"Office"_s, text(u"txtIndWork")},
        {u"Pager"_s, text(u"txtIndPager")},
        {u"OtherPhone"_s, text(u"txtIndOther")},
        {u"Email2"_s, text(u"txtIndEmail2")},
        {u"Website"_s, text(u"txtIndWebsite")},
        {u"Anniversary"_s, MakeDate(box(u"txtIndAnniversary"_s))},
    };
    for (int i = 1; i <= 5; ++i)
        columns.append({u"Custom%1"_s.arg(i), storedText(box(u"txtIndCustom%1"_s.arg(i)))});
    columns.append({u"Email"_s, text(u"txtIndEmail1")});
    columns.append({u"Notes"_s, text(u"txtIndNotes")});
    return columns;
}

// True when a stored household agrees in all four name parts. With only the first name filled in,
// the test is FirstName = ? and, for each of the other three, that the column is Null or empty.
bool duplicateRoof(const BoxText& box)
{
    // A blank box matches a column that is Null or empty.
    QStringList tests;
    // Filled in the order of the question marks; a blank part adds a test but no value.
    QList<dao::Value> values;
    const QList<std::pair<QString, QString>> parts{{u"FirstName"_s, u"txtName"_s},
                                                   {u"MiddleName"_s, u"txtMI"_s},
                                                   {u"LastName"_s, u"txtLast"_s},
                                                   {u"Company"_s, u"txtCompany"_s}};
    for (const auto& [column, name] : parts) {
        const QString value = trimSpaces(box(name));
        if (value.isEmpty()) {
            // An equality test would miss Null columns, since in SQL Null equals nothing. The one
            // arg() fills both places marked %1.
            tests.append(u"(%1 is null or %1 = '')"_s.arg(column));
        } else {
            tests.append(u"%1 = ?"_s.arg(column));
            values.append(dao::Value(value));
        }
    }
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select RoofNumber from Roof where "_s + tests.join(u" and "_s),
        dao::RecordsetType::Snapshot, values);
    return !rs.eof();
}

namespace {

// The caller must have begun with addNew or edit and must call update afterwards; until then
// nothing is stored.
void setColumns(dao::Recordset& rs, const ColumnValues& columns)
{
    for (const auto& [name, value] : columns)
        rs.setField(name, toValue(value));
}

} // namespace

int32_t writeRoof(int32_t key, const ColumnValues& columns)
{
    dao::Recordset rs =
        MainDatabase.openRecordset(u"Select * from Roof where RoofNumber = ?"_s,
                                   dao::RecordsetType::Dynaset, {dao::Value(key)});
    int32_t saved = key;
    // A key whose row is gone is treated like a new household: it gets a new number instead of its
    // old one.
    if (key == 0 || rs.eof()) {
        saved = NextRoofNumber();
        // 0 means that no number could be taken; going on would store a household under the key
        // that stands for "none".
        if (saved == 0)
            raiseError(3022, u"No new household number could be taken."_s);
        rs.addNew();
        // Only a new row gets its key here; roofColumns does not contain it, so an edit never
        // changes it.
        rs.setField(u"RoofNumber"_s, dao::Value(saved));
    } else {
        rs.edit();
    }
    setColumns(rs, columns);
    rs.update();
    rs.close();
    // May differ from the key passed in, so callers have to go on with this one.
    return saved;
}

int32_t writePerson(int32_t roofKey, int32_t personKey, const ColumnValues& columns)
{
    // Looks for the individual inside this household only. Key 0, or a key stored under another
    // household, finds no row and leads to a new individual.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"Select * from Person where RoofNumber = ? and PersonNumber = ?"_s,
        dao::RecordsetType::Dynaset, {dao::Value(roofKey), dao::Value(personKey)});
    int32_t saved = personKey;
    if (rs.eof()) {
        saved = NextPerson();
        if (saved == 0)
            raiseError(3022, u"No new individual number could be taken."_s);
        rs.addNew();
        // A new row needs both keys: its own and that of the household it belongs to.
        rs.setField(u"RoofNumber"_s, dao::Value(roofKey));
        rs.setField(u"PersonNumber"_s, dao::Value(saved));
    } else {
        rs.edit();
    }
    setColumns(rs, columns);
    rs.update();
    rs.close();
    return saved;
}

// ---- Deleting ------------------------------------------------------------

namespace {

// Takes a row's lock for the scope of `held` without waiting; false when
// another session holds it.
bool holdRow(std::list<RowLock>& held, RowLocks& locks, const QString& table, int32_t key)
{
    // Tried first, so that the hold below is taken only on a row this session already has.
    if (!locks.tryLock(table, key))
        return false;
    // A std::list leaves its elements where they are as it grows, so the held locks are never
    // moved or copied.
    held.emplace_back(locks, table, key, LockPurpose::Update);   // a second hold, kept
    // Drops the first hold only after the second exists, so the row is not free in between. What
    // remains ends with `held`.
    locks.unlock(table, key);
    return true;
}

} // namespace

bool deleteRoof(RowLocks& locks, int32_t roofKey)
{
    // The empty function skips the comparison. Locked, gone and changed all come out as false.
    return deleteRoof(locks, roofKey, {}) == DeleteOutcome::Deleted;
}

// Locks the household and then each of its individuals before anything is deleted. Leaving early
// ends all the locks in `held` and changes nothing.
DeleteOutcome deleteRoof(RowLocks& locks, int32_t roofKey, const StillListed& stillListed)
{
    // Declared before the transaction and so destroyed after it: the locks last until the deletion
    // has been committed.
    std::list<RowLock> held;
    if (!holdRow(held, locks, RoofTable, roofKey))
        return DeleteOutcome::Locked;
    // Held, the row can no longer be deleted or its key taken again by
    // another user: what it is now is what would be deleted.
    if (stillListed && !stillListed())
        return rowStored(RoofTable, u"RoofNumber"_s, roofKey) ? DeleteOutcome::Changed
                                                               : DeleteOutcome::Gone;
    // Read after the household's lock is held, and each individual found is locked as well.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select PersonNumber from Person where RoofNumber = ?"_s, dao::RecordsetType::Snapshot,
        {dao::Value(roofKey)});
    // One individual being edited elsewhere is enough to leave the whole household as it is.
    for (; !rs.eof(); rs.moveNext())
        if (!holdRow(held, locks, PersonTable, int32_t(rs.field(u"PersonNumber"_s).toLongLong())))
            return DeleteOutcome::Locked;
    rs.close();
    // Begun only now, so other users' writes do not wait while the locks are gathered.
    dao::TransactionGuard transaction(MainDatabase);
    const QList<dao::Value> key{dao::Value(roofKey)};
    // Individuals and type links go before the household they point to, and all three in one
    // transaction, so no individual or link is left without its household.
    MainDatabase.execute(u"delete from Person where RoofNumber = ?"_s, key);
    MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, key);
    MainDatabase.execute(u"delete from Roof where RoofNumber = ?"_s, key);
    transaction.commit();
    return DeleteOutcome::Deleted;
}

bool deletePerson(RowLocks& locks, int32_t personKey)
{
    // As in the short deleteRoof, no comparison is made.
    return deletePerson(locks, personKey, {}) == DeleteOutcome::Deleted;
}

DeleteOutcome deletePerson(RowLocks& locks, int32_t personKey, const StillListed& stillListed)
{
    std::list<RowLock> held;
    if (!holdRow(held, locks, PersonTable, personKey))
        return DeleteOutcome::Locked;
    // Compared under the lock; a caller without a comparison goes straight on to the deletion.
    if (stillListed && !stillListed())
        return rowStored(PersonTable, u"PersonNumber"_s, personKey) ? DeleteOutcome::Changed
                                                                     : DeleteOutcome::Gone;
    // A single statement on one table, so no transaction is opened around it.
    MainDatabase.execute(u"delete from Person where PersonNumber = ?"_s, {dao::Value(personKey)});
    return DeleteOutcome::Deleted;
}

void installOfficeRecordCommands()
{
    // Hands over ownership of the commands object, which keeps no state and so needs nothing set
    // up beforehand.
    installOfficeCommands(std::make_unique<RecordCommands>());
}

} // namespace pendrel
