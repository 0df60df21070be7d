#pragma once

#include "platform/forms/form.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace pendrel {

// "Set Return Address": the return address printed on envelopes, its font
// (font slot 1), its colour (option 521) and whether it is shown (option
// 6). The colour is stored the moment it is chosen; the text, the font and
// the Display box only by OK, which also brings a shown preview and an open
// preference dialog up to date. Shown modally; unloads itself.
class frmRetAddr : public Form
{
    Q_OBJECT

public:
    frmRetAddr();

    void CommandOk_Click();
    void CommandCancel_Click();
    void CommandFont_Click();
    void CommandFontColor_Click();
    void CommandHelp_Click();

    // The colour the text is drawn in.
    QColor textColor() const;

    QPlainTextEdit* Text1 = nullptr;
    QCheckBox* CheckReturnAddress = nullptr;
    QPushButton* CommandOk = nullptr;
    QPushButton* CommandCancel = nullptr;
    QPushButton* CommandFont = nullptr;
    QPushButton* CommandFontColor = nullptr;
    QPushButton* CommandHelp = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Draws the text in the stored colour (option 521, black when unset).
    void applyStoredColor();
};

// Shows the return address dialog modally.
void showReturnAddress();

// The stored return address as the text box shows it (one line feed per
// line) and back (each line ended by carriage return and line feed, as the
// label items break lines on the carriage return).
QString returnAddressForEditing(const QString& stored);
QString returnAddressForStoring(const QString& edited);

} // namespace pendrel
