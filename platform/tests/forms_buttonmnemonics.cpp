// A button's mnemonic as the user types it, with the keys that follow at
// once: the button is pressed before they arrive, once.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A listing, an Add button that moves the focus into a name box, and the
// name box.
struct Page
{
    Page()
    {
        auto* column = new QVBoxLayout(&window);
        for (QWidget* control : {static_cast<QWidget*>(listing), static_cast<QWidget*>(add),
                                 static_cast<QWidget*>(name)})
            column->addWidget(control);
        QObject::connect(add, &QPushButton::clicked, add, [this] {
            ++adds;
            name->setFocus();
        });
        window.show();
        QApplication::setActiveWindow(&window);
        listing->setFocus();
        QCoreApplication::processEvents();
    }

    QWidget window;
    QLineEdit* listing = new QLineEdit;
    QPushButton* add = new QPushButton(u"&Add"_s);
    QLineEdit* name = new QLineEdit;
    int adds = 0;
};

TEST(ButtonMnemonics, PressTheButtonBeforeTheKeysTypedNext)
{
    Page page;
    QTest::keyClick(page.listing, Qt::Key_A, Qt::AltModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"Qaf"_s);
    EXPECT_EQ(page.adds, 1);
    EXPECT_EQ(page.name->text(), u"Qaf"_s);
    EXPECT_EQ(page.listing->text(), QString());
    // No second press a moment later.
    QTest::qWait(300);
    EXPECT_EQ(page.adds, 1);
}

// Two buttons with the same letter: the mnemonic moves the focus between
// them and presses neither.
TEST(ButtonMnemonics, AnAmbiguousOneMovesTheFocusOnly)
{
    Page page;
    auto* other = new QPushButton(u"&Also"_s, &page.window);
    page.window.layout()->addWidget(other);
    other->show();
    QTest::keyClick(page.listing, Qt::Key_A, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(page.adds, 0);
    EXPECT_TRUE(page.add->hasFocus() || other->hasFocus());
}

// Alt and a letter that no button takes (its button hidden, as Change is
// while a change is under way) types nothing into the box with the focus.
TEST(ButtonMnemonics, OneThatNothingTakesTypesNothing)
{
    Page page;
    page.add->hide();
    page.name->setFocus();
    QTest::keyClick(page.name, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(page.name, Qt::Key_B, Qt::AltModifier | Qt::ShiftModifier);
    QTest::keyClicks(page.name, u"x"_s);
    EXPECT_EQ(page.name->text(), u"x"_s);
    EXPECT_EQ(page.adds, 0);
}

} // namespace
