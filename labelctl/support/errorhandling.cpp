/*
 * Builds the two ways a failure is reported: as a class error thrown to the caller, or as a box
 * that asks the user whether to go on. classProperty takes the first way, turning whatever its
 * property throws into one numbered error.
 */
#include "labelctl/support/errorhandling.h"

#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"

namespace vulbl {

namespace detail {
std::function<void(const char*)> propertyFault;
}

void setPropertyFault(std::function<void(const char* location)> fault)
{
    // An empty function switches the hook off, since classProperty tests it before calling.
    detail::propertyFault = std::move(fault);
}

QString GetErrorText(int /*code*/)
{
    return QStringLiteral("An unknown error has occurred!");
}

void ReportClassError(int code, const QString& location)
{
    // The base is negative as an int, so the sum cannot overflow for 9999: it gives -2147211505.
    throw pendrel::AppError(code + ObjectErrorBase, GetErrorText(code), location);
}

QString errorHandlerText(QStringView location, int number, const QString& description, int line)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("An internal error has been encountered.") + crlf
                   + QStringLiteral(" Location: ") + location.toString() + crlf
                   + QStringLiteral(" Error: ") + QString::number(number) + crlf
                   + QStringLiteral(" Text: ") + description + crlf;
    // Zero means that there is no statement number, so the line is left out.
    if (line != 0)
        text += QStringLiteral(" Line: ") + QString::number(line) + crlf;
    return text + crlf + QStringLiteral("Would you like to continue with the current function?");
}

bool askErrorHandler(QStringView location, int number, const QString& description, int line)
{
    return pendrel::MsgBox(errorHandlerText(location, number, description, line), pendrel::vbYesNo,
                           QStringLiteral("Error Handler"))
           == pendrel::vbYes;
}

} // namespace vulbl
