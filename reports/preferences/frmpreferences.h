#pragma once

#include "platform/forms/form.h"
#include "reports/preferences/preferencesmodel.h"

#include <QHash>

namespace pendrel {

class ReportOptionStore;

// The report preferences dialog, "frmPreferences" in the Home edition and
// "frmPreferencesOE" in the Office edition: the frame of one report kind,
// loaded from the options when it opens, saved by OK. The controls and
// their rules are the PreferencesModel's; the window shows them and hands
// the user's changes to it. OK and Cancel unload the dialog.
class frmPreferences : public Form
{
    Q_OBJECT

public:
    // The dialog of the edition's layout for a report code (the code in
    // CurrentActivity when none is given). The option store defaults to the
    // program's.
    explicit frmPreferences(bool office, const QString& code = QString(),
                            ReportOptionStore* options = nullptr);
    ~frmPreferences() override;

    PreferencesModel& model() { return mModel; }
    // The widget showing a model control, by its name ("CheckDate(2)").
    QWidget* widget(const QString& name) const { return mWidgets.value(name); }

    void CommandOk_Click();
    void CommandCancel_Click();
    void CommandHelp_Click();

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createWidgets();
    void showModel();

    PreferencesModel mModel;
    QString mCode;
    ReportOptionStore* mOptions;
    std::unique_ptr<ReportOptionStore> mOwnOptions;
    QHash<QString, QWidget*> mWidgets;
    bool mShowing = false;
};

// Shows the edition's report preferences dialog modally for a report code
// and returns PrefsResult: "OK" when its OK saved the options, else
// "Cancel". The date reports' year and month are ReportYear and ReportMonth.
QString showReportPreferences(const QString& code);

} // namespace pendrel
