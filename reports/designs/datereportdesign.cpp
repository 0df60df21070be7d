#include "reports/designs/datereportdesign.h"

#include "platform/report/designregistry.h"
#include "platform/report/rendercontext.h"
#include "platform/report/reportdesign.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace pendrel {

using report::RenderContext;
using report::ReportDesign;
using report::ReportObject;

namespace {

constexpr int kNoYearMarker = 3964;

// The stored date of the row's ReportDate (or ReminderDate).
QDate rowDate(const RenderContext& row, const QString& field)
{
    return QDate::fromString(row.field(field).left(10), u"yyyy-MM-dd"_s);
}

int reportYear(const RenderContext& row)
{
    return row.parameter(u"ReportYear"_s).toInt();
}

// The day of the week the date falls on in the report's year; in the
// reminder list, on its reminder date.
QString dayOfWeek(const RenderContext& row)
{
    const QDate date = rowDate(row, u"ReportDate"_s);
    if (!date.isValid())
        return {};
    QDate shown = rowDate(row, u"ReminderDate"_s);
    if (!shown.isValid() || shown == QDate(2000, 1, 1)) {
        const int year = reportYear(row);
        shown = QDate(year, date.month(), date.day());
        if (!shown.isValid())
            shown = QDate(year, date.month(), 28);
    }
    return shown.isValid() ? QLocale().dayName(shown.dayOfWeek()) : QString();
}

// The age (or years married) reached in the report's year; blank without a
// year or before the date's year.
QString age(const RenderContext& row)
{
    const QDate date = rowDate(row, u"ReportDate"_s);
    if (!date.isValid() || date.year() == kNoYearMarker)
        return {};
    const int years = reportYear(row) - date.year();
    return years >= 0 ? QString::number(years) : QString();
}

ReportObject& addText(report::Section& section, const QString& name, const QString& text,
                      int left, int top, int width, int height)
{
    ReportObject& object = section.add(name, report::TextObject);
    object.setText(text);
    object.setLeft(left);
    object.setTop(top);
    object.setWidth(width);
    object.setHeight(height);
    return object;
}

ReportObject& addField(report::Section& section, const QString& name, report::ValueFunction value,
                       int left, int top, int width, int height)
{
    ReportObject& object = section.add(name, report::FieldObject);
    object.setValue(std::move(value));
    object.setLeft(left);
    object.setTop(top);
    object.setWidth(width);
    object.setHeight(height);
    return object;
}

// The columns as the design lays them out before a rebuild places them.
struct Column
{
    const char16_t* heading;
    const char16_t* headingText;
    const char16_t* field;
    int width;
};

const Column kColumns[] = {
    {u"tMonth", u"Month", u"fMonth", 1300},
    {u"tDay", u"Day", u"fDay", 500},
    {u"tDayofWeek", u"Day of Week", u"fDayofWeek", 1300},
    {u"tType", u"Type", u"fType", 1700},
    {u"tName", u"Name", u"fName", 3800},
    {u"tYear", u"Year", u"fYear", 700},
    {u"fAgeTitle", u"", u"fAge", 1100},
};

report::ValueFunction columnValue(QStringView field)
{
    if (field == u"fMonth")
        return [](const RenderContext& row) {
            const QDate date = rowDate(row, u"ReportDate"_s);
            return date.isValid() ? QLocale().standaloneMonthName(date.month()) : QString();
        };
    if (field == u"fDay")
        return [](const RenderContext& row) {
            const QDate date = rowDate(row, u"ReportDate"_s);
            return date.isValid() ? QString::number(date.day()) : QString();
        };
    if (field == u"fDayofWeek")
        return dayOfWeek;
    if (field == u"fType")
        return [](const RenderContext& row) {
            if (row.field(u"DateType"_s).compare(u"B"_s, Qt::CaseInsensitive) == 0)
                return u"Birthday"_s;
            return row.parameter(u"OfficeEdition"_s).toBool() ? u"Anniversary"_s
                                                              : u"Important Date"_s;
        };
    if (field == u"fName")
        return [](const RenderContext& row) { return row.field(u"DisplayName"_s); };
    if (field == u"fYear")
        return [](const RenderContext& row) {
            const QDate date = rowDate(row, u"ReportDate"_s);
            return date.isValid() && date.year() != kNoYearMarker ? QString::number(date.year())
                                                                  : QString();
        };
    return age;
}

void buildBDayRpt(ReportDesign& design, const report::DesignVariant&)
{
    for (const QString& table : {u"tempDateRptTable"_s, u"PersonSelections"_s, u"RoofSelections"_s})
        design.Database().Tables().add(std::make_unique<report::DatabaseTable>(table));
    for (const QString& name : {u"ReportTitle"_s, u"ReportYear"_s, u"ReportMonth"_s,
                                u"AgeYearHeading"_s, u"OfficeEdition"_s})
        design.addParameter(name);

    report::Section& header = design.addSection(u"sPageHeader"_s, report::PageHeader, 1080);
    addField(header, u"fReportTitle"_s,
             [](const RenderContext& row) { return row.parameter(u"ReportTitle"_s).toString(); },
             0, 0, 9360, 480)
        .setHorAlignment(2);
    report::Section& details = design.addSection(u"sDetails"_s, report::Details, 300);
    int left = 0;
    for (const Column& column : kColumns) {
        const QString heading = QString::fromUtf16(column.heading);
        if (heading == u"fAgeTitle")
            addField(header, heading,
                     [](const RenderContext& row) {
                         return row.parameter(u"AgeYearHeading"_s).toString();
                     },
                     left, 660, column.width, 300);
        else
            addText(header, heading, QString::fromUtf16(column.headingText), left, 660,
                    column.width, 300);
        addField(details, QString::fromUtf16(column.field), columnValue(column.field), left, 0,
                 column.width, 280);
        left += column.width + 100;
    }
    ReportObject& rule = header.add(u"lHeading"_s, report::LineObject);
    rule.setLeft(0);
    rule.setTop(1000);
    rule.setWidth(9360);
    rule.setHeight(0);

    report::Section& footer = design.addSection(u"sPageFooter"_s, report::PageFooter, 400);
    addField(footer, u"fFooterDate"_s,
             [](const RenderContext& row) { return row.printDateText(); }, 0, 100, 2500, 280);
    ReportObject& page = addField(footer, u"fFooterPage"_s,
                                  [](const RenderContext& row) { return row.pageNofM(); }, 7000,
                                  100, 2200, 280);
    page.setHorAlignment(3);
    // However many pages, the number prints whole.
    page.setKeepsWhole(true);

    fitDateReportWidth(design);
    selectDateReportRows(design);
}

} // namespace

void registerDateReportDesign()
{
    report::DesignRegistry::instance().add(u"BDayRpt"_s, report::DesignVariant{}, buildBDayRpt);
}

std::unique_ptr<ReportDesign> makeBDayRpt()
{
    if (!report::DesignRegistry::instance().contains(u"BDayRpt"_s))
        registerDateReportDesign();
    return report::DesignRegistry::instance().create(u"BDayRpt"_s);
}

QString dateReportRowsSql(const QString& columns, int month)
{
    // The builder writes the rows in report order, so the table's own order
    // is the report's; sorting a large table again would hold up the first
    // page. Stored dates begin "yyyy-MM-dd", so the month is read as text.
    QString sql = u"select %1 from tempDateRptTable"_s.arg(columns);
    if (month >= 1 && month <= 12)
        sql += u" where substr(ReportDate, 6, 2) = '%1'"_s.arg(month, 2, 10, QChar(u'0'));
    sql += u" order by rowid"_s;
    return sql;
}

void selectDateReportRows(ReportDesign& design)
{
    int shown = 0;
    if (report::ParameterField* parameter = design.ParameterFields().find(u"ReportMonth"_s))
        shown = parameter->CurrentValue().toInt();
    design.setQuery(dateReportRowsSql(u"*"_s, shown));
}

void fitDateReportWidth(ReportDesign& design)
{
    const int width = int(report::printableWidth(design));
    for (const auto& section : design.Sections())
        section->setWidth(width);
}

} // namespace pendrel
