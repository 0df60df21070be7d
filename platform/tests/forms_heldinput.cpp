// A procedure that lets events through (DoEvents) leaves the user's input
// in the window system's queue until it is over, as a busy program does;
// a modal window that is up then, outside a load, takes its own at once.
// The input here comes as a user's does, through the window system's queue,
// not straight to the widgets.

#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "tests/support/systeminput.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// A top-level window with one field, shown and focused.
struct FieldWindow
{
    explicit FieldWindow(Qt::WindowModality modality = Qt::NonModal)
    {
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        window.setWindowModality(modality);
        window.resize(200, 60);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        QApplication::processEvents();
    }

    QDialog window;
    QLineEdit* field = nullptr;
};

struct Case
{
    const char* name;
    // Runs `procedure` as the case has it (inside a load, with a modal
    // window up, ...).
    std::function<void(FieldWindow&, const std::function<void()>& procedure)> around;
    Qt::WindowModality modality;
    // True when the keys reach the field while the procedure goes on.
    bool takenAtOnce;
};

TEST(HeldInput, KeysTypedDuringAProcedureWaitForItsEndUnlessTheirWindowTakesThemThen)
{
    const auto plain = [](FieldWindow&, const std::function<void()>& procedure) { procedure(); };
    const auto inALoad = [](FieldWindow& w, const std::function<void()>& procedure) {
        const WindowLoad loading(&w.window);
        procedure();
    };
    const Case cases[] = {
        {"a procedure of a ready program", plain, Qt::NonModal, false},
        {"a load", inALoad, Qt::NonModal, false},
        {"a procedure behind a modal window", plain, Qt::ApplicationModal, true},
        {"a load behind a modal window", inALoad, Qt::ApplicationModal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldWindow w(c.modality);
        ASSERT_EQ(QApplication::focusWidget(), w.field);
        QString during;
        c.around(w, [&] {
            test::systemKeys(w.field, u"abc"_s);
            for (int i = 0; i < 5; ++i)
                DoEvents();
            during = w.field->text();
        });
        EXPECT_EQ(during, c.takenAtOnce ? u"abc"_s : QString());
        // Once the procedure is over, the keys come, in their order.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(w.field->text(), u"abc"_s);
    }
}

} // namespace
