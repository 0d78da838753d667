#include "gui/toolkit/gauge.h"
#include "gui/toolkit/progress.h"

#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace ktb {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(Progress, ARunOfManyStepsRepaintsOnlyAFewTimes) {
    QWidget window;
    window.resize(300, 60);
    auto* gauge = new ProgressGauge(&window);
    gauge->setGeometry(10, 10, 257, 25);
    gauge->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    gauge->installEventFilter(&counter);
    std::vector<int> values;
    {
        Progress progress(*gauge);
        EXPECT_TRUE(gauge->isVisible());
        const int shownAtStart = counter.paints;
        EXPECT_GE(shownAtStart, 1); // shown at once, before the long work
        for (std::int64_t done = 1; done <= 100'000; ++done) {
            progress.step(done, 100'000);
            if (values.empty() || values.back() != gauge->value()) values.push_back(gauge->value());
        }
        // Every percent was taken, but the screen was not redrawn for each: the loop ends well within the
        // time between two paints.
        EXPECT_EQ(values.size(), 101u); // 0 to 100
        EXPECT_LE(counter.paints - shownAtStart, 1);
    }
    EXPECT_EQ(gauge->value(), 100);
    EXPECT_TRUE(gauge->isHidden());
}

} // namespace
} // namespace ktb
