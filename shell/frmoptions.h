#pragma once

#include "platform/forms/form.h"
#include "shell/locationcopies.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pendrel {

// The modal "Options" dialog: reminders, address quick recall, full-screen
// start and, in the Office edition, the folder of the shared main database.
class frmOptions : public Form
{
    Q_OBJECT

public:
    frmOptions();

    QGroupBox* fraDatabase;
    QLabel* lblDatabaseLocation;
    QPushButton* btnBrowse;
    QGroupBox* fraReminders;
    QCheckBox* chkDisplayReminders;
    QComboBox* cmbReminderType;
    QLabel* lblUpTo;
    QLineEdit* txtDays;
    QLabel* lblFuture;
    QLabel* lblAnd;
    QLineEdit* txtDaysPast;
    QLabel* lblPast;
    QCheckBox* CheckAddressRecall;
    QCheckBox* chkMaximized;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;

    // True once a Browse has moved the program onto another database.
    bool locationChanged() const { return mLocationChanged; }

    void btnBrowse_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    void chkDisplayReminders_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeControls(bool office);
    void setBusy(bool busy);
    void returnToStoredDatabase();

    bool mLocationChanged = false;
    bool mStored = false;
    // What the Browses of this visit copied, taken away from the folders not kept.
    LocationCopies mCopies;
};

} // namespace pendrel
