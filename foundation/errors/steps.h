#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace pendrel {

class AppError;

// The numbered statements of one procedure. Each statement runs through the
// runner: a failure (AppError, or any other exception as error 51) goes to
// ErrorProc with the procedure's names and the statement's number, and the
// answer decides: 4 runs the statement again, 5 goes on with the next one,
// 3 ends the program through ShutDown, any other leaves the procedure.
class Steps
{
public:
    Steps(QStringView procedure, QStringView module);

    // Runs one numbered statement.
    void operator()(int line, const std::function<void()>& statement);

    // Tests a condition on a numbered line. When the test itself fails and the
    // user answers Ignore, the governed branch is entered (true).
    bool test(int line, const std::function<bool()>& condition);

    // Leaves the procedure at once, as an exit statement does.
    [[noreturn]] void leave();

    const QString& procedure() const { return mProcedure; }
    const QString& module() const { return mModule; }

private:
    enum class Next { Retry, Continue };
    Next handleFailure(int line, int number, const QString& description);

    QString mProcedure;
    QString mModule;
};

// Runs a procedure body whose statements go through a Steps runner. A
// failure outside any numbered statement is reported with line 0 and leaves.
void runProcedure(QStringView procedure, QStringView module,
                  const std::function<void(Steps&)>& body);

} // namespace pendrel
