#pragma once

#include "platform/dao/database.h"
#include "platform/forms/form.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace pendrel {

// The label and envelope "Preferences" dialog: what label texts hold (the
// content boxes, the individuals mode, the postal formats), the label
// picture, the envelope's return address and stamp, and what the label
// selection window ticks when it opens. One class serves both editions; the
// edition picks the form name (frmPrefLabelEnv, frmPrefLabelEnvOE), the
// content boxes and their places. Shown modally; OK stores every option,
// hides the dialog, rebuilds the label selection as far as the changes
// require and unloads; Cancel unloads without storing. The image buttons
// store option 800 at once.
class frmPrefLabelEnv : public Form
{
    Q_OBJECT

public:
    explicit frmPrefLabelEnv(bool office);

    bool officeEdition() const { return mOffice; }
    // The module name its error reports carry: the form name.
    const QString& moduleName() const { return mModule; }

    void TabStrip1_Click();
    void btnOK_Click();
    void btnCancel_Click();
    void cmdHelp_Click();
    void Checkitem_Click(int index);
    void chkIncludeAll_Click();
    void chkIncludeAllIndividual_Click();
    void chkUSPS_Click();
    void chkUKFormat_Click();
    void chkMexicoFormat_Click();
    void cmbIncludeInd_Click();
    void cmdAddImage_Click();
    void cmdRemoveImage_Click();
    void CommandRetAddr_Click();

    // The content boxes by their index; an index the edition's dialog lacks
    // is absent.
    std::map<int, QCheckBox*> Checkitem;

    QTabWidget* TabStrip1 = nullptr;
    std::array<QWidget*, 7> fraTab{};   // 1 to 6
    QWidget* fraMain = nullptr;
    QWidget* fraIndividual = nullptr;
    QCheckBox* chkIncludeAll = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbIncludeInd = nullptr;
    QCheckBox* chkIncludeAllIndividual = nullptr;
    QLabel* lblImage = nullptr;
    QLabel* picImage = nullptr;
    QLabel* picNoImage = nullptr;
    QPushButton* cmdAddImage = nullptr;
    QPushButton* cmdRemoveImage = nullptr;
    QLabel* lblImageName = nullptr;
    QCheckBox* chkUSPS = nullptr;
    QCheckBox* chkUKFormat = nullptr;
    QCheckBox* chkMexicoFormat = nullptr;
    QCheckBox* CheckDisplayReturn = nullptr;
    QCheckBox* CheckDisplayStamp = nullptr;
    QPushButton* CommandRetAddr = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblLabelEnvDisplay = nullptr;
    QComboBox* cmbAddressTypesSelections = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmbAddressSelections = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* cmdHelp = nullptr;

    // Set by the handlers while the dialog is open; loading clears both.
    bool IndividualsChanged = false;
    bool ContentChanged = false;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The image tab without an image: the no-image picture, no name,
    // "&Add Image", Remove disabled.
    void showNoImage();
    // The image tab with the image: its picture and name, "&Change Image",
    // Remove enabled. False, leaving the tab alone, when the library has no
    // readable picture of that number.
    bool showImage(dao::Database& images, int32_t imageNumber);

    bool mOffice;
    QString mModule;
};

// Shows the edition's preferences dialog modally, as the Preferences
// buttons of the label windows do.
void showLabelPreferences();

} // namespace pendrel
