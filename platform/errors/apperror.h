#pragma once

#include <QString>

#include <exception>
#include <string>

namespace pendrel {

// A failure as the program's procedures report it: a number (the platform's or
// the database engine's) and its description. Thrown by any statement; caught
// by the step runner, which hands it to the error handler.
class AppError : public std::exception
{
public:
    AppError(int number, QString description);

    int number() const { return mNumber; }
    const QString& description() const { return mDescription; }
    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    int mNumber;
    QString mDescription;
    std::string mWhat;
};

// Raises the runtime's error of that number with its usual description.
[[noreturn]] void raiseError(int number);
[[noreturn]] void raiseError(int number, const QString& description);

// The runtime's description of an error number ("Subscript out of range").
QString runtimeErrorText(int number);

} // namespace pendrel
