#pragma once

#include "addressbook/common/listingmodel.h"
#include "addressbook/common/windowcontrols.h"
#include "addressbook/find/findtarget.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/types/typeshost.h"
#include "platform/forms/form.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QListView;
class QListWidget;
class QPushButton;
class QWidget;

namespace pendrel {

class KeyPreview;
class ResizeTimer;

// The household page and the individuals page as ModifyControls names them.
inline const QString AddressDetailsFrame = QStringLiteral(" Address Details ");
inline const QString IndividualsFrame = QStringLiteral(" Individuals ");

// The Home edition's address-book window: the listing of households on the
// left, the household shown on the upper right and its individuals below.
// Controls carry their design names (letter buttons as "cmdAtoZ(0)"); control,
// textOf, setTextOf and isLocked reach them.
class AddressBook : public Form, public NamedControls, public FindTarget, public TypesHost
{
    Q_OBJECT

public:
    explicit AddressBook(QWidget* parent = nullptr);
    ~AddressBook() override;

    // Listing and navigation.
    void InitializePage() override;
    void DisplayEmptyDatabase();
    void DisplayListingsCount();
    void LoadListings();
    void SelectListing(int32_t n);
    void SearchFound() override;
    void showAddressBook() override;

    // Modes and locking.
    void Configure(const QString& mode);
    void ModifyControls(const QString& frameCaption, bool lock, bool clear);

    // Address types.
    void LoadTypes();
    void InitializeTypes() override;
    void UpdateTypes();
    void cmbShowTypes_Click();
    void cmbTypes_Click();
    void CommandMultiTypes_Click();

    // Display of the household and its individuals.
    void DisplayRoof();
    void DisplayPerson();
    void DisplayPersonInfo();

    // Record commands.
    void cmdAdd_Click();
    void cmdChange_Click();
    void ChangeRecord();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool PostRecord();
    void cmdDelete_Click();
    void cmdIndAdd_Click();
    void AddPerson();
    void cmdIndChange_Click();
    void cmdIndOK_Click();
    void cmdIndCancel_Click();
    bool PostPerson();
    void cmdIndDelete_Click();
    void DeleteIndividuals();
    void cmdIndHelp_Click();

    // Frame.
    void Form_Resize();
    void TimerResize_Timer();
    void Form_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void cmdHelp_Click();
    void cmdHelpRoof_Click();

    // Events of the lists.
    void cmdAtoZ_Click(int index);
    void lstAddressBook_Click();
    void lstAddressBook_DblClick();
    void lstAddressBook_KeyUp(int keyCode, Qt::KeyboardModifiers shift);
    void lstPersons_Click();
    void lstPersons_DblClick();

    // The window's state.
    int32_t CurrentRoofNumber = 0;
    int32_t CurrentPersonNumber = 0;
    QString EditAction;
    QString EditTarget;
    bool SelectingInCode = false;
    bool ListClickRefresh = false;
    bool ResizeInProgress = false;
    bool SkipShowTypeSelect = false;
    int HelpContextID = 0;

    // Controls other windows and the tests use.
    QListView* lstAddressBook = nullptr;
    ListingModel* listing = nullptr;
    QComboBox* cmbShowTypes = nullptr;
    QComboBox* cmbTypes = nullptr;
    QListWidget* lstPersons = nullptr;

    // The button that Enter and Esc press, or nullptr.
    QPushButton* defaultButton() const { return mDefault; }
    QPushButton* cancelButton() const { return mCancel; }
    // Makes the button the default button, or takes its default flag away
    // (the notes boxes do, so that Enter starts a new line).
    void setDefaultFlag(QPushButton* button, bool on);
    // The households selected in the listing, in listing order.
    QList<int32_t> selectedRoofNumbers() const override;
    // A fresh picker ticks nothing in the Home edition.
    int32_t pickerPresetType() const override { return 0; }
    // The current listing line, or -1.
    int listIndex() const;
    // The rows of the selected listing lines, in order.
    QList<int> selectedListings() const;

    // Shows the "List By Warning" and returns true when the household may be
    // saved without its List By (the shell installs the dialog as the program
    // starts; until then the save goes ahead).
    static void setListByWarning(std::function<bool()> dialog);

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void layoutLetterButtons();
    void restoreGeometryOptions();
    void saveGeometryOptions();
    void setListingRow(int row, bool select);
    void setPersonRow(int row);
    void setDefaultButton(QPushButton* button);
    void setCancelButton(QPushButton* button);
    void fillHousehold(const HouseholdInput& shown);
    void showTypeOf(int32_t roofNumber, bool described);
    HouseholdInput householdInput() const;
    PersonInput personInput() const;
    int32_t currentListingRoof() const;
    int comboIndexOfType(int32_t type) const;
    void showTicksInCombo();
    void DeleteRecord();
    void DeleteMultipleRecords();
    // InitializePage after this window's own save or delete: only the lines
    // of the `changed` households are read and put in place (none when the
    // listing's lines are as they were) instead of every household.
    void refreshPage(const std::optional<QList<int32_t>>& changed);

    ResizeTimer* mResizeTimer = nullptr;
    KeyPreview* mKeyPreview = nullptr;
    QPushButton* mDefault = nullptr;
    QPushButton* mCancel = nullptr;
    bool mNamingPassDone = false;
    bool mSettingListing = false;
    bool mSettingPersons = false;
    bool mLoading = false;
};

// Makes the Home address-book window without loading it.
AddressBook* createHomeAddressBook();

// Makes the Home address book the Home edition's Find target and the type
// windows' host (the loaded window, or a new one loaded for them), and makes
// frmTypesSelection and frmNameYourOwn its type picker and editor.
void registerHomeAddressBook();

} // namespace pendrel
