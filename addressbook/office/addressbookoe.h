#pragma once

#include "addressbook/common/listingmodel.h"
#include "addressbook/common/windowcontrols.h"
#include "addressbook/find/findtarget.h"
#include "addressbook/office/officelisting.h"
#include "platform/forms/form.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QTabBar;
class QWidget;

namespace pendrel {

class KeyPreview;
class ResizeTimer;

// The 1-based index of the Office address book's selected tab (1 Main,
// 2 Details, 3 Individuals).
inline int16_t CurrentTabIndex = 1;

// The Office edition's address-book window: the listing of households on the
// left, the chosen household on the Main and Details pages and its
// individuals on the Individuals page. Controls carry their design names
// (members of a control array as "cmdAdd(1)"); control, textOf, setTextOf
// and isLocked reach them.
class AddressBookOE : public Form, public NamedControls, public FindTarget
{
    Q_OBJECT

public:
    explicit AddressBookOE(QWidget* parent = nullptr);
    ~AddressBookOE() override;

    // Listing and navigation.
    void LoadTypes();
    void LoadListings();
    // Brings the lines of these households up to date where LoadListings
    // would list them now, and the count with them, without reading the
    // other households: what a save or a delete of this window changed.
    void updateListings(const QList<int32_t>& roofNumbers);
    void InitializePage();
    void DisplayListingsCount();
    void SelectListing(int32_t index);
    void SearchFound() override;
    void showAddressBook() override;
    void GetCustomLabels();
    void PopulateTitleCombo();
    void PopulateIndTitleCombo();
    // The title lists follow this window's own writes instead of every
    // household being read again (ListingSource::titlesWritten): whether
    // they are current, asked before a write, and what it replaced and wrote.
    bool titlesCurrent();
    void titlesWritten(bool wereCurrent, const QStringList& replaced, const QStringList& written);

    // Display of the current household and its individuals.
    void DisplayRoof();
    void DisplayPerson();
    void DisplayPersonInfo();

    // Modes, pages and help.
    void Configure(const QString& mode);
    void ModifyControls(const QString& frameCaption, bool lockFlag, bool clearFlag);
    void SetListingsHelp();
    void SetTabFocus();
    // Draws the named button as the default, the one Enter presses, and no
    // other.
    void setDefaultButton(const QString& name);
    bool RoofChanged();

    // Address types of the household being edited (the hidden type picker).
    void InitializeTypes();
    QString CurrentTypes();
    void UpdateTypes();

    // Frame.
    void Form_Resize();
    void TimerResize_Timer();

    // Event handlers.
    void cmbSortBy_Click();
    void cmbShowTypes_Click();
    void cmbTypes_Click();
    void CommandMultiTypes_Click();
    void cmdAtoZ_Click(int index);
    void lstAddressBook_Click();
    void lstAddressBook_DblClick();
    void lstAddressBook_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void lstPersons_Click();
    void lstPersons_DblClick();
    void tabMain_Click();
    void cmdHelp_Click(int index);
    void cmdAdd_Click(int index);
    void cmdChange_Click(int index);
    void cmdDelete_Click(int index);
    void cmdOK_Click(int index);
    void cmdCancel_Click(int index);
    void cmdIndAdd_Click();
    void cmdIndChange_Click();
    void cmdIndDelete_Click();
    void cmdIndOK_Click();
    void cmdIndCancel_Click();
    void cmbTitle_Change();
    void cmbIndTitle_Change();
    void txtEmail1_Change();
    void txtEmail2_Change();
    void txtWebsite_Change();
    void txtIndEmail1_Change();
    void txtIndEmail2_Change();
    void txtIndWebsite_Change();
    void Form_KeyUp(int keyCode, Qt::KeyboardModifiers shift);

    // The window's state. The help topic starts on browsing, as the window
    // loads: F1 before any command or page change opens the listing's topic.
    int HelpContextID = 2090;
    // True while the household or the individual OK saves.
    bool SaveInProgress = false;
    // The mode word last given to Configure.
    QString Mode = QStringLiteral("Normal");
    bool ClearingSelection = false;
    bool TypeFilterLoaded = false;
    // The 31 household controls that the change test compares.
    QList<QWidget*> RoofControls;

    // Controls other windows and the record commands use.
    QListView* lstAddressBook = nullptr;
    ListingModel* listing = nullptr;
    QComboBox* cmbShowTypes = nullptr;
    QComboBox* cmbSortBy = nullptr;
    QComboBox* cmbTypes = nullptr;
    QListWidget* lstPersons = nullptr;
    QTabBar* tabMain = nullptr;

    // The value kept in a control's Tag.
    static QString tagOf(const QWidget* control);
    // The current listing line, or -1.
    int listIndex() const;
    // The rows of the selected listing lines.
    QList<int> selectedListings() const;

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void saveGeometryOptions();
    void restoreGeometryOptions();
    void syncInnerArea();
    void setCurrentListing(int row, bool select);
    void linkPointer(const QString& name, bool household);
    void setTag(QWidget* control, const QString& tag);
    QString currentTypes() const;
    bool mRebuildingListing = false;

    ResizeTimer* mResizeTimer = nullptr;
    KeyPreview* mKeyPreview = nullptr;
    bool mNamingPassDone = false;
    // Shared with the windows loaded after this one.
    ListingSource& mSource = officeListingSource();
    std::optional<QStringList> mTitles;   // the titles in use, during one page refresh
    bool mSettingListing = false;
    bool mLoading = false;
};

// Makes the Office address-book window without loading it.
AddressBookOE* createOfficeAddressBook();

// Creates and loads the Office address-book window (its whole load sequence
// runs) and makes it the Office edition's Find target; returns the window,
// or the one already loaded.
AddressBookOE* registerOfficeAddressBook();

} // namespace pendrel
