#pragma once

// Waits for a Find window's search to end: the search fills the result list
// beside the event loop, after Find Now has returned.

#include "addressbook/find/findwindow.h"

#include <QTest>
#include <QWidget>

namespace pendrel::test {

// False when the window is no Find window or its search did not end in time.
inline bool waitForFind(QWidget* find)
{
    auto* window = qobject_cast<FindWindow*>(find);
    return window != nullptr
           && QTest::qWaitFor([window] { return !window->searching(); }, 60000);
}

} // namespace pendrel::test
