#pragma once
// Waiting in window tests: lets events run until a condition holds.

#include <QElapsedTimer>
#include <QTest>

namespace vx::test {

// True once the condition holds; false after `ms` milliseconds.
template <typename F> bool WaitUntil(F condition, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace vx::test
