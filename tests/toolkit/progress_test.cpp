// The gauge of a long command.
#include "toolkit/gauge.h"
#include "toolkit/progress.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(Progress, RepaintsAFewTimesASecondAtMost) {
    QWidget window;
    window.resize(300, 100);
    ProgressGauge gauge(&window);
    gauge.resize(200, 20);
    gauge.hide(); // as the window keeps it between commands
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    gauge.installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    {
        Progress progress(gauge);
        for (int round = 0; round < 20; ++round)
            for (int i = 0; i < 100; ++i)
                progress.step(i + 1, 100);
        EXPECT_TRUE(gauge.isVisible());
    }
    // One paint when it shows, one for every 200 ms gone at most, and one at 100 as it ends.
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, 2 + clock.elapsed() / 200);
    EXPECT_FALSE(gauge.isVisible());
    EXPECT_EQ(gauge.value(), 100);
}

} // namespace
} // namespace ktb::test
