/*
 * Answers the program's message boxes and dialogs from a queue that the test fills beforehand, and
 * keeps each question in asked. Answers are used strictly in order: a prompt looks only at the
 * head of the queue and takes it if its kind fits. If it does not fit, the test is marked as
 * failed, the answer stays queued and the program gets a default or cancelled result, so that it
 * can go on. An answer holding an empty optional is a user's Cancel and fails nothing.
 */
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace pendrel::test {

// Answers with a button's caption and is marked for msgBox2; msgBox, which returns a number, will
// not take it.
void ScriptedPrompts::answer(const QString& caption, bool tick)
{
    mQueue.append(Answer{true, caption, tick, 0});
}

void ScriptedPrompts::answer(int result)
{
    mQueue.append(Answer{false, QString(), false, result});
}

QString ScriptedPrompts::msgBox2(const QString& text, const QString& buttons,
                                 const QString& title, int helpContextId, bool& showAgain)
{
    asked.append(Asked{true, text, buttons, title, helpContextId, showAgain, 0});
    // Runs with the question already recorded and before the queue is looked at, so it can inspect
    // the question or still queue the answer.
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || !mQueue.first().isMsgBox2
        || mQueue.first().kind != Asked::Kind::Box) {
        ADD_FAILURE() << "Unexpected message box: " << title.toStdString() << " / "
                      << text.left(200).toStdString();
        // Falls back to the first button: "Yes,No" gives "Yes". showAgain is left as it came.
        return buttons.section(u',', 0, 0);
    }
    const Answer a = mQueue.takeFirst();
    // True on entry with a tick gives false, and without a tick stays true. If it was false on
    // entry the tick has no effect and it comes back true.
    showAgain = !(showAgain && a.tick);
    return a.caption;
}

int ScriptedPrompts::msgBox(const QString& text, int style, const QString& title)
{
    asked.append(Asked{false, text, QString(), title, 0, false, style});
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || mQueue.first().isMsgBox2
        || mQueue.first().kind != Asked::Kind::Box) {
        ADD_FAILURE() << "Unexpected system message: " << title.toStdString() << " / "
                      << text.left(200).toStdString();
        // The fallback is OK whatever buttons the style asks for.
        return vbOK;
    }
    return mQueue.takeFirst().result;
}

void ScriptedPrompts::answerInput(const QString& text)
{
    // The text travels in the caption field, from which inputBox returns it.
    mQueue.append(Answer{false, text, false, 0, Asked::Kind::InputBox, {}});
}

void ScriptedPrompts::answerFiles(const QStringList& paths)
{
    mQueue.append(Answer{false, QString(), false, 0, Asked::Kind::OpenFiles, paths});
}

// The common path of the input box and the dialogs: record, notify, compare kinds, take. On false
// neither the queue nor the caller's answer has changed.
bool ScriptedPrompts::takeAnswer(Asked::Kind kind, const Asked& question, Answer& answer)
{
    asked.append(question);
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || mQueue.first().kind != kind) {
        // This only picks the wording of the failure message; the match itself was made on the
        // exact kind.
        const bool fileDialog = kind == Asked::Kind::OpenFiles || kind == Asked::Kind::OpenFile
                                || kind == Asked::Kind::SaveFile;
        ADD_FAILURE() << (kind == Asked::Kind::InputBox ? "Unexpected input box: "
                          : fileDialog                  ? "Unexpected file dialog: "
                          : kind == Asked::Kind::Font   ? "Unexpected font dialog: "
                          : kind == Asked::Kind::Color  ? "Unexpected colour dialog: "
                                                        : "Unexpected print dialog: ")
                      << question.title.toStdString() << " / "
                      << question.text.left(200).toStdString();
        return false;
    }
    answer = mQueue.takeFirst();
    return true;
}

QString ScriptedPrompts::inputBox(const QString& prompt, const QString& title,
                                  const QString& defaultText)
{
    Asked question{false, prompt, QString(), title, 0, false, 0};
    question.kind = Asked::Kind::InputBox;
    // The default text is only recorded. It is not what a missing answer returns: that gives an
    // empty string, like an answer with empty text.
    question.defaultText = defaultText;
    Answer answer;
    return takeAnswer(Asked::Kind::InputBox, question, answer) ? answer.caption : QString();
}

QStringList ScriptedPrompts::openFiles(const QString& title, const QString& folder,
                                       const QStringList& filters, int chosenFilter)
{
    Asked question{false, QString(), QString(), title, 0, false, 0};
    question.kind = Asked::Kind::OpenFiles;
    question.folder = folder;
    question.filters = filters;
    question.chosenFilter = chosenFilter;
    Answer answer;
    // The folder and filters are kept for the test to check and do not restrict the paths. A
    // missing answer and an answer with no paths both give an empty list.
    return takeAnswer(Asked::Kind::OpenFiles, question, answer) ? answer.paths : QStringList();
}

// Without a choice this is a Cancel: printDialog uses the answer up, returns false and leaves the
// program's choice alone.
void ScriptedPrompts::answerPrint(std::optional<PrintChoice> choice)
{
    Answer answer{false, QString(), false, 0, Asked::Kind::PrintDialog, {}};
    answer.print = std::move(choice);
    mQueue.append(answer);
}

void ScriptedPrompts::answerSetup(std::optional<PrinterSetupChoice> choice)
{
    Answer answer{false, QString(), false, 0, Asked::Kind::PrinterSetup, {}};
    answer.setup = std::move(choice);
    mQueue.append(answer);
}

bool ScriptedPrompts::printDialog(PrintChoice& choice)
{
    Asked question{false, QString(), QString(), QStringLiteral("Print"), 0, false, 0};
    question.kind = Asked::Kind::PrintDialog;
    // A copy of what the program proposed, taken before the answer overwrites it.
    question.print = choice;
    Answer answer;
    if (!takeAnswer(Asked::Kind::PrintDialog, question, answer) || !answer.print)
        return false;
    // The whole choice is replaced, not merged, so the test's answer must fill in every field that
    // the program reads.
    choice = *answer.print;
    return true;
}

bool ScriptedPrompts::printerSetup(PrinterSetupChoice& choice)
{
    Asked question{false, QString(), QString(), QStringLiteral("Print Setup"), 0, false, 0};
    question.kind = Asked::Kind::PrinterSetup;
    // Keeps the setup as the program passed it in; the reference is overwritten only when the
    // answer holds a choice.
    question.setup = choice;
    Answer answer;
    if (!takeAnswer(Asked::Kind::PrinterSetup, question, answer) || !answer.setup)
        return false;
    choice = *answer.setup;
    return true;
}

void ScriptedPrompts::answerFile(std::optional<QString> path, int filterIndex)
{
    // The kind is settled when the dialog is asked: one answer serves an open
    // or a save dialog.
    Answer answer{false, QString(), false, 0, Asked::Kind::OpenFile, {}};
    answer.file = std::move(path);
    answer.filterIndex = filterIndex;
    mQueue.append(answer);
}

void ScriptedPrompts::answerFont(std::optional<FontChoice> font)
{
    Answer answer{false, QString(), false, 0, Asked::Kind::Font, {}};
    answer.font = std::move(font);
    mQueue.append(answer);
}

void ScriptedPrompts::answerColor(std::optional<QColor> color)
{
    Answer answer{false, QString(), false, 0, Asked::Kind::Color, {}};
    answer.color = std::move(color);
    mQueue.append(answer);
}

// Queued as a save answer from the start, so an open dialog that meets it reports a failure. The
// place is checked only when the dialog is asked.
void ScriptedPrompts::answerPlace(const QString& place, const QString& fileName)
{
    Answer answer{false, QString(), false, 0, Asked::Kind::SaveFile, {}};
    answer.file = fileName;
    answer.place = place;
    mQueue.append(answer);
}

bool ScriptedPrompts::answerFileDialog(Asked::Kind kind, FileChoice& choice)
{
    Asked question{false, QString(), QString(), choice.title, choice.helpContextId, false, 0};
    question.kind = kind;
    question.folder = choice.initialFolder;
    question.defaultText = choice.fileName;
    question.file = choice;
    // answerFile queues its answer as OpenFile; here it takes on the kind of the dialog being
    // asked, so that a save dialog accepts it. This has to come before takeAnswer, which compares
    // the kinds.
    if (!mQueue.isEmpty() && mQueue.first().kind == Asked::Kind::OpenFile)
        mQueue.first().kind = kind;
    Answer answer;
    if (!takeAnswer(kind, question, answer) || !answer.file)
        return false;
    // A place that the dialog did not offer fails the test and reads as a Cancel. The answer is
    // used up by then, but choice is still untouched.
    if (!answer.place.isEmpty() && !choice.places.contains(answer.place)) {
        ADD_FAILURE() << "The file dialog offers no place " << answer.place.toStdString();
        return false;
    }
    choice.fileName = *answer.file;
    choice.place = answer.place;
    // Zero or less keeps the filter that the program had chosen; 2 would set it to 2.
    if (answer.filterIndex > 0)
        choice.filterIndex = answer.filterIndex;
    return true;
}

bool ScriptedPrompts::openFile(FileChoice& choice)
{
    return answerFileDialog(Asked::Kind::OpenFile, choice);
}

bool ScriptedPrompts::saveFile(FileChoice& choice)
{
    return answerFileDialog(Asked::Kind::SaveFile, choice);
}

bool ScriptedPrompts::chooseFont(FontChoice& choice)
{
    Asked question{false, QString(), QString(), QStringLiteral("Font"), 0, false, 0};
    question.kind = Asked::Kind::Font;
    question.font = choice;
    Answer answer;
    // False either for a missing answer, which fails the test, or for a Cancel, which does not;
    // choice is unchanged in both.
    if (!takeAnswer(Asked::Kind::Font, question, answer) || !answer.font)
        return false;
    choice = *answer.font;
    return true;
}

bool ScriptedPrompts::chooseColor(QColor& color)
{
    Asked question{false, QString(), QString(), QStringLiteral("Color"), 0, false, 0};
    question.kind = Asked::Kind::Color;
    // Holds the colour offered to the user, as color itself may be replaced below.
    question.color = color;
    Answer answer;
    if (!takeAnswer(Asked::Kind::Color, question, answer) || !answer.color)
        return false;
    color = *answer.color;
    return true;
}

// Gives the installed prompts if they are scripted ones, so queued answers and recorded questions
// carry over between calls. Otherwise it replaces what is installed. The reference holds only as
// long as these prompts stay installed.
ScriptedPrompts& scriptedPrompts()
{
    auto* scripted = dynamic_cast<ScriptedPrompts*>(&installedPrompts());
    if (scripted == nullptr) {
        installPrompts(std::make_unique<ScriptedPrompts>());
        scripted = dynamic_cast<ScriptedPrompts*>(&installedPrompts());
    }
    return *scripted;
}

} // namespace pendrel::test
