/*
 * Reduces a statement to its error number and a program run to its output, for tests to compare.
 */
#include "tests/support/outcomes.h"

#include "platform/errors/apperror.h"

#include <QProcess>

namespace pendrel::test {

int raisedBy(const std::function<void()>& statement)
{
    // An exception of another type than AppError passes on to the caller.
    try {
        statement();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

QString outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not start.
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace pendrel::test
