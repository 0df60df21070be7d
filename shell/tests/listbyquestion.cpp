// The Home program as its start wires it: a household saved without its
// List By name brings up the "List By Warning" over the address book, and
// each answer does what it says.

#include "shell/tests/shellfixture.h"

#include "addressbook/home/addressbook.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/forms/formcatalog.h"
#include "shell/addressbookhost.h"
#include "shell/frmnolistby.h"
#include "shell/programwiring.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// What the user does in the warning, and what the program is to do then.
struct Answer
{
    const char* name;
    bool tick;                                  // "Don't ask this again"
    std::function<void(frmNoListby*)> press;    // the answer itself
    bool stored;                                // the household is saved
};

void PrintTo(const Answer& a, std::ostream* out)
{
    *out << a.name;
}

void pressKey(frmNoListby* warning, Qt::Key key)
{
    QWidget* focus = warning->focusWidget();
    QTest::keyClick(focus ? focus : warning, key);
}

const Answer answers[] = {
    {"No", false, [](frmNoListby* w) { QTest::mouseClick(w->CommandNo, Qt::LeftButton); }, false},
    {"Enter", false, [](frmNoListby* w) { pressKey(w, Qt::Key_Return); }, false},
    {"Escape", false, [](frmNoListby* w) { pressKey(w, Qt::Key_Escape); }, false},
    // A window manager may give it a close box all the same.
    {"closed", false, [](frmNoListby* w) { w->close(); }, false},
    {"Yes", false, [](frmNoListby* w) { QTest::mouseClick(w->CommandYes, Qt::LeftButton); }, true},
    {"No, not again", true, [](frmNoListby* w) { QTest::mouseClick(w->CommandNo, Qt::LeftButton); }, false},
    {"Yes, not again", true, [](frmNoListby* w) { QTest::mouseClick(w->CommandYes, Qt::LeftButton); }, true},
};

class ListByQuestion : public ShellTest, public ::testing::WithParamInterface<Answer>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        useEdition(false);
        wireProgram();
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        book = qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s));
        ASSERT_NE(book, nullptr);
    }

    void TearDown() override
    {
        shutDown();
        FormCatalog::clear();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        AddressBook::setListByWarning({});
        ShellTest::TearDown();
    }

    void click(const QString& name)
    {
        QTest::mouseClick(static_cast<QPushButton*>(book->control(name)), Qt::LeftButton);
    }

    int households(const QString& name)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select count(*) as n from Roof where RoofName = ?"_s, dao::RecordsetType::Snapshot,
            {dao::Value(name)});
        return int(rs.field(u"n"_s).toLongLong());
    }

    // Presses OK; `inWarning` runs on the warning if it comes up. True when
    // it came up.
    bool pressOk(const std::function<void(frmNoListby*)>& inWarning)
    {
        bool shown = false;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* warning = qobject_cast<frmNoListby*>(Forms::find(u"frmNoListby"_s));
            if (!warning || !warning->isVisible())
                return;
            answer.stop();
            shown = true;
            EXPECT_TRUE(warning->isShownModally());
            EXPECT_FALSE(book->isEnabled()) << "the address book waits for the answer";
            EXPECT_EQ(warning->windowTitle(), u"List By Warning"_s);
            EXPECT_TRUE(warning->Label1->text().startsWith(
                u"You have not entered any information in the List By field."_s));
            // Within the few pixels that the main window may settle by and a
            // window manager's frame may add.
            const QPoint off = warning->frameGeometry().center() - main->frameGeometry().center();
            EXPECT_LE(off.manhattanLength(), 32) << "centred on the main window";
            inWarning(warning);
        });
        answer.start();
        click(u"cmdOK"_s);
        answer.stop();
        return shown;
    }

    // Adds a household of that name with an empty List By and presses OK.
    bool addWithoutListBy(const QString& name, const std::function<void(frmNoListby*)>& inWarning)
    {
        click(u"cmdAdd"_s);
        EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
        book->setTextOf(u"txtName"_s, name);
        book->setTextOf(u"txtSortName"_s, u"  "_s);
        return pressOk(inWarning);
    }

    frmMDI* main = nullptr;
    AddressBook* book = nullptr;
};

TEST_P(ListByQuestion, EachAnswerDoesWhatItSays)
{
    const Answer& a = GetParam();
    const bool asked = addWithoutListBy(u"Wei Zhang"_s, [&](frmNoListby* warning) {
        EXPECT_FALSE(warning->CheckDontAsk->isChecked());
        if (a.tick)
            QTest::mouseClick(warning->CheckDontAsk, Qt::LeftButton);
        a.press(warning);
    });
    ASSERT_TRUE(asked) << "no List By Warning";
    Form* warning = Forms::find(u"frmNoListby"_s);
    ASSERT_NE(warning, nullptr) << "kept loaded, hidden, for the next time";
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(book->isEnabled());
    EXPECT_EQ(GetNOption(51, -5), a.tick ? 1 : 0);
    if (a.stored) {
        EXPECT_EQ(households(u"Wei Zhang"_s), 1);
        EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select sortName from Roof where RoofName = 'Wei Zhang'"_s, dao::RecordsetType::Snapshot);
        EXPECT_EQ(rs.field(u"sortName"_s).toString(), u"Wei Zhang"_s);
    } else {
        EXPECT_EQ(households(u"Wei Zhang"_s), 0);
        EXPECT_EQ(book->windowTitle(), u"Add Listing"_s) << "still in edit mode";
        EXPECT_EQ(book->EditAction, u"A"_s);
        EXPECT_EQ(book->textOf(u"txtName"_s), u"Wei Zhang"_s);
        // OK again: asked again unless the user said not to.
        const bool again = pressOk([](frmNoListby* warning) { warning->CommandYes_Click(); });
        EXPECT_EQ(again, !a.tick);
        EXPECT_EQ(households(u"Wei Zhang"_s), 1);
    }

    // The next household without a List By: asked unless the tick was set.
    const bool askedNext = addWithoutListBy(u"Ana Ruiz"_s, [](frmNoListby* warning) {
        warning->CommandYes_Click();
    });
    EXPECT_EQ(askedNext, !a.tick);
    EXPECT_EQ(households(u"Ana Ruiz"_s), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ListByQuestion, ::testing::ValuesIn(answers),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::erase_if(name, [](char c) { return c == ' ' || c == ','; });
                             return name;
                         });

} // namespace
} // namespace pendrel::test
