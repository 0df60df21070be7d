/*
 * Builds the exceptions that carry a numbered failure, and throws the plain kind. Given a number
 * alone, raiseError() takes the description from runtimeErrorText(); given a description too, it
 * uses that and skips the table. Both leave the source empty, so code that has a source or a title
 * to report constructs the exception itself.
 */
#include "platform/errors/apperror.h"

#include <utility>

namespace pendrel {

AppError::AppError(int number, QString description, QString source)
    : mNumber(number), mDescription(std::move(description)), mSource(std::move(source))
{
    // Reads the member because the parameter has already been moved from. The text is stored since
    // what() returns a pointer into it; 13 with "Type mismatch" gives "Error 13: Type mismatch".
    mWhat = "Error " + std::to_string(number) + ": " + mDescription.toStdString();
}

// The text becomes the base's description, so a handler that catches AppError still gets it,
// without the title.
ExplainedError::ExplainedError(int number, QString title, QString text, QString source)
    : AppError(number, std::move(text), std::move(source)), mTitle(std::move(title))
{
}

void raiseError(int number)
{
    throw AppError(number, runtimeErrorText(number));
}

void raiseError(int number, const QString& description)
{
    throw AppError(number, description);
}

QString runtimeErrorText(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Invalid procedure call or argument");
    case 6: return QStringLiteral("Overflow");
    case 7: return QStringLiteral("Out of memory");
    case 9: return QStringLiteral("Subscript out of range");
    case 11: return QStringLiteral("Division by zero");
    case 13: return QStringLiteral("Type mismatch");
    case 51: return QStringLiteral("Internal error");
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 58: return QStringLiteral("File already exists");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    case 91: return QStringLiteral("Object variable or With block variable not set");
    case 94: return QStringLiteral("Invalid use of Null");
    case 340: return QStringLiteral("Control array element does not exist");
    case 364: return QStringLiteral("Object was unloaded");
    case 365: return QStringLiteral("Unable to unload within this context");
    case 380: return QStringLiteral("Invalid property value");
    case 438: return QStringLiteral("Object doesn't support this property or method");
    case 480: return QStringLiteral("Can't create AutoRedraw image");
    case 481: return QStringLiteral("Invalid picture");
    case 482: return QStringLiteral("Printer error");
    case 521: return QStringLiteral("Unable to open Clipboard");
    // Any number not listed gets this text, so the result is never empty; raiseError(1000) would
    // throw with it.
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

} // namespace pendrel
