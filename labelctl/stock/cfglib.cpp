/*
 * Looks up label stocks in the catalogue and keeps the user's custom envelope size in a small text
 * file. A stock's entry is one comma-separated value: SplitDetails cuts it into fields, SplitPair
 * cuts a field such as "3x10" in two, and cfg__GetPieceLayout writes the numbers to a sheet
 * record. For the custom envelope the stored size then replaces the catalogue's. Failures in the
 * layout lookup end in a message box and are not passed to the caller.
 */
#include "labelctl/stock/cfglib.h"

#include "labelctl/support/inilib.h"
#include "labelctl/support/qmrdir.h"
#include "labelctl/support/strlib.h"
#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/shellfolders.h"
#include "platform/stock/stockcatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace vulbl {

namespace {

const QString kComma = QStringLiteral(",");

// The box of a failing catalogue lookup: the internal-error text with only
// an OK button and no title.
void reportLookupFailure(QStringView location, int number, const QString& description)
{
    const QString crlf = QStringLiteral("\r\n");
    pendrel::MsgBox(QStringLiteral("An internal error has been encountered.") + crlf
                        + QStringLiteral(" Location: ") + location.toString() + crlf
                        + QStringLiteral(" Error: ") + QString::number(number) + crlf
                        + QStringLiteral(" Text: ") + description + crlf,
                    pendrel::vbOKOnly, QString());
}

} // namespace

// Fields 0 to 6 are the first seven parts, and field 7 is whatever follows the last comma, however
// many parts there are. "a,b,c" gives a, b, c, four empty fields, and c again in field 7. Without
// a comma, fields 0 and 7 both hold the whole value.
StockDetails SplitDetails(const QString& value)
{
    // One walk along the value: every stock lookup splits one.
    StockDetails details;
    QStringView rest(value);
    for (int i = 0; i < 7; ++i) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) {
            details.field[size_t(i)] = rest.toString();
            // Emptying the rest makes the remaining fields empty instead of repeating the last
            // part.
            rest = {};
        } else {
            details.field[size_t(i)] = rest.first(comma).toString();
            rest = rest.sliced(comma + 1);
        }
    }
    const qsizetype last = value.lastIndexOf(u',');
    details.field[7] = last < 0 ? value : value.sliced(last + 1);
    return details;
}

// "8.5x11" gives 8.5 and 11, and a capital X works too. Only the first x splits, so "2x3x4" gives
// 2 and 3x4. The outputs must not be the same string as the field, which is read again after the
// first one is written.
void SplitPair(const QString& field, QString& first, QString& second)
{
    const qsizetype x = field.indexOf(u'x', 0, Qt::CaseInsensitive);
    if (x < 0) {
        first = field;
        second.clear();
        return;
    }
    first = field.left(x);
    second = field.mid(x + 1);
}

// Tells the user when the catalogue cannot be read and returns an empty path, so callers need no
// message of their own.
QString GetCatalogPath()
{
    const QString path = GetSystemDir() + QString::fromUtf16(pendrel::MainStockCatalogue);
    if (pendrel::stockCatalogueReadable(path))
        return path;
    pendrel::MsgBox(QStringLiteral("Error 317a:  component is missing, reinstall 'vuLabel'"),
                    pendrel::vbOKOnly, QString());
    return QString();
}

// Needs the piece name set in the sheet beforehand. The sheet is filled step by step, so after a
// failure it keeps what was set up to that point.
void cfg__GetPieceLayout(const QString& catalogPath, _vuSheetCls& sheet)
{
    try {
        const StockDetails details =
            SplitDetails(IniGetString(catalogPath, QStringLiteral("Details"), sheet.PieceName(),
                                      QString()));
        QString first;
        QString second;
        SplitPair(details[3], first, second);
        sheet.setWidth(float(StrToSingle(first)));
        sheet.setHeight(float(StrToSingle(second)));
        SplitPair(details[4], first, second);
        sheet.setMarginleft(float(StrToSingle(first)));
        sheet.setMarginTop(float(StrToSingle(second)));
        SplitPair(details[5], first, second);
        // The pair is stored across first: "4x2" means 4 across and 2 down.
        sheet.setPiecePitchDown(float(StrToSingle(second)));
        sheet.setPiecePitchAcross(float(StrToSingle(first)));
        SplitPair(details[2], first, second);
        sheet.setPieceWidth(float(StrToSingle(first)));
        sheet.setPieceHeight(float(StrToSingle(second)));

        // This has to follow the catalogue sizes, because it overwrites them.
        if (sheet.PieceName() == QStringView(CustomEnvelopeName)) {
            double width = 0;
            double height = 0;
            if (ReadCustomEnvelope(width, height)) {
                sheet.setPieceWidth(float(width));
                sheet.setWidth(float(width));
                sheet.setPieceHeight(float(height));
                sheet.setHeight(float(height));
            } else {
                // With no usable stored size the piece becomes 4 by 4, and the sheet keeps its
                // catalogue size.
                sheet.setPieceWidth(4);
                sheet.setPieceHeight(4);
            }
        }

        SplitPair(details[6], first, second);
        sheet.setNumAcross(StrToInt(first));
        sheet.setNumDown(StrToInt(second));
    } catch (const pendrel::AppError& error) {
        reportLookupFailure(u"cfg__GetPieceLayout", error.number(), error.description());
    } catch (const std::exception&) {
        // Other standard exceptions carry no error number, so they are reported as 51 with its
        // text.
        reportLookupFailure(u"cfg__GetPieceLayout", 51, pendrel::runtimeErrorText(51));
    }
}

// Returns 2 when the last field is CONT, ignoring case and outer spaces, and 1 for any other
// ending.
int16_t GetPieceType(const QString& pieceName)
{
    const QString value =
        IniGetString(GetCatalogPath(), QStringLiteral("Details"), pieceName, QString());
    return trimSpaces(StrAfterLast(value, kComma)).toUpper() == u"CONT" ? 2 : 1;
}

QString GetPieceField1(const QString& pieceName)
{
    // The catalogue is the one stockCategory reads; asking for its path
    // tells the user when it is missing.
    GetCatalogPath();
    return pendrel::stockCategory(pieceName);
}

QString customEnvelopePath()
{
    return pendrel::shellFolderPath(pendrel::CSIDL_APPDATA)
           + QStringLiteral("/pendrel/customenvelope.txt");
}

// Reads the number a text starts with and ignores what follows: "  8.5 in" gives 8.5. Without one
// it returns false and sets 0. The decimal sign is a point whatever the locale, so "8,5" gives 8.
bool LeadingNumber(const QString& text, double& number)
{
    static const QRegularExpression leading(
        QStringLiteral("^[ \\t]*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+))"));
    number = 0;
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return false;
    number = match.captured(1).toDouble();
    return true;
}

bool ReadCustomEnvelope(double& width, double& height)
{
    width = 0;
    height = 0;
    QFile file(customEnvelopePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Two short lines; anything much longer is no size file.
    const QStringList lines = QString::fromUtf8(file.read(4096)).split(u'\n');
    // Read into locals, so a good first line with a bad second one still leaves both results at 0.
    double w = 0;
    double h = 0;
    // The line count is tested first, which keeps the two index accesses in range.
    if (lines.size() < 2 || !LeadingNumber(lines[0], w) || !LeadingNumber(lines[1], h)
        || !(w > 0) || !(h > 0))
        return false;
    width = w;
    height = h;
    return true;
}

// Writes width and then height, one per line, as ReadCustomEnvelope expects. The sizes are not
// checked here, but the read refuses zero and negative ones.
bool WriteCustomEnvelope(double width, double height, QString* reason)
{
    const QString path = customEnvelopePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The data goes to a temporary file that replaces the real one only on commit, so a failed
    // write leaves the earlier size intact.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        const QByteArray text = QByteArray::number(width, 'g', 15) + '\n'
                                + QByteArray::number(height, 'g', 15) + '\n';
        if (file.write(text) == text.size() && file.commit())
            return true;
    }
    // The reason is optional and is set only on failure.
    if (reason)
        *reason = file.errorString();
    return false;
}

} // namespace vulbl
