/*
 * Keeps the user's paper forms for all printers in one JSON file and hands them out as papers.
 * Adding and listing both read the file afresh, so a form just added shows up at the next listing.
 * An entry belongs to a printer by name, compared without regard to case, and stores its size in
 * thousandths of a millimetre, from which the other units are worked out.
 */
#include "platform/printer/printerforms.h"

#include "platform/runtime/numbers.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <optional>

namespace pendrel {

namespace {

const QString kPrinter = QStringLiteral("printer");
const QString kName = QStringLiteral("name");
const QString kNumber = QStringLiteral("number");
const QString kWidth = QStringLiteral("width");
const QString kLength = QStringLiteral("length");

// The forms kept so far; nothing when the file is there but unreadable, so
// that it is never written over.
std::optional<QJsonArray> readForms()
{
    QFile file(printerFormsFile());
    if (!file.exists())
        return QJsonArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse, an empty file included, gives a null document and ends here too;
    // an object without a "forms" array counts as having no forms.
    if (!document.isObject())
        return std::nullopt;
    return document.object().value(QStringLiteral("forms")).toArray();
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

PrinterPaper paperOf(const QJsonObject& form)
{
    const int width = form.value(kWidth).toInt();
    const int length = form.value(kLength).toInt();
    PrinterPaper paper;
    paper.number = form.value(kNumber).toInt();
    paper.name = form.value(kName).toString();
    paper.tenthsMm = QSize(int(roundHalfEven(width / 100.0)), int(roundHalfEven(length / 100.0)));
    // An inch is 25400 thousandths of a millimetre and 1440 twips, so a width of 210000 gives
    // about 11905.5 twips; the rounded tenths above would be less exact.
    paper.twips = QSizeF(width, length) * 1440.0 / 25400.0;
    paper.page = QPageSize(QSizeF(width / 1000.0, length / 1000.0), QPageSize::Millimeter,
                           paper.name, QPageSize::ExactMatch);
    return paper;
}

} // namespace

QString printerFormsFile()
{
    return shellFolderPath(CSIDL_APPDATA) + QStringLiteral("/pendrel/printer-forms.json");
}

FormOutcome addPrinterForm(const QString& deviceName, const QString& formName,
                           QSize thousandthsMm)
{
    if (formName.isEmpty() || thousandthsMm.width() <= 0 || thousandthsMm.height() <= 0)
        return FormOutcome::Failed;
    // A list that cannot be read is never written over.
    const std::optional<QJsonArray> kept = readForms();
    if (!kept)
        return FormOutcome::AccessDenied;
    QJsonArray forms = *kept;
    int next = FirstFormNumber;
    for (const QJsonValue& value : forms) {
        const QJsonObject form = value.toObject();
        // Forms of every printer count here, so a new number is unique across the file: after 256
        // and 258 comes 259, and the gap stays.
        next = std::max(next, form.value(kNumber).toInt() + 1);
        if (sameName(form.value(kPrinter).toString(), deviceName)
            && sameName(form.value(kName).toString(), formName)) {
            const bool sameSize = form.value(kWidth).toInt() == thousandthsMm.width()
                && form.value(kLength).toInt() == thousandthsMm.height();
            // Adding the same form again succeeds without writing; another size under a kept name
            // is refused and the kept form stays.
            return sameSize ? FormOutcome::Added : FormOutcome::NameTaken;
        }
    }
    forms.append(QJsonObject{{kPrinter, deviceName},
                             {kName, formName},
                             {kNumber, next},
                             {kWidth, thousandthsMm.width()},
                             {kLength, thousandthsMm.height()}});

    const QString path = printerFormsFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return FormOutcome::AccessDenied;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FormOutcome::AccessDenied;
    // A failed write makes commit() fail as well, and the previous file then stays as it was,
    // since QSaveFile replaces it only on commit.
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("forms"), forms}}).toJson());
    return file.commit() ? FormOutcome::Added : FormOutcome::AccessDenied;
}

QList<PrinterPaper> printerForms(const QString& deviceName)
{
    QList<PrinterPaper> list;
    const std::optional<QJsonArray> forms = readForms();
    // Unlike adding, listing treats an unreadable file as having no forms.
    if (!forms)
        return list;
    for (const QJsonValue& value : *forms) {
        const QJsonObject form = value.toObject();
        if (sameName(form.value(kPrinter).toString(), deviceName))
            list.append(paperOf(form));
    }
    return list;
}

} // namespace pendrel
