// TweakFontOE and SuppressAll on the objects of a small design.

#include "foundation/fonts/fonts.h"
#include "platform/report/reportdesign.h"
#include "reports/reportfonts.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;
using report::ReportDesign;
using report::ReportObject;

// The tests set the shared PictureFont and an object's own font, run TweakFontOE and compare size,
// boldness and the other attributes. The suppression tests build a design in memory, run
// SuppressAll over it and read the flags back through the design. PictureFont is global state, so
// the fixture puts it back after each test.
class FontTweaks : public ::testing::Test
{
protected:
    // Without this reset, a size such as the 18 or 10.5 set by the table test would still be in
    // place for whichever test runs next.
    void TearDown() override { PictureFont = FontRecord(); }
};

TEST_F(FontTweaks, SizesAndBoldByNameFromTheReportFont)
{
    struct Row
    {
        // Goes into both PictureFont and the object's own font, so a name without a size rule is
        // expected to come out at this value.
        double base;
        QString name;
        double size;  // after the tweak, starting from the report font
        bool bold;
    };
    // Matching ignores case: fldReportTitle and freporttitle both give 16. The step is not a fixed
    // offset, as field5 goes from 10 up to 11 but from 18 down to 14. With rounding, 10.5 counts
    // as 10 and gives 11, while 11.5 counts as 12 and gives 13. The last row gets bold only and
    // keeps its unrounded 10.5.
    const Row rows[] = {
        {10, u"fldReportTitle"_s, 16, true},   {10, u"freporttitle"_s, 16, true},
        {10, u"fRoofName"_s, 12, true},        {10, u"field41"_s, 10, true},
        {10, u"field5"_s, 11, false},          {10, u"fAlphaIndex1"_s, 12, true},
        {10, u"fldPageNofM"_s, 10, false},     {10, u"tMonth"_s, 11, true},
        {10, u"fldSomethingElse"_s, 10, false},
        {18, u"field24"_s, 22, true},          {18, u"falphaindex2"_s, 20, true},
        {18, u"ffooterdate"_s, 14, false},     {18, u"fagetitle"_s, 14, true},
        {18, u"field5"_s, 14, false},          {18, u"field40"_s, 20, true},
        // The base is the report font rounded half to even.
        {10.5, u"field5"_s, 11, false},        {11.5, u"field5"_s, 13, false},
        {10.5, u"fldPersonTitleAndName"_s, 10.5, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString() + " at " + std::to_string(row.base));
        PictureFont.setSize(row.base);
        ReportObject object(row.name, report::FieldObject);
        object.Font().setSize(row.base);
        TweakFontOE(object);
        EXPECT_DOUBLE_EQ(object.Font().Size(), row.size);
        EXPECT_EQ(object.Font().Bold(), row.bold);
    }
}

// Uses field5 because the table expects no bold for it, so bold that survives was not set by the
// tweak. The size of 11 proves that the tweak did run.
TEST_F(FontTweaks, NeverClearsBoldNorTouchesOtherAttributes)
{
    PictureFont.setSize(10);
    ReportObject object(u"field5"_s, report::FieldObject);
    object.Font().setBold(true);
    object.Font().setItalic(true);
    object.Font().setName(u"Times New Roman"_s);
    TweakFontOE(object);
    EXPECT_TRUE(object.Font().Bold());
    EXPECT_TRUE(object.Font().Italic());
    EXPECT_EQ(object.Font().Name(), u"Times New Roman"_s);
    EXPECT_DOUBLE_EQ(object.Font().Size(), 11);
}

// A design with a text, a line, a box, a hidden field and a subreport whose
// own objects must never be visited.
std::unique_ptr<ReportDesign> smallDesign()
{
    auto design = std::make_unique<ReportDesign>(u"Small"_s);
    auto& header = design->addSection(u"Section1"_s, report::PageHeader, 400);
    header.add(u"fldTitle"_s, report::TextObject);
    // One line starts suppressed and the other, lnRule, starts shown, so a change to lines would
    // be noticed with either flag.
    header.add(u"lnUnder"_s, report::LineObject).setSuppress(true);
    auto& details = design->addSection(u"Section4"_s, report::Details, 300);
    details.add(u"fldName"_s, report::FieldObject).setSuppress(true);
    details.add(u"lnRule"_s, report::LineObject);
    details.add(u"boxFrame"_s, report::BoxObject);
    auto sub = std::make_shared<ReportDesign>(u"Phones"_s);
    sub->addSection(u"SubDetails"_s, report::Details, 200)
        .add(u"fldPhone"_s, report::FieldObject);
    details.add(u"subPhones"_s, report::SubreportObject).setSubreport(sub);
    return design;
}

TEST_F(FontTweaks, SuppressAllLeavesLinesAndSubreportInsides)
{
    auto design = smallDesign();
    // The false pass runs on what the true pass left, so it also proves that suppression is taken
    // back.
    for (const bool flag : {true, false}) {
        SuppressAll(design.get(), flag);
        for (const QString& name : {u"fldTitle"_s, u"fldName"_s, u"boxFrame"_s, u"subPhones"_s})
            EXPECT_EQ(design->object(name).Suppress(), flag) << name.toStdString();
        // This would fail in the false pass if lines were visited, and the lnRule check would fail
        // in the true pass.
        EXPECT_TRUE(design->object(u"lnUnder"_s).Suppress());
        EXPECT_FALSE(design->object(u"lnRule"_s).Suppress());
        EXPECT_FALSE(design->OpenSubreport(u"subPhones"_s).object(u"fldPhone"_s).Suppress());
    }
}

TEST_F(FontTweaks, SuppressAllOnNoReportOrAnEmptyOne)
{
    // There is nothing to compare here: the call passes by returning normally.
    SuppressAll(nullptr, true);
    ReportDesign empty(u"Empty"_s);
    empty.addSection(u"Section1"_s, report::Details, 100);
    SuppressAll(&empty, true);
    EXPECT_EQ(empty.Sections().Count(), 1);
    // The flag is meant for objects, so the section itself stays unsuppressed. Items count from 1.
    EXPECT_FALSE(empty.Sections().Item(1).Suppress());
}

} // namespace
} // namespace pendrel
