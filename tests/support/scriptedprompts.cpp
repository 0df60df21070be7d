#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace pendrel::test {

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
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || !mQueue.first().isMsgBox2
        || mQueue.first().kind != Asked::Kind::Box) {
        ADD_FAILURE() << "Unexpected message box: " << title.toStdString() << " / "
                      << text.left(200).toStdString();
        return buttons.section(u',', 0, 0);
    }
    const Answer a = mQueue.takeFirst();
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
        return vbOK;
    }
    return mQueue.takeFirst().result;
}

void ScriptedPrompts::answerInput(const QString& text)
{
    mQueue.append(Answer{false, text, false, 0, Asked::Kind::InputBox, {}});
}

void ScriptedPrompts::answerFiles(const QStringList& paths)
{
    mQueue.append(Answer{false, QString(), false, 0, Asked::Kind::OpenFiles, paths});
}

bool ScriptedPrompts::takeAnswer(Asked::Kind kind, const Asked& question, Answer& answer)
{
    asked.append(question);
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || mQueue.first().kind != kind) {
        ADD_FAILURE() << (kind == Asked::Kind::InputBox    ? "Unexpected input box: "
                          : kind == Asked::Kind::OpenFiles ? "Unexpected file dialog: "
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
    return takeAnswer(Asked::Kind::OpenFiles, question, answer) ? answer.paths : QStringList();
}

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
    question.print = choice;
    Answer answer;
    if (!takeAnswer(Asked::Kind::PrintDialog, question, answer) || !answer.print)
        return false;
    choice = *answer.print;
    return true;
}

bool ScriptedPrompts::printerSetup(PrinterSetupChoice& choice)
{
    Asked question{false, QString(), QString(), QStringLiteral("Print Setup"), 0, false, 0};
    question.kind = Asked::Kind::PrinterSetup;
    question.setup = choice;
    Answer answer;
    if (!takeAnswer(Asked::Kind::PrinterSetup, question, answer) || !answer.setup)
        return false;
    choice = *answer.setup;
    return true;
}

ScriptedPrompts& scriptedPrompts()
{
    auto* scripted = dynamic_cast<ScriptedPrompts*>(&prompts());
    if (scripted == nullptr) {
        installPrompts(std::make_unique<ScriptedPrompts>());
        scripted = dynamic_cast<ScriptedPrompts*>(&prompts());
    }
    return *scripted;
}

} // namespace pendrel::test
