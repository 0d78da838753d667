// The first change of a catalogue an older Kartabel made builds its search index: the window shows how far
// that has come on its gauge, and gives the gauge back to a command that was showing its own progress there.
#include "core/catalogue/search_index.h"
#include "gui/app/main_window.h"
#include "gui/toolkit/gauge.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Each value the gauge took, and whether it was shown then.
struct Shown {
    int value;
    bool shown;
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.value << (s.shown ? " shown" : " hidden");
}

std::vector<RecordSpec> fiveRecords() {
    std::vector<RecordSpec> out;
    for (int n = 1; n <= 5; ++n)
        out.push_back(full(n, QStringLiteral("disk %1").arg(n), {}, 1440, 10 * n,
                           QStringLiteral("photos\\%1.jpg\r\n").arg(n)));
    return out;
}

class UpgradeGauge : public ::testing::Test {
protected:
    void SetUp() override {
        make_layout1_catalogue(path, fiveRecords());
        h.openCatalogue(path);
        ProgressGauge& g = h.main().gauge();
        QObject::connect(&g, &QProgressBar::valueChanged, &g, [this, &g](int v) {
            seen.push_back({v, !g.isHidden()});
        });
    }
    void expectIndexBuilt() {
        EXPECT_EQ(stored_bytes(path, "PRAGMA user_version"), QByteArray::number(kLayoutVersion));
        EXPECT_TRUE(search_index_faults(h.catalogue().catalogue().db()).empty());
        EXPECT_TRUE(h.main().gauge().isHidden());
    }

    Harness h;
    QString path = h.dir().file(QStringLiteral("old.db"));
    std::vector<Shown> seen;
};

TEST_F(UpgradeGauge, TheFirstPostShowsTheIndexBuiltRecordByRecord) {
    h.trigger("mnu_mod");
    auto* bas = h.main().findChild<QLineEdit*>(QStringLiteral("DBE_bas"));
    ASSERT_NE(bas, nullptr);
    bas->setText(QStringLiteral("renamed"));
    bas->setModified(true);
    h.main().navigator().press(NavButton::Post);
    h.expectScriptDone();
    EXPECT_EQ(seen,
              (std::vector<Shown>{{0, false}, {20, true}, {40, true}, {60, true}, {80, true}, {100, true}}));
    expectIndexBuilt();
    EXPECT_EQ(stored_records(path).front().bas, QStringLiteral("renamed"));
}

TEST_F(UpgradeGauge, RoundGetsItsGaugeBackOnceTheIndexIsBuilt) {
    h.dialogs().expectQuery(QStringLiteral("Available leaded to 0..."), QStringLiteral("... if less than:"),
                            QStringLiteral("25"));
    h.trigger("mnu_round");
    h.expectScriptDone();
    // Round's gauge at 0, the index built on it, then Round's own steps on the gauge shown again.
    EXPECT_EQ(seen, (std::vector<Shown>{{0, false},
                                        {20, true},
                                        {40, true},
                                        {60, true},
                                        {80, true},
                                        {100, true},
                                        {0, false},
                                        {20, true},
                                        {40, true},
                                        {60, true},
                                        {80, true},
                                        {100, true}}));
    expectIndexBuilt();
    EXPECT_EQ(stored_records(path)[1].dsp, 0);
}

} // namespace
} // namespace ktb::test
