#pragma once

#include "platform/prompts/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pendrel::test {

// Answers every prompt from a queue and records what was asked. A prompt
// with no answer queued fails the test and gets the first button.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        bool isMsgBox2 = true;
        QString text;
        QString buttons;  // MsgBox2's list
        QString title;
        int helpContextId = 0;
        bool showAgainIn = false;
        int style = 0;    // the system box's style
        // The input box and the file dialog (isMsgBox2 false for both).
        enum class Kind { Box, InputBox, OpenFiles, PrintDialog, PrinterSetup, OpenFile, SaveFile,
                          Font, Color };
        Kind kind = Kind::Box;
        QString defaultText = {};   // the input box's
        QString folder = {};        // the file dialog's starting folder
        QStringList filters = {};   // the file dialog's, and the one chosen first
        int chosenFilter = 0;
        PrintChoice print = {};          // what the print dialog was shown
        PrinterSetupChoice setup = {};   // what the set-up dialog was shown
        FileChoice file = {};            // what the open or save dialog was shown
        FontChoice font = {};            // what the font dialog was shown
        QColor color = {};               // the colour dialog's starting colour
    };

    // Queues the caption that the next MsgBox2 returns; tick answers the
    // "Don't Show this Again" box.
    void answer(const QString& caption, bool tick = false);
    // Queues the result of the next system message box.
    void answer(int result);
    // Queues what the next input box returns ("" is its Cancel).
    void answerInput(const QString& text);
    // Queues the files the next open-file dialog returns (none: cancelled).
    void answerFiles(const QStringList& paths);
    // Queues the next print dialog's answer: OK with that choice, or Cancel
    // (nullopt).
    void answerPrint(std::optional<PrintChoice> choice);
    // Queues the next printer set-up dialog's answer: OK with those
    // settings, or Cancel (nullopt).
    void answerSetup(std::optional<PrinterSetupChoice> choice);

    QString msgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain) override;
    int msgBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QStringList openFiles(const QString& title, const QString& folder,
                          const QStringList& filters, int chosenFilter) override;
    // Queues the next open or save dialog's answer: OK with that path (and
    // filter entry, 0 keeping the one shown), or Cancel (nullopt).
    void answerFile(std::optional<QString> path, int filterIndex = 0);
    // Queues the next save dialog's answer: OK on one of the places it
    // offers beside the folders, with that file name.
    void answerPlace(const QString& place, const QString& fileName);
    // Queues the next font dialog's answer: OK with that font, or Cancel.
    void answerFont(std::optional<FontChoice> font);
    // Queues the next colour dialog's answer: OK with that colour, or Cancel.
    void answerColor(std::optional<QColor> color);

    bool openFile(FileChoice& choice) override;
    bool saveFile(FileChoice& choice) override;
    bool chooseFont(FontChoice& choice) override;
    bool chooseColor(QColor& color) override;
    bool printDialog(PrintChoice& choice) override;
    bool printerSetup(PrinterSetupChoice& choice) override;

    QList<Asked> asked;
    // Runs as each prompt is asked, before it is answered: a test can change
    // what the program meets when it goes on (the cause of a failure mended
    // before Retry, say).
    std::function<void()> onAsk;
    int pending() const { return int(mQueue.size()); }

private:
    struct Answer
    {
        bool isMsgBox2 = true;
        QString caption;
        bool tick = false;
        int result = 0;
        Asked::Kind kind = Asked::Kind::Box;
        QStringList paths = {};
        std::optional<PrintChoice> print = {};
        std::optional<PrinterSetupChoice> setup = {};
        std::optional<QString> file = {};
        int filterIndex = 0;
        QString place = {};
        std::optional<FontChoice> font = {};
        std::optional<QColor> color = {};
    };
    bool answerFileDialog(Asked::Kind kind, FileChoice& choice);
    // The next answer when it is of that kind; a failure of the test when not.
    bool takeAnswer(Asked::Kind kind, const Asked& asked, Answer& answer);
    QList<Answer> mQueue;
};

// The scripted prompts installed for the running test.
ScriptedPrompts& scriptedPrompts();

} // namespace pendrel::test
