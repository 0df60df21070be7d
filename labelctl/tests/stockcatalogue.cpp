// Reading a stock from the catalogue: the fields of its Details entry, the
// paper kind, the category, "Custom Envelope" and a missing catalogue.

#include "labelctl/records/vusheetcls.h"
#include "labelctl/stock/cfglib.h"
#include "labelctl/tests/stockfixture.h"
#include "tests/support/printers.h"

#include <QLocale>

using namespace pendrel;
using namespace vulbl;
using namespace Qt::StringLiterals;

namespace {

class StockCatalogue : public vulbl::test::StockFixture
{
protected:
    // The sheet as read from a Details value, the stock named "Stock".
    vuSheetCls read(const QByteArray& details, const QString& name = u"Stock"_s)
    {
        writeCatalogue("[Details]\nCustom Envelope=Envelopes,1 x 2,8.5 x 11,0.5 x 0.25,3 x 4,"
                       "1 x 1,Letter,CUT\nStock=" + details + "\n");
        vuSheetCls sheet;
        sheet.setPieceName(name);
        cfg__GetPieceLayout(cataloguePath(), sheet);
        return sheet;
    }
};

struct Geometry
{
    float width, height, left, top, across, down, pieceWidth, pieceHeight;
    int numAcross, numDown;
};

void expectGeometry(const vuSheetCls& sheet, const Geometry& g, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(sheet.Width(), g.width);
    EXPECT_FLOAT_EQ(sheet.Height(), g.height);
    EXPECT_FLOAT_EQ(sheet.Marginleft(), g.left);
    EXPECT_FLOAT_EQ(sheet.MarginTop(), g.top);
    EXPECT_FLOAT_EQ(sheet.PiecePitchAcross(), g.across);
    EXPECT_FLOAT_EQ(sheet.PiecePitchDown(), g.down);
    EXPECT_FLOAT_EQ(sheet.PieceWidth(), g.pieceWidth);
    EXPECT_FLOAT_EQ(sheet.PieceHeight(), g.pieceHeight);
    EXPECT_EQ(sheet.NumAcross(), g.numAcross);
    EXPECT_EQ(sheet.NumDown(), g.numDown);
}

TEST_F(StockCatalogue, DetailsFieldsAndPairsReadAsWritten)
{
    const struct { const char* details; Geometry expected; } cases[] = {
        {"Labels,2.625 x 1,8.5 x 11,0.1875 x 0.5,2.75 x 1,3 x 10,Letter,CUT",
         {8.5f, 11, 0.1875f, 0.5f, 2.75f, 1, 2.625f, 1, 3, 10}},
        // Either letter case splits, blanks around numbers do not matter.
        {"Labels,2.625X1,8.5X11, 0.1875 x0.5 ,2.75x 1,3X10,Letter,CUT",
         {8.5f, 11, 0.1875f, 0.5f, 2.75f, 1, 2.625f, 1, 3, 10}},
        // Only the first x splits: the rest is one unreadable number.
        {"Labels,4 x 2 x 9,8.5 x 11,0 x 0,4 x 2,2 x 5,Letter,CUT",
         {8.5f, 11, 0, 0, 4, 2, 4, 0, 2, 5}},
        // No x: the whole field is the first number, the second reads 0.
        {"Labels,4,8.5 x 11,0 x 0,4 x 2,3,Letter,CUT", {8.5f, 11, 0, 0, 4, 2, 4, 0, 3, 0}},
        // Unreadable and empty numbers read as 0.
        {"Labels,abc x 2,8.5 x ,x,4 x 2,two x 5,Letter,CUT", {8.5f, 0, 0, 0, 4, 2, 0, 2, 0, 5}},
        // Counts round half to even.
        {"Labels,1 x 1,1 x 1,0 x 0,1 x 1,2.5 x 3.5,Letter,CUT", {1, 1, 0, 0, 1, 1, 1, 1, 2, 4}},
        // A value that runs out leaves the later fields empty.
        {"Labels,2 x 1,8.5 x 11", {8.5f, 11, 0, 0, 0, 0, 2, 1, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        expectGeometry(read(c.details), c.expected, c.details);
}

TEST_F(StockCatalogue, NumbersUseAPeriodInEveryLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const vuSheetCls sheet = read("Labels,2.625 x 1,8.5 x 11,0.1875 x 0.5,2.75 x 1,3 x 10,A,CUT");
    QLocale::setDefault(before);
    expectGeometry(sheet, {8.5f, 11, 0.1875f, 0.5f, 2.75f, 1, 2.625f, 1, 3, 10}, "German");
}

TEST_F(StockCatalogue, PaperKindAndCategory)
{
    writeCatalogue("[Details]\n"
                   "Cut=Address Labels,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,Letter,CUT\n"
                   "Lower=Address Labels,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,Letter,cut\n"
                   "Cont=Dot Matrix,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,Fanfold,CONT\n"
                   "Padded=Dot Matrix,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,Fanfold, cont \n"
                   "Foo= Envelopes ,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,Letter,FOO\n"
                   "Seven=Labels,1 x 1,1 x 1,0 x 0,1 x 1,1 x 1,CONT Letter\n"
                   "NoComma=Envelopes\n"
                   "Empty=\n");
    const struct { const char* stock; int kind; const char* category; } cases[] = {
        {"Cut", 1, "Address Labels"},     {"Lower", 1, "Address Labels"},
        {"Cont", 2, "Dot Matrix"},        {"PADDED", 2, "Dot Matrix"},
        {"Foo", 1, "Envelopes "},         // the category is not trimmed
        {"Seven", 1, "Labels"},           // seven fields: the kind is field 7's text
        {"NoComma", 1, "Envelopes"},      {"Empty", 1, ""},
        {"Missing", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPieceType(QString::fromUtf8(c.stock)), c.kind) << c.stock;
        EXPECT_EQ(GetPieceField1(QString::fromUtf8(c.stock)), QString::fromUtf8(c.category))
            << c.stock;
    }
    EXPECT_TRUE(prompts().asked.isEmpty());
}

TEST_F(StockCatalogue, CustomEnvelopeTakesItsSizeFromItsFile)
{
    const QByteArray entry = "Envelopes,1 x 2,8.5 x 11,0.5 x 0.25,3 x 4,1 x 1,Letter,CUT";
    // Without the file: a 4 x 4 piece on the entry's page.
    expectGeometry(read(entry, u"Custom Envelope"_s), {8.5f, 11, 0.5f, 0.25f, 3, 4, 4, 4, 1, 1},
                   "no file");

    const struct { const char* file; Geometry expected; } cases[] = {
        {"9.5\n4.125\n", {9.5f, 4.125f, 0.5f, 0.25f, 3, 4, 9.5f, 4.125f, 1, 1}},
        {"  9.5 inches\r\n 4.125\r\n", {9.5f, 4.125f, 0.5f, 0.25f, 3, 4, 9.5f, 4.125f, 1, 1}},
        // Damaged files count as missing.
        {"9.5\n", {8.5f, 11, 0.5f, 0.25f, 3, 4, 4, 4, 1, 1}},
        {"wide\n4\n", {8.5f, 11, 0.5f, 0.25f, 3, 4, 4, 4, 1, 1}},
        {"0\n0\n", {8.5f, 11, 0.5f, 0.25f, 3, 4, 4, 4, 1, 1}},
        {"", {8.5f, 11, 0.5f, 0.25f, 3, 4, 4, 4, 1, 1}},
    };
    for (const auto& c : cases) {
        writeCustom(c.file);
        expectGeometry(read(entry, u"Custom Envelope"_s), c.expected, c.file);
    }

    // Another letter case is an ordinary stock.
    writeCustom("9.5\n4.125\n");
    expectGeometry(read(entry, u"custom envelope"_s), {8.5f, 11, 0.5f, 0.25f, 3, 4, 1, 2, 1, 1},
                   "other case");
    EXPECT_TRUE(prompts().asked.isEmpty());
}

// A count beyond 16 bits shows the internal-error box and ends the lookup:
// what was set before keeps its new value, the rest its old one.
TEST_F(StockCatalogue, ACountBeyondSixteenBitsShowsTheErrorBox)
{
    const struct { const char* layout; int across; int down; } cases[] = {
        {"40000 x 2", 7, 9},
        {"2 x -40000", 2, 9},
    };
    for (const auto& c : cases) {
        writeCatalogue("[Details]\nBig=Labels,2 x 1,8.5 x 11,0 x 0,2 x 1," + QByteArray(c.layout)
                       + ",Letter,CUT\n");
        vuSheetCls sheet;
        sheet.setPieceName(u"Big"_s);
        sheet.setNumAcross(7);
        sheet.setNumDown(9);
        prompts().asked.clear();
        prompts().answer(vbOK);
        cfg__GetPieceLayout(cataloguePath(), sheet);
        ASSERT_EQ(prompts().asked.size(), 1);
        EXPECT_EQ(prompts().asked[0].text,
                  u"An internal error has been encountered.\r\n Location: cfg__GetPieceLayout\r\n"
                  " Error: 6\r\n Text: Overflow\r\n"_s);
        EXPECT_EQ(prompts().asked[0].title, u""_s);
        EXPECT_EQ(prompts().asked[0].style, vbOKOnly);
        EXPECT_FLOAT_EQ(sheet.PieceWidth(), 2);
        EXPECT_EQ(sheet.NumAcross(), c.across) << c.layout;
        EXPECT_EQ(sheet.NumDown(), c.down) << c.layout;
    }
}

TEST_F(StockCatalogue, AMissingCatalogueIsReportedAtEveryLookup)
{
    for (int i = 1; i <= 3; ++i) {
        prompts().answer(vbOK);
        EXPECT_EQ(GetCatalogPath(), u""_s);
        EXPECT_EQ(missingMessages(), i);
    }
    EXPECT_EQ(prompts().asked.last().title, u""_s);
    EXPECT_EQ(prompts().asked.last().style, vbOKOnly);

    prompts().answer(vbOK);
    EXPECT_EQ(GetPieceType(u"Size 10 - Envelope"_s), 1);
    prompts().answer(vbOK);
    EXPECT_EQ(GetPieceField1(u"Size 10 - Envelope"_s), u""_s);
    EXPECT_EQ(missingMessages(), 5);

    // Once it is there it is found, and a later removal is noticed.
    writeCatalogue("[Details]\nA=Labels\n");
    EXPECT_EQ(GetCatalogPath(), cataloguePath());
    EXPECT_EQ(GetPieceField1(u"A"_s), u"Labels"_s);
    QFile::remove(cataloguePath());
    prompts().answer(vbOK);
    EXPECT_EQ(GetPieceField1(u"A"_s), u""_s);
    EXPECT_EQ(missingMessages(), 6);
}

// A Details value cut into its eight fields: the first seven at each comma,
// the eighth after the last comma, whatever runs out left empty.
TEST(StockDetailsSplit, FieldsAtTheCommas)
{
    struct Case
    {
        QString value;
        std::array<QString, 8> fields;
    };
    const Case cases[] = {
        {u"Labels,1 x 2,8.5 x 11,a,b,c,Letter,CUT"_s,
         {u"Labels"_s, u"1 x 2"_s, u"8.5 x 11"_s, u"a"_s, u"b"_s, u"c"_s, u"Letter"_s, u"CUT"_s}},
        {u"Envelopes,1 x 2,3"_s, {u"Envelopes"_s, u"1 x 2"_s, u"3"_s, {}, {}, {}, {}, u"3"_s}},
        {u"Whole"_s, {u"Whole"_s, {}, {}, {}, {}, {}, {}, u"Whole"_s}},
        {u"1,2,3,4,5,6,7,8,9"_s, {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"9"_s}},
        {u" a ,,b,"_s, {u" a "_s, u""_s, u"b"_s, u""_s, {}, {}, {}, u""_s}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        const StockDetails details = SplitDetails(c.value);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(details[i + 1], c.fields[size_t(i)])
                << c.value.toStdString() << " field " << i + 1;
    }
}

} // namespace
