#pragma once

#include "addressbook/find/findresults.h"
#include "addressbook/find/findsearch.h"
#include "addressbook/find/findterms.h"
#include "platform/forms/form.h"

#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace pendrel {

// What the two Find windows share: the search text, the level boxes, the
// field boxes of the edition, the sorted result list and its buttons. Each
// edition's window adds its layout, its checks and its hand-over.
//
// Find Now searches on a thread of its own while the window stays ready:
// the list fills as lines are found and is sorted once all are there. A new
// search, Close (or Escape), a chosen line and unloading the window stop it.
class FindWindow : public Form
{
    Q_OBJECT

public:
    // The search text box takes at most this many characters.
    static constexpr int kMaxSearchText = 20;

    // Event procedures, named as the window's controls raise them.
    void cmdSearch_Click();
    void cmdAll_Click();
    void cmdClear_Click();
    virtual void cmdSelect_Click() = 0;
    void lstFind_DblClick();
    virtual void cmdClose_Click() = 0;
    void cmdHelp_Click();

    FindEdition edition() const { return mEdition; }

    // The result lines as the list shows them, item data included.
    QList<FindRow> resultRows() const;

    // True while a search fills the list.
    bool searching() const { return mSearch != nullptr; }

protected:
    FindWindow(const QString& name, FindEdition edition);
    ~FindWindow() override;

    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;

    // Places the search text, its button and the level frame, where both
    // windows have them.
    void placeSearchControls();

    // Builds the controls common to both windows; the subclass places them.
    void buildControls(const QString& householdCaption, const QString& fieldFrameName);

    // Checks beyond the text and the level; false refuses the search.
    virtual bool checkFields() { return true; }

    // The line chosen in the list; false (with the message shown) when none.
    bool chosenRow(FindRow& row);

    // The ticked field boxes, by object name.
    QSet<QString> tickedFields() const;
    QCheckBox* fieldBox(const QString& name) const;

    QString moduleName() const { return objectName(); }

    QLabel* mLblShowTypes = nullptr;
    QLineEdit* mTxtSearchText = nullptr;
    QPushButton* mCmdSearch = nullptr;
    QGroupBox* mLevelFrame = nullptr;
    QCheckBox* mChkHouseholds = nullptr;
    QCheckBox* mChkIndividuals = nullptr;
    QGroupBox* mFieldFrame = nullptr;
    QList<QCheckBox*> mFieldBoxes;   // in the order of the edition's term table
    QPushButton* mCmdAll = nullptr;
    QPushButton* mCmdClear = nullptr;
    QLabel* mLabel1 = nullptr;
    QListWidget* mLstFind = nullptr;
    QPushButton* mCmdSelect = nullptr;
    QPushButton* mCmdClose = nullptr;
    QPushButton* mCmdHelp = nullptr;

private:
    // The search runs beside the event loop; its lines join the list as they
    // come, and the list is sorted once it has ended.
    void startSearch(const FindRequest& request);
    void takeFoundLines();
    void finishSearch();
    // Stops a search that runs and waits for its thread; the lines listed stay.
    void stopSearch();

    FindEdition mEdition;
    FindRequest mRequest;                  // of the last search started
    std::unique_ptr<FindSearch> mSearch;   // while one runs
    QTimer* mSearchPoll = nullptr;         // takes its lines while it runs
};

// Shows the hourglass on the whole program while it lives.
class WaitPointer
{
public:
    WaitPointer();
    ~WaitPointer();
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;
};

} // namespace pendrel
