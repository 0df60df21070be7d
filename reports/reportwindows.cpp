/*
 * Keeps four replaceable functions, each in a static variable behind an accessor, so that report
 * code can open windows and dialogs without naming their classes. A set function overwrites the
 * slot; the matching run function tests it and calls what it finds.
 */
#include "reports/reportwindows.h"

namespace pendrel {

namespace {

// Returned by reference, so the setter and the runner work on the same object. It is built on
// first use, which lets a setter run during static initialisation.
std::function<void(const QString&)>& dateReportOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

std::function<void()>& dateReportBuilder()
{
    static std::function<void()> builder;
    return builder;
}

std::function<QString()>& preferencesDialog()
{
    static std::function<QString()> dialog;
    return dialog;
}

std::function<QString()>& selectionDialog()
{
    static std::function<QString()> dialog;
    return dialog;
}

} // namespace

void setDateReportOpener(std::function<void(const QString&)> opener)
{
    dateReportOpener() = std::move(opener);
}

void runDateReportOpener(const QString& code)
{
    if (dateReportOpener())
        dateReportOpener()(code);
}

void setDateReportBuilder(std::function<void()> builder)
{
    dateReportBuilder() = std::move(builder);
}

void runDateReportBuilder()
{
    if (dateReportBuilder())
        dateReportBuilder()();
}

void setReportPreferencesDialog(std::function<QString()> dialog)
{
    preferencesDialog() = std::move(dialog);
}

QString runReportPreferencesDialog()
{
    return preferencesDialog() ? preferencesDialog()() : QStringLiteral("Cancel");
}

void setReportSelectionDialog(std::function<QString()> dialog)
{
    selectionDialog() = std::move(dialog);
}

QString runReportSelectionDialog()
{
    return selectionDialog() ? selectionDialog()() : QStringLiteral("Cancel");
}

} // namespace pendrel
