#pragma once

#include <QDate>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace pendrel {

class ReportOptionStore;

// The controls of the report preferences dialog, without widgets: every
// control by its name ("CheckDate(3)", "OptAColumns(2)", "cboASize"), its
// value, caption, list items, enabled and visible state, its container and
// its place in twips. Setting a value raises the control's change handler,
// from code as from the user, as the dialog's loading relies on. The window
// (frmPreferences) shows the model's controls and hands the user's changes
// back to it; the load, the handlers and the save are tested on the model.
class PreferencesModel
{
public:
    enum class Kind { Frame, Label, CheckBox, OptionButton, List, YearBox, Tabs, Button };

    struct Control
    {
        QString name = {};
        Kind kind = Kind::CheckBox;
        QString caption = {};
        QString container = {};   // the frame holding it; empty: the window
        int value = 0;          // ticked 1 / 0; an option button 1 when chosen; list position
        QString text = {};        // the year box's text
        QStringList items = {};   // list and tab entries
        bool enabled = true;
        bool visible = true;
        bool bordered = true;   // frames
        QRect place = {};       // left, top, width, height in twips, within its container
    };

    // How a save ended.
    enum class SaveResult {
        Saved,         // every option written; the dialog closes
        YearRejected,  // the year was refused with its message; nothing written
        Left,          // an error report was answered by leaving; the dialog stays open
    };

    // The dialog's controls in the Home or the Office layout.
    explicit PreferencesModel(bool office);

    bool office() const { return mOffice; }
    // "frmPreferences" or "frmPreferencesOE", as errors are reported.
    QString module() const;

    // Every control in the order made; containers come before what they hold.
    const QList<Control>& controls() const { return mControls; }
    bool has(const QString& name) const;
    const Control& control(const QString& name) const;
    // The controls whose container is the named frame, in the order made.
    QStringList frameControls(const QString& frame) const;

    int value(const QString& name) const;
    // Sets a control's value and raises its change handler. Choosing an
    // option button clears the other buttons of its family.
    void setValue(const QString& name, int value);
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    bool isEnabled(const QString& name) const;
    bool isVisible(const QString& name) const;
    // The caption of the list's chosen item; empty when none is chosen.
    QString listText(const QString& name) const;

    // Runs after every change of a control, for the window to show it.
    std::function<void()> onChanged;

    // Loads the controls for a report code from the option store, the date
    // report's year and month and today's date (for the reminder form), and
    // lays the window out for the frame of that code.
    void load(const QString& code, ReportOptionStore& options, int16_t reportYear,
              int16_t reportMonth, const QDate& today);

    // The code loaded; the window caption and help topic chosen for it.
    QString code() const { return mCode; }
    QString caption() const { return mCaption; }
    int helpTopic() const { return mHelpTopic; }
    // The frame shown (1 to 5; 0 for a code without a frame).
    int frameIndex() const { return mFrame; }
    // The client area of the window in twips: the frame with the button row
    // below it.
    QRect clientPlace() const { return mClient; }

    // The save of OK: writes the options of the code and the footer,
    // checks and sets the year and month of the date reports, in the Home
    // layout marks the households and individuals whose dates the report
    // shows, and answers how it ended. PrefsResult itself is the caller's.
    SaveResult save(ReportOptionStore& options, int16_t& reportYear, int16_t& reportMonth);

    // The control the save asks the window to put the focus on (the year
    // box after a refused year); cleared by the window.
    QString focusRequest;

    // The column count of a family of three option buttons: 1, 2, else 3.
    int CheckCols(const QString& family) const;

    // Kept at load for the Home layout's date marks.
    int32_t OldReportMonth = 0;
    int32_t OldReportType = -1;

private:
    Control& at(const QString& name);
    Control& add(Control control);
    void changed();
    void raiseHandler(const QString& name);

    void build();
    void buildListingFrame(int frame, const QString& letter, const QString& caption);
    void buildCustomFields(int& top);
    void buildBirthdayFrame();
    void buildButtons();

    void sizeChanged(const QString& letter);
    void footerChanged(const QString& family, int index);
    void includeAllChanged();
    void reportTypeChanged();
    void tabChanged();

    void loadFrame(ReportOptionStore& options, int16_t reportYear, int16_t reportMonth,
                   const QDate& today);
    void placeWindow();

    bool mOffice;
    QList<Control> mControls;
    QString mCode;
    QString mCaption;
    int mHelpTopic = 2211;
    int mFrame = 0;
    QRect mClient;
};

// The year of a year box's text: the number the text reads as (thousands
// commas and a currency sign allowed), 1 to 9999, rounded half to even.
// False for any other text, the empty one included.
bool ReadReportYear(const QString& text, int16_t& year);

// The custom report's content items the layout has, in the order the save
// writes them (the Home layout's 37 and the Office layout's 47 last).
QList<int> customItemNumbers(bool office);

} // namespace pendrel
