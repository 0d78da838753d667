// Every access key is unique where the person presses it: within each menu of the main window, and within
// each dialog and window, in both languages.
#include "gui/browse/browse_commands.h"
#include "gui/browse/browse_window.h"
#include "gui/findall/findall_commands.h"
#include "gui/findall/findall_window.h"
#include "gui/help/help_commands.h"
#include "gui/help/help_viewer.h"
#include "gui/records/filter_dialog.h"
#include "gui/records/missing_numbers_dialog.h"
#include "gui/scan/scan_dialog.h"
#include "gui/settings/settings_dialog.h"
#include "gui/verify/verify_dialog.h"
#include "support/harness.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <map>

namespace ktb::test {
namespace {

// The letter `&` marks in a caption, in upper case; none for a caption without one ("&&" is an ampersand).
std::optional<QString> access_key(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&') continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return QString(caption[i + 1]).toUpper();
    }
    return std::nullopt;
}

// The captions that share an access key among `named` (a name and its caption each), as "K: a, b".
QStringList clashes(const std::vector<std::pair<QString, QString>>& named) {
    std::map<QString, QStringList> by_key;
    for (const auto& [name, caption] : named)
        if (const auto key = access_key(caption))
            by_key[*key] << name + QStringLiteral(" \"") + caption + u'"';
    QStringList out;
    for (const auto& [key, names] : by_key)
        if (names.size() > 1) out << key + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    return out;
}

void menu_clashes(const QList<QAction*>& actions, const QString& where, QStringList& out) {
    std::vector<std::pair<QString, QString>> named;
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        named.emplace_back(a->objectName(), a->text());
        if (a->menu()) menu_clashes(a->menu()->actions(), a->objectName(), out);
    }
    for (const QString& c : clashes(named))
        out << where + QStringLiteral(": ") + c;
}

// The captions of a window's own controls, those of the windows it holds left out.
std::vector<std::pair<QString, QString>> captions_of(QWidget& form) {
    std::vector<std::pair<QString, QString>> named;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->window() != &form) continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            named.emplace_back(l->objectName(), l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            named.emplace_back(b->objectName(), b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            named.emplace_back(g->objectName(), g->title());
    }
    return named;
}

// The scan dialog's Scan and Cancel share their access key in English: both captions are given as the
// behaviour has them, and kept as they stand.
const QString kKept = QStringLiteral("frm_ktbrss: C: cmd_dirss \"S&can\", cnd_cancel \"&Cancel\"");

TEST(AccessKeys, AreUniqueInEachMenuAndEachWindowInBothLanguages) {
    Harness h;
    h.openNew(QStringLiteral("disks.db"), {rec(1, QStringLiteral("disk"))});
    const QList<QWidget*> windows = h.windows();
    for (const char* lng : {"mnu_us", "mnu_fr"}) {
        h.trigger(lng);
        QStringList found;
        menu_clashes(h.main().menuBar()->actions(), QStringLiteral("menu bar"), found);
        for (QWidget* w : windows)
            for (const QString& c : clashes(captions_of(*w)))
                found << w->objectName() + QStringLiteral(": ") + c;
        found.removeAll(kKept);
        EXPECT_EQ(found, QStringList()) << lng;
    }
}

TEST(AccessKeys, AClashIsFound) {
    EXPECT_EQ(
        clashes({{"mnu_findall", "Rechercher &tout..."}, {"mnu_filter", "Fil&tre..."}, {"mnu_all", "&&A"}}),
        QStringList{"T: mnu_findall \"Rechercher &tout...\", mnu_filter \"Fil&tre...\""});
}

} // namespace
} // namespace ktb::test
