// The label selection on a large address book, as the toolbar's Labels
// opens it in the program as it starts: every household listed in order
// with the first ones in view; ticks far down the list, made with the keys,
// by typing and with the mouse, become the labels that Print prints; Select
// All and a type reach every household.

#include "shell/tests/shellfixture.h"

#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "foundation/options/options.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "shell/programwiring.h"
#include "tests/support/outcomes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Enough households that the list is far longer than a screen and that a
// listing made entry by entry shows.
constexpr int kHouseholds = 30000;
// Every kEveryFar-th household also carries the type "Far Away".
constexpr int kEveryFar = 1000;
constexpr int kFarType = 77;

// Household i's last name: the households sort by their number.
QString lastName(int i)
{
    return u"Name%1"_s.arg(i, 6, 10, QChar(u'0'));
}

class LabelSelection : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
        setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        pdf = std::make_shared<PdfPrinter>();
        pdf->setOutputFile(at(u"labels.pdf"_s));
        installPrinters({pdf});
        // The program's start puts the databases in place; the households
        // take the place of the sample ones.
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        MainDatabase.beginTrans();
        for (const char* table : {"Person", "RoofTypeAssignment", "Roof"})
            MainDatabase.execute(u"delete from "_s + QString::fromLatin1(table));
        MainDatabase.execute(u"delete from RoofType where RoofTypeNumber = ?"_s, {kFarType});
        MainDatabase.execute(u"insert into RoofType (RoofTypeNumber, Description) values (?, ?)"_s,
                             {kFarType, u"Far Away"_s});
        MainDatabase.execute(
            u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "insert into Roof (RoofNumber, RoofName, sortName, FirstName, LastName, Address1,"
            " City, State, Zip) "
            "select i, 'Ann ' || printf('Name%06d', i), printf('Name%06d', i) || ', Ann', 'Ann',"
            " printf('Name%06d', i), i || ' Oak Street', 'Springfield', 'IL', '62701' from n"_s,
            {kHouseholds});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType)"
                             " select RoofNumber, 0 from Roof"_s);
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType)"
                             " select RoofNumber, ? from Roof where RoofNumber % ? = 0"_s,
                             {kFarType, kEveryFar});
        MainDatabase.commitTrans();
        // Labels of the household's name and address; the opening hint and
        // the print hint come once each.
        SetNOption(313, 1);
        SetNOption(314, 1);
        SetNOption(908, -1);
        SetNOption(906, -1);
    }

    void TearDown() override
    {
        shutDown();
        installPrinters({});
        setShellFolderPath(CSIDL_SYSTEMX86, QString());
        ShellTest::TearDown();
    }

    // The toolbar's Labels, clicked as the user does, with the opening hint
    // answered.
    frmLabels* openFromToolbar()
    {
        scriptedPrompts().answer(u"OK"_s);
        QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Labels"_s)),
                          Qt::LeftButton);
        QApplication::processEvents();
        return qobject_cast<frmLabels*>(Forms::find(u"frmLabels"_s));
    }

    // The entry that household i shows in the list.
    QString entryOf(int i) const
    {
        return GetParam() ? lastName(i) + u", Ann"_s
                          : lastName(i) + u", Ann...Ann "_s + lastName(i);
    }

    // Ticks the entry in `row` with a click on its tick box, brought into
    // view first as the user scrolls to it.
    static void clickTick(AddressCheckList* list, int row)
    {
        const QModelIndex entry = list->model()->index(row, 0);
        list->scrollTo(entry);
        const QRect box = list->visualRect(entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(box.left() + 10, box.center().y()));
    }

    // Prints the preview's labels through the toolbar's Print, with OK in
    // the range dialog; the text of what was printed.
    QString printed()
    {
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<frmPrint*>(Forms::find(u"frmPrint"_s));
            ASSERT_NE(dialog, nullptr);
            dialog->cmdOK->click();
        });
        QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Print"_s)),
                          Qt::LeftButton);
        return outputOf(u"pdftotext"_s, {pdf->outputFile(), u"-"_s});
    }

    frmMDI* main = nullptr;
    std::shared_ptr<PdfPrinter> pdf;
};

TEST_P(LabelSelection, TicksFarDownTheListArePrinted)
{
    frmLabels* labels = openFromToolbar();
    ASSERT_NE(labels, nullptr);
    ASSERT_TRUE(labels->isVisible());
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.back().title, u"Labels and Envelopes Hint"_s);
    AddressCheckList* list = labels->lstSelections;
    ASSERT_EQ(list->count(), kHouseholds);
    EXPECT_EQ(list->text(0), entryOf(1));
    EXPECT_EQ(list->text(kHouseholds - 1), entryOf(kHouseholds));
    EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 0) << "the first households are in view";
    EXPECT_EQ(labels->lblSelectList3->text(), u"0 Addresses Selected"_s);

    // The last household by the keys, one found by typing its name's start,
    // and one by the mouse, far down the list.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(list->isTicked(kHouseholds - 1));
    const int typed = 25000;
    QTest::keyClicks(list, lastName(typed));
    ASSERT_EQ(list->currentRow(), typed - 1);
    QTest::keyClick(list, Qt::Key_Space);
    const int clicked = 18765;
    clickTick(list, clicked - 1);
    ASSERT_TRUE(list->isTicked(clicked - 1));
    EXPECT_EQ(list->tickedCount(), 3);
    EXPECT_EQ(labelRun().LabelSourceIds, (QList<int32_t>{0, clicked, typed, kHouseholds}));
    EXPECT_EQ(labels->lblSelectList3->text(), u"3 Addresses Selected"_s);

    // Print Labels hands the three to the preview, and Print prints them.
    scriptedPrompts().answer(u"OK"_s);   // the label hint
    labels->cmdPrintLabels->click();
    ASSERT_NE(frmEnvix::loadedInstance(), nullptr);
    EXPECT_EQ(scriptedPrompts().asked.back().title, u"Label Hint"_s);
    const QString text = printed();
    for (int i : {clicked, typed, kHouseholds}) {
        EXPECT_TRUE(text.contains(u"Ann "_s + lastName(i))) << i;
        EXPECT_TRUE(text.contains(u"%1 Oak Street"_s.arg(i))) << i;
    }
    EXPECT_EQ(text.count(u"Oak Street"_s), 3) << text.toStdString();
}

TEST_P(LabelSelection, SelectAllAndATypeReachEveryHousehold)
{
    frmLabels* labels = openFromToolbar();
    ASSERT_NE(labels, nullptr);
    AddressCheckList* list = labels->lstSelections;

    // Select All: a label for every household, in the list's order.
    labels->cmdLabelsSelect->click();
    EXPECT_EQ(list->tickedCount(), kHouseholds);
    ASSERT_EQ(labelRun().labelCount(), kHouseholds);
    EXPECT_EQ(labelRun().LabelIdArray.last(), kHouseholds);
    EXPECT_TRUE(labelRun().LabelTextArray.last().contains(u"%1 Oak Street"_s.arg(kHouseholds)));
    EXPECT_EQ(labels->lblSelectList3->text(), u"%1 Addresses Selected"_s.arg(kHouseholds));
    labels->cmdLabelsClear->click();
    EXPECT_EQ(list->tickedCount(), 0);
    EXPECT_EQ(labelRun().labelCount(), 0);

    // The type "Far Away" alone lists its households, spread over the book.
    labels->cmdTypesClear->click();
    CheckList* types = labels->lstTypes;
    for (int row = 0; row < types->count(); ++row)
        if (types->item(row)->text() == u"Far Away")
            types->setTicked(row, true);
    ASSERT_EQ(list->count(), kHouseholds / kEveryFar);
    for (int row = 0; row < list->count(); ++row)
        EXPECT_EQ(list->dataAt(row), (row + 1) * kEveryFar) << row;
    labels->cmdLabelsSelect->click();
    EXPECT_EQ(labelRun().labelCount(), kHouseholds / kEveryFar);
    EXPECT_EQ(labelRun().LabelIdArray.last(), kHouseholds);
}

INSTANTIATE_TEST_SUITE_P(Editions, LabelSelection, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test
