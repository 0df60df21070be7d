#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pendrel::test {

// The number of the error a statement raises; 0 when it raises none.
int raisedBy(const std::function<void()>& statement);

// What a program writes to its standard output (pdfinfo, pdftotext), or ""
// when it cannot be run or does not finish within a minute.
QString outputOf(const QString& program, const QStringList& arguments);

} // namespace pendrel::test
