#pragma once

#include "labels/labeltexts/addresschecklist.h"
#include "labels/labeltexts/addressentries.h"
#include "labels/labeltexts/checklist.h"
#include "labels/labeltexts/labellist.h"
#include "platform/forms/form.h"

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeView;

namespace pendrel {

// The label selection window: address types on the left, the households and
// individuals of the ticked types in the middle, the label texts of the
// ticked addresses on the right, editable before the preview. Hidden, not
// unloaded, by Close and while the preview is open.
class frmLabels : public Form
{
    Q_OBJECT

public:
    frmLabels();

    // The loaded window, loading it first when it is not (its load shows it
    // unless ReturnActivity is set).
    static frmLabels* instance();

    // Refills the address list for the ticked types and the sort choice,
    // then rebuilds the labels. Virtual, as the preference dialogs call it
    // and their tests record the call.
    virtual void RefreshDisplay();
    // Rebuilds the labels from the ticked addresses and brings the current
    // entry's first label into view.
    virtual void lstSelections_Click();
    void lstTypes_Click();
    // Rebuilds the labels from the ticked addresses.
    void RefreshAddresses();
    void cmbSort_Click();
    void cmdTypesSelect_Click();
    void cmdTypesClear_Click();
    void cmdLabelsSelect_Click();
    void cmdLabelsClear_Click();
    void cmdPrintLabels_Click();
    void cmdPrintEnvelopes_Click();
    void btnPreferences_Click();
    void btnHelp_Click();
    void cmdClose_Click();
    // Hides this window and fills the preview with the run.
    void ShowEnvix();

    // The label list.
    // Rebuilds the rows from the run's texts and selects the first row of
    // label `selectedLabel` (0, or no such label: none).
    void LoadListFromArray(int32_t selectedLabel);
    // The count above the list; Change, Delete and Dup only while labels exist.
    void DisplayLabelCount();
    void lvwLabels_ItemClick(int row);
    void lvwLabels_DblClick();
    void cmdInsert_Click();
    void cmdChange_Click();
    void cmdDelete_Click();
    void cmdDuplicate_Click();
    // The tag of the selected row of the label list; -1 when none is selected.
    int32_t selectedTag() const;
    // The 0-based selected row of the label list, -1 for none.
    int selectedRow() const;

    QLabel* lblSelectList1 = nullptr;
    CheckList* lstTypes = nullptr;
    QPushButton* cmdTypesSelect = nullptr;
    QPushButton* cmdTypesClear = nullptr;
    QLabel* lblSelectList2 = nullptr;
    AddressCheckList* lstSelections = nullptr;
    QPushButton* cmdLabelsSelect = nullptr;
    QPushButton* cmdLabelsClear = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbSort = nullptr;
    QLabel* lblHelp1 = nullptr;
    QLabel* lblHelp2 = nullptr;
    QLabel* lblHelp3 = nullptr;
    QLabel* lblHelp4 = nullptr;
    QPushButton* btnPreferences = nullptr;
    QPushButton* cmdPrintLabels = nullptr;
    QPushButton* cmdPrintEnvelopes = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblSelectList3 = nullptr;
    QTreeView* lvwLabels = nullptr;
    LabelListModel* labelRows = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdChange = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdDuplicate = nullptr;

    // While set, lstTypes_Click returns at once.
    bool IgnoreTypeClicks = false;
    // While set, lstSelections_Click and RefreshAddresses return at once.
    bool IgnoreAddressClicks = false;
    // While the address list is emptied and refilled: a click on it does not
    // rebuild the labels.
    bool RefillingAddresses = false;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void printRun(bool envelopes);
    void ChangeListViewItem();
    void ListViewInsert();
    void rebuildLabels();
    void selectLabelRow(int row);
    void setBusy(bool busy);

    bool mRebuildWanted = false;
    AddressEntrySource mAddressEntries;
};

} // namespace pendrel
