#pragma once

#include "platform/prompts/prompts.h"

namespace pendrel {

// Prompts on Qt's standard message box. The system message box of the
// program; MsgBox2 falls back to it until the program's own box is installed.
class QtPrompts : public Prompts
{
public:
    QString msgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain) override;
    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QStringList openFiles(const QString& title, const QString& folder,
                          const QStringList& filters, int chosenFilter) override;
    bool openFile(FileChoice& choice) override;
    bool saveFile(FileChoice& choice) override;
    bool chooseFont(FontChoice& choice) override;
    bool chooseColor(QColor& color) override;
    bool printDialog(PrintChoice& choice) override;
    bool printerSetup(PrinterSetupChoice& choice) override;
};

} // namespace pendrel
