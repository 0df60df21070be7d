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
    AppError(int number, QString description, QString source = QString());

    int number() const { return mNumber; }
    const QString& description() const { return mDescription; }
    // Where an object raised it ("vuSheetCls:Width Property Let"), the
    // database file another user holds for a lock error, or the file (or
    // folder) whose disk is full; empty for the runtime's own errors.
    const QString& source() const { return mSource; }
    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    int mNumber;
    QString mDescription;
    QString mSource;
    std::string mWhat;
};

// A failure that the user is told about in the program's own words: one box
// with the description as its text and the title given here, in place of the
// error box, after which the procedure that met it ends (see Steps). For
// what the user can act on, or wait out, and what needs no Retry or Abort.
class ExplainedError : public AppError
{
public:
    ExplainedError(int number, QString title, QString text, QString source = QString());

    const QString& title() const { return mTitle; }

private:
    QString mTitle;
};

// Raises the runtime's error of that number with its usual description.
[[noreturn]] void raiseError(int number);
[[noreturn]] void raiseError(int number, const QString& description);

// The runtime's description of an error number ("Subscript out of range").
QString runtimeErrorText(int number);

} // namespace pendrel
