/*
 * Drives a list of steps from a repeating timer, which also fires inside nested event loops. Each
 * tick runs at most one step, once its condition holds, and the timer stops after the last.
 */
#include "tests/support/userscript.h"

#include <QDateTime>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace pendrel::test {

namespace {

constexpr qint64 kStepLimitMs = 120000;

} // namespace

UserScript::UserScript(QList<Step> steps) : mSteps(std::move(steps))
{
    mWaitingSince = QDateTime::currentMSecsSinceEpoch();
    mTimer.setInterval(20);
    connect(&mTimer, &QTimer::timeout, this, &UserScript::tick);
    mTimer.start();
}

bool UserScript::finishes()
{
    return QTest::qWaitFor([this] { return finished(); }, 30000);
}

void UserScript::later(std::function<void()> act)
{
    QTimer::singleShot(0, std::move(act));
}

void UserScript::tick()
{
    // An act that lets events through comes back here: the steps keep their
    // order.
    if (mActing || finished())
        return;
    const Step& step = mSteps.at(mNext);
    if (!step.ready()) {
        // The limit counts from the end of the previous step, not from the start of the script.
        if (QDateTime::currentMSecsSinceEpoch() - mWaitingSince > kStepLimitMs) {
            ADD_FAILURE() << "waited in vain for " << step.what.toStdString();
            // _Exit runs no destructors and need not flush stdio, so the failure message is
            // flushed first.
            std::fflush(stdout);
            std::_Exit(1);
        }
        return;
    }
    mActing = true;
    step.act();
    mActing = false;
    // Advanced only after the act returns, so finished() stays false while the last act runs.
    ++mNext;
    mWaitingSince = QDateTime::currentMSecsSinceEpoch();
    if (finished())
        mTimer.stop();
}

} // namespace pendrel::test
