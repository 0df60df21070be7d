#pragma once

// A small list design and the data it reads, shared by the report tests.

#include "platform/dao/database.h"
#include "platform/report/designregistry.h"
#include "platform/report/reportdesign.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace pendrel::test {

using namespace Qt::StringLiterals;

// A database of `rows` households named "Row 0001" on, with a city each.
inline QString makeHouseholds(const QDir& dir, int rows)
{
    const QString path = dir.filePath(u"list.mdb"_s);
    QFile::remove(path);
    dao::Database db = dao::Database::create(path);
    db.execute(u"create table Roof (RoofNumber integer primary key, RoofName text, City text)"_s);
    db.beginTrans();
    for (int i = 1; i <= rows; ++i)
        db.execute(u"insert into Roof values (?, ?, ?)"_s,
                   {i, u"Row %1"_s.arg(i, 4, 10, QChar(u'0')), u"City %1"_s.arg(i % 7)});
    db.commitTrans();
    return path;
}

// A database of one household for each name, in the order given.
inline QString makeNamedHouseholds(const QDir& dir, const QStringList& names)
{
    const QString path = makeHouseholds(dir, int(names.size()));
    dao::Database db(path);
    db.beginTrans();
    for (int i = 0; i < names.size(); ++i)
        db.execute(u"update Roof set RoofName = ? where RoofNumber = ?"_s, {names[i], i + 1});
    db.commitTrans();
    return path;
}

// A list: the title and print date at the top of each page, one household a
// row (name, city) in the variant's columns, "Page n of m" at the bottom and
// a closing line after the last row.
inline void buildList(report::ReportDesign& design, const report::DesignVariant& variant)
{
    using namespace report;
    const double width = printableWidth(design);
    design.Database().Tables().add(std::make_unique<DatabaseTable>(u"Roof"_s));
    design.setQuery(u"select RoofName, City from Roof order by RoofNumber"_s);
    design.addFormula(u"Globals"_s);
    design.addParameter(u"Subtitle"_s);

    Section& header = design.addSection(u"Section1"_s, PageHeader, 700);
    ReportObject& title = header.add(u"fldReportTitle"_s, FieldObject);
    title.setWidth(int(width / 2));
    title.setHeight(400);
    title.Font().setSize(14);
    title.setValue([](const RenderContext& c) { return c.global(u"ReportTitle"_s).toString(); });
    ReportObject& printed = header.add(u"fldPrintDate"_s, FieldObject);
    printed.setLeft(int(width / 2));
    printed.setWidth(int(width / 2));
    printed.setHeight(300);
    printed.setHorAlignment(3);
    printed.setValue([](const RenderContext& c) { return c.printDateText(); });
    ReportObject& subtitle = header.add(u"fldSubtitle"_s, FieldObject);
    subtitle.setTop(400);
    subtitle.setWidth(int(width));
    subtitle.setHeight(300);
    subtitle.setValue([](const RenderContext& c) { return c.parameter(u"Subtitle"_s).toString(); });

    Section& details = design.addSection(u"Section4"_s, Details, 300);
    details.setColumns(variant.columns);
    const double column = width / details.columns();
    ReportObject& name = details.add(u"fRoofName"_s, FieldObject);
    name.setWidth(int(column * 0.5));
    name.setHeight(300);
    name.setValue([](const RenderContext& c) { return c.field(u"RoofName"_s); });
    ReportObject& city = details.add(u"fldCity"_s, FieldObject);
    city.setLeft(int(column * 0.5));
    city.setWidth(int(column * 0.45));
    city.setHeight(300);
    city.setValue([](const RenderContext& c) { return c.field(u"city"_s); });

    Section& end = design.addSection(u"Section5"_s, ReportFooter, 400);
    end.add(u"lnEnd"_s, LineObject).setRight(int(width));
    ReportObject& last = end.add(u"fldLast"_s, TextObject);
    last.setTop(100);
    last.setWidth(3000);
    last.setHeight(300);
    last.setText(u"End of list"_s);

    Section& footer = design.addSection(u"Section7"_s, PageFooter, 300);
    ReportObject& page = footer.add(u"fldPageNofM"_s, FieldObject);
    page.setWidth(int(width));
    page.setHeight(300);
    page.setHorAlignment(2);
    page.setValue([](const RenderContext& c) { return c.pageNofM(); });
}

// A list design on that data file.
inline std::unique_ptr<report::ReportDesign> listDesign(const QString& data,
                                                        const report::DesignVariant& variant = {1, 1, 1})
{
    auto design = std::make_unique<report::ReportDesign>(u"List"_s);
    design->setPaperSize(variant.paperSize);
    design->setPaperOrientation(variant.orientation);
    buildList(*design, variant);
    design->Database().Tables().Item(1).setLocation(data);
    design->FormulaFields().Item(1).setText(u"Global StringVar ReportTitle := \"Household List\";"_s);
    return design;
}

} // namespace pendrel::test
