#include "reports/designs/datereportdesign.h"

#include "foundation/dates/dates.h"
#include "platform/errors/apperror.h"
#include "platform/report/designregistry.h"
#include "platform/report/rendercontext.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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

// The date a row prints for: in the reminder list its reminder date (which
// may fall in last or next year), else the date's month and day in the
// report's year; 29 February of a year without one is kept on the 28th, as
// the reminders keep it. The day, the weekday and the age printed are all
// this date's.
QDate shownDate(const RenderContext& row, const QDate& date)
{
    const QDate reminder = rowDate(row, u"ReminderDate"_s);
    if (reminder.isValid() && reminder != QDate(2000, 1, 1))
        return reminder;
    const int year = reportYear(row);
    const QDate shown(year, date.month(), date.day());
    return shown.isValid() ? shown : QDate(year, date.month(), 28);
}

// The day of the week of the date printed.
QString dayOfWeek(const RenderContext& row)
{
    const QDate date = rowDate(row, u"ReportDate"_s);
    if (!date.isValid())
        return {};
    const QDate shown = shownDate(row, date);
    return shown.isValid() ? QLocale().dayName(shown.dayOfWeek()) : QString();
}

// The age (or years married) reached on the date printed, counted as Age
// counts it: a 29 February date kept on the 28th has not yet reached its
// next year, which begins on 1 March. Blank without a year or before the
// date's year.
QString age(const RenderContext& row)
{
    const QDate date = rowDate(row, u"ReportDate"_s);
    if (!date.isValid() || date.year() == kNoYearMarker)
        return {};
    const QDate shown = shownDate(row, date);
    if (!shown.isValid() || shown.year() < date.year())
        return {};
    const int years = Age(QVariant(date), QVariant(shown));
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

// The design's column of a field.
const Column& columnOf(QStringView field)
{
    for (const Column& column : kColumns)
        if (field == column.field)
            return column;
    raiseError(5);
}

// Between two columns after the day.
constexpr double kColumnGap = 150;
// The name column gives way first, but keeps an inch while the other
// columns can still give.
constexpr double kNameLeast = 1440;

// A shown column after the day as the page fits it.
struct PlacedColumn
{
    ReportObject* field = nullptr;
    ReportObject* heading = nullptr;
    bool name = false;
    double least = 0;  // what its heading needs
    double width = 0;
};

// Narrows the columns toward their floors, each in proportion to what it
// can give, by `excess` twips or as far as the floors allow; returns what
// is still too much.
double giveWay(std::vector<PlacedColumn>& columns,
               const std::function<double(const PlacedColumn&)>& floor, double excess)
{
    double slack = 0;
    for (const PlacedColumn& column : columns)
        slack += std::max(0.0, column.width - floor(column));
    if (excess <= 0 || slack <= 0)
        return std::max(0.0, excess);
    const double share = std::min(1.0, excess / slack);
    for (PlacedColumn& column : columns)
        column.width -= std::max(0.0, column.width - floor(column)) * share;
    return std::max(0.0, excess - slack);
}

// Fits the columns and the gaps between them into `room` twips: the name
// column gives way first, down to an inch, then every column down to what
// its heading needs; on a page too narrow even for the headings, columns
// and gaps narrow alike. Returns the gap to leave after each column.
double fitColumns(std::vector<PlacedColumn>& columns, double room)
{
    room = std::max(0.0, room);
    const double gaps = kColumnGap * double(std::max<std::size_t>(columns.size(), 1) - 1);
    double excess = gaps - room;
    for (const PlacedColumn& column : columns)
        excess += column.width;
    excess = giveWay(columns, [](const PlacedColumn& c) {
        return c.name ? std::max(c.least, kNameLeast) : c.width;
    }, excess);
    excess = giveWay(columns, [](const PlacedColumn& c) { return c.least; }, excess);
    double gap = kColumnGap;
    if (excess > 0) {
        const double scale = room / (room + excess);
        for (PlacedColumn& column : columns)
            column.width *= scale;
        gap *= scale;
    }
    // Whole twips, rounded down so that the last column still ends on the
    // page.
    for (PlacedColumn& column : columns)
        column.width = std::floor(column.width);
    return std::floor(gap);
}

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
            if (!date.isValid())
                return QString();
            const QDate shown = shownDate(row, date);
            return QString::number(shown.isValid() ? shown.day() : date.day());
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
    // The rule under the headings spans every column the page can hold.
    design.object(u"lHeading"_s).setWidth(width);
}

void placeDateReportColumns(ReportDesign& design, const DateReportColumns& shown)
{
    const QVariantMap globals = design.globals();
    RenderContext context;
    context.design = &design;
    context.globals = &globals;
    // What a heading needs to print whole in its font.
    const auto need = [&](const ReportObject& heading) {
        return std::ceil(report::textWidth(heading, heading.valueIn(context)));
    };
    // Month and day keep their places; a heading too wide for its column
    // (in a large bold font) grows past it, and the columns after the day
    // start after it.
    for (const char16_t* name : {u"Month", u"Day"}) {
        ReportObject& heading = design.object(u't' + QString::fromUtf16(name));
        const ReportObject& field = design.object(u'f' + QString::fromUtf16(name));
        heading.setWidth(std::max(double(field.Width()), need(heading)));
    }
    const ReportObject& day = design.object(u"fDay"_s);
    const double start =
        day.Left() + std::max(day.Width(), design.object(u"tDay"_s).Width()) + kColumnGap;

    const std::pair<const char16_t*, bool> optional[] = {
        {u"fDayofWeek", shown.dayOfWeek}, {u"fType", shown.type}, {u"fName", true},
        {u"fYear", shown.year},           {u"fAge", shown.age},
    };
    std::vector<PlacedColumn> columns;
    for (const auto& [fieldName, isShown] : optional) {
        const Column& designed = columnOf(fieldName);
        ReportObject& field = design.object(QString::fromUtf16(designed.field));
        ReportObject& heading = design.object(QString::fromUtf16(designed.heading));
        field.setSuppress(!isShown);
        heading.setSuppress(!isShown);
        if (!isShown)
            continue;
        PlacedColumn column{&field, &heading};
        column.least = need(heading);
        column.width = std::max(double(designed.width), column.least);
        column.name = QStringView(designed.field) == u"fName";
        columns.push_back(column);
    }
    const double gap = fitColumns(columns, report::printableWidth(design) - start);

    double x = start;
    for (const PlacedColumn& column : columns) {
        for (ReportObject* object : {column.field, column.heading}) {
            object->setLeft(x);
            object->setWidth(column.width);
        }
        x += column.width + gap;
    }
}

} // namespace pendrel
