// The catalogue the program ships: every entry well formed, every list
// complete, every stock fitting its page and laid out as its maker's sheet,
// every default layout on its labels, envelopes kept apart from labels.

#include "labelctl/records/vubarcodecls.h"
#include "labelctl/records/vuitemcls.h"
#include "labelctl/records/vusheetcls.h"
#include "labelctl/stock/cfglib.h"
#include "labelctl/stock/elabel.h"
#include "labelctl/support/inilib.h"
#include "labelctl/support/qmrdir.h"
#include "labelctl/support/strlib.h"
#include "labelctl/tests/publishedsheets.h"
#include "platform/shellfolders/shellfolders.h"
#include "platform/stock/stockcatalog.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;
using namespace Qt::StringLiterals;

namespace {

// The folder comes from a build setting. The tests below read this copy of the catalogue; only
// TheProgramFolderHoldsIt compares it with the staged one.
const QString kSource = QStringLiteral(PENDREL_STOCK_SOURCE);

// The file's sections in order, each with its keys and values as written.
struct Section
{
    QString name;
    // A list, not a map: a key written twice stays as two entries, so comparing counts takes in
    // every line of the section.
    QList<QPair<QString, QString>> entries;
};

// Parses the catalogue without the library's ini reader, so that what is written can be set
// against what IniGetList and stockDetails make of it. Trimming each line also takes off the
// carriage return of a CRLF file.
QList<Section> sectionsOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<Section> sections;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            sections.append({line.mid(1, line.indexOf(u']') - 1), {}});
            continue;
        }
        EXPECT_FALSE(sections.isEmpty()) << "a line before any section: " << line.toStdString();
        // EXPECT_FALSE only records the failure and goes on, so this check is still needed: last()
        // on an empty list is invalid.
        if (sections.isEmpty())
            continue;
        // The first equals sign separates; later ones belong to the value. Blanks beside it are
        // kept, so that EveryEntryIsWellFormed can notice a name with a trailing blank.
        const qsizetype equals = line.indexOf(u'=');
        EXPECT_GT(equals, 0) << line.toStdString();
        sections.last().entries.append({line.left(equals), line.mid(equals + 1)});
    }
    return sections;
}

// Both numbers of a field "a x b", which must read as numbers.
bool pairOf(const QString& field, double& first, double& second)
{
    static const QRegularExpression pair(
        QStringLiteral("^ *([0-9]+(?:\\.[0-9]+)?) *[xX] *([0-9]+(?:\\.[0-9]+)?) *$"));
    const QRegularExpressionMatch match = pair.match(field);
    // On failure both outputs keep their values. EveryEntryIsWellFormed starts them at 0, so an
    // unreadable piece size also fails its later check for a positive area.
    if (!match.hasMatch())
        return false;
    first = match.captured(1).toDouble();
    second = match.captured(2).toDouble();
    return true;
}

// A stock loaded as the control loads it: its sheet and its default layout.
struct Loaded
{
    vuSheetCls sheet;
    std::array<ItemRef, 7> items;
    vuBarCodeCls barCode;

    // The item records must exist before the call, since LoadPieceLayout throws when one is
    // missing. An unknown name does not fail: it loads the Size 10 envelope instead, so a test
    // that needs a certain stock compares PieceName afterwards. The catalogue folder must already
    // be set.
    explicit Loaded(const QString& name)
    {
        sheet.setPieceName(name);
        for (ItemRef& item : items)
            item = std::make_shared<vuItemCls>();
        LoadPieceLayout(sheet, items, barCode);
    }

    // Where the sheet record puts a label (row and column from 1).
    QRectF label(int row, int column) const
    {
        // The step is widened to double before it is multiplied. With a left margin of 0.1875 and
        // a step of 2.75, column 3 starts at 0.1875 + 2 * 2.75 = 5.6875.
        return QRectF(sheet.Marginleft() + (column - 1) * double(sheet.PiecePitchAcross()),
                      sheet.MarginTop() + (row - 1) * double(sheet.PiecePitchDown()),
                      sheet.PieceWidth(), sheet.PieceHeight());
    }
};

// Holds the catalogue as this file's own parser sees it, in sections, byName and details, while
// listed asks the library's reader. The tests set one against the other. Section names are looked
// up in lower case, stock names exactly as written.
class ShippedCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Loaded and the library's lookups find the catalogue through this setting. It outlives
        // the fixture object, so TearDown has to undo it.
        setShellFolderPath(CSIDL_SYSTEMX86, kSource);
        sections = sectionsOf(path);
        for (const Section& s : sections) {
            EXPECT_FALSE(byName.contains(s.name.toLower())) << "section twice: " << s.name.toStdString();
            byName.insert(s.name.toLower(), s);
        }
        // value returns a temporary Section. Naming its member directly in the loop keeps the
        // whole temporary alive until the loop ends; a function call wrapped around it might not.
        for (const auto& [name, value] : byName.value(u"details"_s).entries)
            details.insert(name, value);
    }
    void TearDown() override { setShellFolderPath(CSIDL_SYSTEMX86, QString()); }

    // A list as the chooser reads it.
    QStringList listed(const QString& section, const QString& key, int limit) const
    {
        // The reader gets room for limit entries and reports in last how many it filled; the rest
        // is left out. Callers compare the resulting count with the lines written in the section.
        QStringList items(limit);
        int16_t last = 0;
        IniGetList(path, section, key, last, items);
        QStringList names;
        for (int i = 0; i < last; ++i)
            names.append(StrBefore(items[i], u","_s));
        return names;
    }

    const QString path = kSource + u"/envix.cfg"_s;
    QList<Section> sections;
    QMap<QString, Section> byName;
    QMap<QString, QString> details;
};

TEST_F(ShippedCatalogue, EveryEntryIsWellFormed)
{
    ASSERT_FALSE(details.isEmpty());
    QSet<QString> seen;
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        const QString& name = it.key();
        SCOPED_TRACE(name.toStdString());
        EXPECT_LE(name.size(), 25);
        EXPECT_EQ(name, name.trimmed());
        EXPECT_FALSE(name.contains(u'=') || name.contains(u'"'));
        // details tells letter case apart, but the library's lookup does not, so two names that
        // differ only in case would be ambiguous there.
        EXPECT_FALSE(seen.contains(name.toCaseFolded())) << "twice";
        seen.insert(name.toCaseFolded());

        const QStringList fields = it.value().split(u',');
        // A failure leaves the whole test, not just this entry, because fields[7] would be out of
        // range with fewer fields. Field 1 is the category, 2 to 6 are pairs, and 8 is the paper
        // kind.
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(stockDetails(name), it.value()) << "longer than the reader's buffer";
        double values[8] = {};
        for (int f = 1; f <= 5; ++f)
            EXPECT_TRUE(pairOf(fields[f], values[0], values[1])) << "field " << f + 1;
        double pieceWidth = 0, pieceHeight = 0, pageWidth = 0, pageHeight = 0, left = 0, top = 0,
               across = 0, down = 0, numAcross = 0, numDown = 0;
        pairOf(fields[1], pieceWidth, pieceHeight);
        pairOf(fields[2], pageWidth, pageHeight);
        pairOf(fields[3], left, top);
        pairOf(fields[4], across, down);
        pairOf(fields[5], numAcross, numDown);
        EXPECT_GT(pieceWidth * pieceHeight, 0);
        EXPECT_GE(numAcross, 1);
        EXPECT_GE(numDown, 1);
        // The loader rounds a count half to even, so 2.5 would quietly become 2 columns.
        EXPECT_EQ(numAcross, std::floor(numAcross));
        EXPECT_EQ(numDown, std::floor(numDown));
        // The pieces fit the page both ways.
        EXPECT_LE(left + (numAcross - 1) * across + pieceWidth, pageWidth + 1e-6);
        // Ten rows with a top margin of 0.5 and a step and height of 1 end at 0.5 + 9 + 1 = 10.5.
        // The 1e-6 absorbs floating-point rounding.
        EXPECT_LE(top + (numDown - 1) * down + pieceHeight, pageHeight + 1e-6);
        // Stricter than GetPieceType, which also takes " cont " as continuous and treats an
        // unknown kind such as "FOO" like "CUT".
        EXPECT_TRUE(fields[7] == u"CUT" || fields[7] == u"CONT");

        // Envelopes: category, name and product agree.
        const bool envelope = fields[0] == u"Envelopes";
        EXPECT_EQ(envelope, name.contains(u"envelope", Qt::CaseInsensitive));
        // envelope was taken from the exact spelling. The loose comparison must agree, which
        // rejects a category such as "envelopes" or " Envelopes".
        EXPECT_EQ(envelope, fields[0].trimmed().compare(u"envelopes", Qt::CaseInsensitive) == 0);
        EXPECT_EQ(envelope, listed(u"Envelopes"_s, u"Piece"_s, 200).contains(name));
    }
}

// Follows the lists down from section to product to stock and collects what it meets, then goes
// over details and byName to find what no list reached.
TEST_F(ShippedCatalogue, EveryListIsCompleteAndEveryStockListed)
{
    QSet<QString> listedStocks;
    // Lower case to match the keys of byName. Product sections are added as the lists name them,
    // so [Envelopes] too is known only once a product list holds it.
    QSet<QString> knownSections{u"details"_s, u"laser/inkjet products"_s, u"dot matrix products"_s};
    int continuous = 0;
    for (const auto& [kind, section] : {std::pair{u"CUT"_s, u"Laser/InkJet Products"_s},
                                        std::pair{u"CONT"_s, u"Dot Matrix Products"_s}}) {
        SCOPED_TRACE(section.toStdString());
        const QStringList products = listed(section, u"product"_s, MaxProducts);
        ASSERT_FALSE(products.isEmpty());
        EXPECT_EQ(products.size(), byName.value(section.toLower()).entries.size())
            << "a key beyond the list, or a gap";
        for (const QString& product : products) {
            SCOPED_TRACE(product.toStdString());
            ASSERT_TRUE(byName.contains(product.toLower())) << "no section";
            knownSections.insert(product.toLower());
            const QStringList stocks = listed(product, u"Piece"_s, MaxPiecesPerProduct);
            EXPECT_FALSE(stocks.isEmpty());
            EXPECT_EQ(stocks.size(), byName.value(product.toLower()).entries.size());
            for (const QString& stock : stocks) {
                ASSERT_TRUE(details.contains(stock)) << stock.toStdString();
                const QStringList fields = details.value(stock).split(u',');
                EXPECT_EQ(fields[0], product) << stock.toStdString();
                EXPECT_EQ(fields[7], kind) << stock.toStdString();
                listedStocks.insert(stock);
            }
            if (kind == u"CONT")
                ++continuous;
        }
    }
    EXPECT_GE(continuous, 1);
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        EXPECT_TRUE(listedStocks.contains(it.key())) << "not listed: " << it.key().toStdString();
    // Nothing but the lists, the products and the details.
    for (const QString& section : byName.keys())
        EXPECT_TRUE(knownSections.contains(section)) << "unlisted section " << section.toStdString();
}

TEST_F(ShippedCatalogue, TheStocksTheSystemNamesAreThere)
{
    auto layout = [](const QString& name) { return Loaded(name).sheet; };
    const vuSheetCls shipping = layout(u"5264 - Shipping"_s);
    // The fallback to the Size 10 envelope changes the name without a message, so an equal name
    // shows that the stock was really found.
    EXPECT_EQ(shipping.PieceName(), u"5264 - Shipping"_s);
    EXPECT_FLOAT_EQ(shipping.PieceWidth(), 4);
    // The comparison allows four float steps, less than 0.000001 here: 3.333333 in the catalogue
    // passes, 3.33 does not.
    EXPECT_FLOAT_EQ(shipping.PieceHeight(), 10.0f / 3);
    EXPECT_FLOAT_EQ(shipping.Width(), 8.5f);
    EXPECT_FLOAT_EQ(shipping.Height(), 11);

    const vuSheetCls envelope = layout(u"Size 10 - Envelope"_s);
    EXPECT_FLOAT_EQ(envelope.PieceWidth(), 9.5f);
    EXPECT_FLOAT_EQ(envelope.PieceHeight(), 4.125f);
    EXPECT_EQ(envelope.NumAcross(), 1);
    EXPECT_EQ(envelope.NumDown(), 1);
    EXPECT_EQ(envelope.Orientation(), 2);

    EXPECT_EQ(layout(u"8160 - Address"_s).PieceName(), u"8160 - Address"_s);
    EXPECT_EQ(layout(u"Custom Envelope"_s).PieceName(), u"Custom Envelope"_s);

    // Every stock loads as itself.
    for (auto it = details.cbegin(); it != details.cend(); ++it)
        EXPECT_EQ(layout(it.key()).PieceName(), it.key());
    EXPECT_TRUE(pendrel::test::scriptedPrompts().asked.isEmpty());
}

// Half a twip, the finest step a printed label moves by.
constexpr double kHalfTwip = 0.5 / 1440;

TEST_F(ShippedCatalogue, EveryLabelLiesOnItsPageApartFromTheOthers)
{
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const Loaded stock(it.key());
        const QRectF page(0, 0, stock.sheet.Width(), stock.sheet.Height());
        QList<QRectF> labels;
        for (int row = 1; row <= stock.sheet.NumDown(); ++row)
            for (int column = 1; column <= stock.sheet.NumAcross(); ++column)
                labels.append(stock.label(row, column));
        ASSERT_FALSE(labels.isEmpty());
        // Each label is shrunk by 1e-6 on every side before it is compared, so rounding at a
        // shared edge is not taken for an overlap. Starting j at i + 1 tests each pair once.
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QRectF& a = labels[i];
            EXPECT_TRUE(a.left() >= 0 && a.top() >= 0 && a.right() <= page.right() + 1e-6
                        && a.bottom() <= page.bottom() + 1e-6)
                << "label " << i + 1 << " off the page";
            // Labels may touch, never overlap.
            for (qsizetype j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(a.adjusted(1e-6, 1e-6, -1e-6, -1e-6).intersects(labels[j]))
                    << "labels " << i + 1 << " and " << j + 1;
        }
    }
}

// The last row and column end where the maker's sheet has them: a size or
// a step rounded in the catalogue adds up down the sheet. Every product
// number of a sheet is there, as the user finds it on the package.
TEST_F(ShippedCatalogue, EverySheetEndsWhereItsPublishedSheetEnds)
{
    // This direction finds a published sheet left out of the catalogue; ASSERT_NE below finds a
    // catalogue stock that has no published sheet.
    for (const vulbl::test::PublishedSheet& published : vulbl::test::publishedSheets())
        EXPECT_TRUE(details.contains(QString::fromUtf8(published.stock)))
            << "missing: " << published.stock;
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        const QString& name = it.key();
        // A continuous stock has no sheet; the custom envelope is the user's.
        if (it.value().endsWith(u",CONT") || name == QStringView(CustomEnvelopeName))
            continue;
        SCOPED_TRACE(name.toStdString());
        const vulbl::test::PublishedSheet* published = vulbl::test::publishedSheet(name);
        ASSERT_NE(published, nullptr) << "no published sheet to check against";
        const Loaded stock(name);
        const vuSheetCls& sheet = stock.sheet;
        // The counts come first and stop the test, because they pick the last label compared
        // below.
        ASSERT_EQ(sheet.NumAcross(), published->numAcross);
        ASSERT_EQ(sheet.NumDown(), published->numDown);
        EXPECT_NEAR(sheet.Width(), published->pageWidth, kHalfTwip);
        EXPECT_NEAR(sheet.Height(), published->pageHeight, kHalfTwip);
        const QRectF first = stock.label(1, 1);
        // The last label carries the error of all steps at once. A step of 3.33 instead of 10/3 is
        // 0.0033 off, and 0.0067 after two steps, against a tolerance of about 0.00035.
        const QRectF last = stock.label(sheet.NumDown(), sheet.NumAcross());
        EXPECT_NEAR(first.left(), published->left, kHalfTwip);
        EXPECT_NEAR(first.top(), published->top, kHalfTwip);
        EXPECT_NEAR(first.width(), published->width, kHalfTwip);
        EXPECT_NEAR(first.height(), published->height, kHalfTwip);
        EXPECT_NEAR(last.left(), published->labelLeft(published->numAcross), kHalfTwip);
        EXPECT_NEAR(last.top(), published->labelTop(published->numDown), kHalfTwip);
        EXPECT_NEAR(last.right(), published->labelLeft(published->numAcross) + published->width,
                    kHalfTwip);
        EXPECT_NEAR(last.bottom(), published->labelTop(published->numDown) + published->height,
                    kHalfTwip);
    }
}

// Every box of every stock's default layout, shown or hidden, lies on its
// label: text aligned to a box's edge prints on the label.
TEST_F(ShippedCatalogue, EveryDefaultLayoutKeepsItsBoxesOnTheLabel)
{
    for (auto it = details.cbegin(); it != details.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const Loaded stock(it.key());
        const QRectF piece(0, 0, stock.sheet.PieceWidth(), stock.sheet.PieceHeight());
        auto expectOnPiece = [&](const auto& box, const std::string& what) {
            const QRectF place(box.Left1(), box.Top(), box.Width(), box.Height());
            // contains lets edges coincide but has no tolerance, and a box of zero width or height
            // fails.
            EXPECT_TRUE(piece.contains(place))
                << what << (box.Visible() ? " (shown)" : " (hidden)") << " at " << place.left()
                << ", " << place.top() << " ending at " << place.right() << ", " << place.bottom()
                << " on a piece of " << piece.width() << " x " << piece.height();
        };
        for (int i = 0; i < 7; ++i)
            expectOnPiece(*stock.items[size_t(i)], "item " + std::to_string(i + 1));
        expectOnPiece(stock.barCode, "bar code");
    }
}

// The build stages the catalogue into the program folder, where the
// catalogue folder finds it when nothing moves it.
TEST_F(ShippedCatalogue, TheProgramFolderHoldsIt)
{
    // Undoes the redirection made by SetUp; the folder must be asked for after this.
    setShellFolderPath(CSIDL_SYSTEMX86, QString());
    const QString staged = stockCatalogueFolder() + u"/envix.cfg"_s;
    QFile a(staged);
    QFile b(path);
    // Both opens are asserted because two files that failed to open would both read as empty and
    // compare equal.
    ASSERT_TRUE(a.open(QIODevice::ReadOnly)) << staged.toStdString();
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    EXPECT_EQ(GetCatalogPath(), GetSystemDir() + u"envix.cfg"_s);
}

} // namespace
