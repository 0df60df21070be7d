#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace vulbl {

// The one error code the record classes raise, and the base that turns a
// code into an object error's number (9999 + base = 0x8004270F).
constexpr int ClassErrorCode = 9999;
constexpr int ObjectErrorBase = int(0x80040000u);

// The text of an error code. The library carries no texts of its own, so
// every code reads "An unknown error has occurred!".
QString GetErrorText(int code);

// Raises the record classes' error: number code + ObjectErrorBase, the
// location ("vuSheetCls:Width Property Let") as source. Never returns.
[[noreturn]] void ReportClassError(int code, const QString& location);

// Lets a test make the trapped properties fail, to see where they report
// from: the hook runs first in each and may throw. Empty in the program.
void setPropertyFault(std::function<void(const char* location)> fault);

namespace detail {
extern std::function<void(const char*)> propertyFault;
}

// Runs one trapped property of a record class: any failure leaves it as the
// class error raised from that location.
template <class Property>
auto classProperty(const char* location, Property&& property) -> decltype(property())
{
    try {
        if (detail::propertyFault)
            detail::propertyFault(location);
        return property();
    } catch (...) {
        ReportClassError(ClassErrorCode, QString::fromLatin1(location));
    }
}

// The "Error Handler" box of the library's trapped procedures: the six lines
// (seven with a statement number) joined by CR LF.
QString errorHandlerText(QStringView location, int number, const QString& description,
                         int line = 0);

// Shows the box with Yes and No; true when the user answers Yes (go on with
// the next statement).
bool askErrorHandler(QStringView location, int number, const QString& description, int line = 0);

} // namespace vulbl
