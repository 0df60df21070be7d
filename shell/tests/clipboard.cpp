#include "labels/labeltexts/labelrun.h"
#include "shell/addressbookhost.h"
#include "shell/copytoclipboard.h"
#include "foundation/options/options.h"
#include "tests/support/addressbookfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// An address book of the edition whose list holds the households of the
// database, in the order given.
class ClipboardBook : public Form
{
public:
    explicit ClipboardBook(const QString& name) : Form(name)
    {
        list = new QListWidget(this);
        list->setObjectName(u"lstAddressBook"_s);
        // The default single selection would drop the earlier row each time add() selects another.
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        sort = new QComboBox(this);
        sort->setObjectName(u"cmbSortBy"_s);
        // Filling an empty combo makes its first entry current, so a test that never touches it
        // sorts by Name.
        sort->addItems({u"Name"_s, u"City"_s});
        setCentralWidget(list);
    }
    void add(int roof, bool selected)
    {
        auto* item = new QListWidgetItem(QString::number(roof), list);
        // The household's key travels in the user role; the row's text is just the same number for
        // display.
        item->setData(Qt::UserRole, roof);
        // Selection belongs to the list, so this works because the constructor above has already
        // put the item into it.
        item->setSelected(selected);
    }
    QListWidget* list;
    QComboBox* sort;
};

// Names from the base need the Base:: prefix, because the compiler does not look into a dependent
// base for unqualified ones.
template <class Base>
class ClipboardTest : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        const bool office = IsThisOfficeEdition();
        // The lambda captures the edition by value because it is kept by the registration and can
        // run after SetUp has returned.
        registerAddressBook(
            office, {[office] { return new ClipboardBook(QString::fromUtf8(addressBookName(office))); },
                     {},
                     {},
                     [](Form* f) -> QWidget* { return static_cast<ClipboardBook*>(f)->list; }});
        // The Smiths (Oslo) with three individuals; Bo Able (Zurich); Cy Zed
        // (Aarhus). The Office label's name line comes from FirstName.
        Base::addRoof(1, {{u"RoofName"_s, Base::text("The Smiths")}, {u"FirstName"_s, Base::text("The Smiths")}, {u"SortName"_s, Base::text("Smith")},
                          {u"City"_s, Base::text("Oslo")}});
        // Ann, Zoe, Al is neither the order of names nor of keys, so a result that merely follows
        // insertion or rising keys fails.
        Base::addPerson(1, 11, {{u"FirstName"_s, Base::text("Ann")}, {u"LastName"_s, Base::text("Smith")}});
        Base::addPerson(1, 10, {{u"FirstName"_s, Base::text("Zoe")}, {u"LastName"_s, Base::text("Smith")}});
        Base::addPerson(1, 12, {{u"FirstName"_s, Base::text("Al")}, {u"LastName"_s, Base::text("Smith")}});
        Base::addRoof(2, {{u"RoofName"_s, Base::text("Bo Able")}, {u"FirstName"_s, Base::text("Bo Able")}, {u"SortName"_s, Base::text("Able")},
                          {u"City"_s, Base::text("Zurich")}});
        Base::addRoof(3, {{u"RoofName"_s, Base::text("Cy Zed")}, {u"FirstName"_s, Base::text("Cy Zed")}, {u"SortName"_s, Base::text("Zed")},
                          {u"City"_s, Base::text("Aarhus")}});
        SetNOption(313, 1);   // names on labels
        // A known marker, by which a test can tell that nothing was copied.
        QGuiApplication::clipboard()->setText(u"before"_s);
    }
    void TearDown() override
    {
        registerAddressBook(IsThisOfficeEdition(), {});
        Base::TearDown();
    }
    // The cast is unchecked and relies on the factory registered in SetUp, which creates a
    // ClipboardBook.
    ClipboardBook* book() { return static_cast<ClipboardBook*>(addressBook()); }
};

using HomeClipboard = ClipboardTest<test::HomeDatabase>;
using OfficeClipboard = ClipboardTest<test::OfficeDatabase>;

TEST_F(HomeClipboard, SourcesFollowTheSortWithIndividualsOnlyForOption93AtOne)
{
    auto& connection = *MainDatabase.connection();
    // the selection's order does not matter; individuals by last, first name
    EXPECT_EQ(clipboardLabelSources(connection, {3, 1, 2}, {}, true),
              (QList<int32_t>{2, 1, -12, -11, -10, 3}));
    // The order comes from SortName: Able, Smith, Zed gives 2, 1, 3. By RoofName, "The Smiths"
    // would come last and give 2, 3, 1.
    EXPECT_EQ(clipboardLabelSources(connection, {3, 1, 2}, {}, false), (QList<int32_t>{2, 1, 3}));
    // By city, Aarhus, Oslo, Zurich gives 3, 1, 2. The capitals also show that the sort's name is
    // matched without regard to case.
    EXPECT_EQ(clipboardLabelSources(connection, {3, 1, 2}, officeSortPrefix(u"CITY"_s), false),
              (QList<int32_t>{3, 1, 2}));
    EXPECT_TRUE(clipboardLabelSources(connection, {}, {}, true).isEmpty());

    // as many keys as a user can select, far beyond SQLite's parameter limit
    QList<int32_t> many;
    for (int32_t k = 0; k < 100000; ++k)
        many.append(k % 3 + 1);
    // The 100,000 keys repeat 1, 2 and 3, yet each household comes back once.
    EXPECT_EQ(clipboardLabelSources(connection, many, {}, false), (QList<int32_t>{2, 1, 3}));
}

TEST(ClipboardTexts, PrefixesMessagesAndJoins)
{
    // Each prefix ends in a comma and a space so that further sort columns can follow it; Name and
    // unknown texts add nothing.
    const std::pair<const char*, const char*> prefixes[] = {
        {"Address", "address1, "}, {"city", "city, "}, {"Company", "company, "},
        {"Country", "country, "}, {"Job Title", "roof.jobtitle, "}, {"State", "state, "},
        {"Zip", "zip, "}, {"Name", ""}, {"anything", ""}};
    for (const auto& [text, prefix] : prefixes)
        EXPECT_EQ(officeSortPrefix(QString::fromUtf8(text)), QString::fromUtf8(prefix)) << text;

    EXPECT_EQ(copiedMessage(1), u"1 listing was copied to the clipboard."_s);
    EXPECT_EQ(copiedMessage(3), u"3 listings were copied to the clipboard."_s);
    EXPECT_EQ(copiedMessage(0), u"0 listings were copied to the clipboard."_s);

    LabelRun run;
    // The empty text at index 0 yields neither a label nor a separator. CR LF stands between
    // labels and not after the last, while each label keeps its own closing CR.
    run.LabelTextArray = {QString(), u"A\rB\r"_s, u"C\r"_s};
    EXPECT_EQ(clipboardText(run), u"A\rB\r\r\nC\r"_s);
    EXPECT_EQ(clipboardText(LabelRun{}), QString());
}

TEST_F(HomeClipboard, CopiesTheSelectedListingsAndSaysHowMany)
{
    book()->add(1, true);
    book()->add(2, false);
    book()->add(3, true);
    // Households 1 and 3 are selected. At option 1 the three Smiths add a label each, making 5; at
    // 0 and 2 just the 2 households remain.
    for (const int option : {1, 0, 2}) {
        SetNOption(93, option);
        test::scriptedPrompts().answer(vbOK);
        copyListingsToClipboard();
        const QString copied = QGuiApplication::clipboard()->text();
        const QStringList labels = copied.split(u"\r\n"_s);
        ASSERT_EQ(labels.size(), option == 1 ? 5 : 2) << option << QString(copied).replace(u"\r"_s, u"/"_s).toStdString();
        EXPECT_TRUE(labels.first().startsWith(u"The Smiths\r"_s)) << labels.first().toStdString();
        EXPECT_FALSE(copied.endsWith(u"\n"_s));
        // The message counts labels, not selected rows: 5 listings for two rows at option 1.
        EXPECT_EQ(test::scriptedPrompts().asked.last().text,
                  copiedMessage(int32_t(labels.size())));
        EXPECT_EQ(test::scriptedPrompts().asked.last().title, u"Copy to Clipboard Successful"_s);
    }
}

// No answer is queued here, as neither call may ask anything.
TEST_F(HomeClipboard, NothingSelectedOrNoItemsLeavesTheClipboardAlone)
{
    copyListingsToClipboard();   // no items
    book()->add(1, false);
    copyListingsToClipboard();   // none selected
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

TEST_F(OfficeClipboard, LabelsComeInTheOrderOfTheSortCombo)
{
    // Without individuals there is one label per household, so the first lines compare directly
    // with the three names.
    SetNOption(93, 0);
    for (int roof : {1, 2, 3})
        book()->add(roof, true);
    const auto firstLines = [] {
        QStringList names;
        // Lines within a label end in a bare CR, so section 0 is the name line.
        for (const QString& label : QGuiApplication::clipboard()->text().split(u"\r\n"_s))
            names.append(label.section(u'\r', 0, 0));
        return names;
    };
    book()->sort->setCurrentText(u"City"_s);
    test::scriptedPrompts().answer(vbOK);
    copyListingsToClipboard();
    EXPECT_EQ(firstLines(), (QStringList{u"Cy Zed"_s, u"The Smiths"_s, u"Bo Able"_s}));
    // The selection stays the same between the two copies, so the changed order can come from the
    // combo alone.
    book()->sort->setCurrentText(u"Name"_s);
    test::scriptedPrompts().answer(vbOK);
    copyListingsToClipboard();
    EXPECT_EQ(firstLines(), (QStringList{u"Bo Able"_s, u"The Smiths"_s, u"Cy Zed"_s}));
}

} // namespace
} // namespace pendrel
