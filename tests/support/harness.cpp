/*
 * Starts the whole program against a temporary folder and drives it through its menu actions and
 * named widgets. The answers to dialogs are queued in the ScriptedDialogs object before the action
 * that shows them, and expectScriptDone then checks that the script was met. Lookups go by Qt
 * object name, so renaming a control breaks the tests that use it.
 */
#include "support/harness.h"

#include "core/settings/cfg_file.h"
#include "gui/browse/browse_commands.h"
#include "gui/browse/browse_window.h"
#include "gui/copies/copies_commands.h"
#include "gui/copies/duplicates_window.h"
#include "gui/copies/folder_copies_window.h"
#include "gui/findall/findall_commands.h"
#include "gui/findall/findall_window.h"
#include "gui/help/help_commands.h"
#include "gui/help/help_viewer.h"
#include "gui/records/filter_dialog.h"
#include "gui/records/missing_numbers_dialog.h"
#include "gui/scan/changes_dialog.h"
#include "gui/scan/scan_dialog.h"
#include "gui/settings/settings_dialog.h"
#include "gui/verify/verify_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ktb::test {

// The settings file is written and closed before Program is built, since it has to be there at
// start-up. The exit callback keeps `this`, so the harness must stay at its address.
Harness::Harness(std::optional<QByteArray> cfg) {
    if (cfg) {
        QFile f(cfgFile());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*cfg);
    }
    // A catalogue that another program writes is waited for a moment, not the program's two seconds: the
    // tests of a busy file see the same failure sooner (those of ktb wait the whole time).
    program_ = std::make_unique<Program>(
        dialogs_, SessionOptions{dir_.path(), cfgFile(), [this](int s) { exit_ = s; }, 100});
}

// program_ is declared last and so destroyed first, while the dialogs, the folder and exit_ it
// refers to still exist.
Harness::~Harness() = default;

// Only the size changes; the family and style stay those of the font before. Nested objects must
// end in reverse order.
AppFont::AppFont(qreal points) : before_(QApplication::font()) {
    QFont f = before_;
    f.setPointSizeF(points);
    QApplication::setFont(f);
}

AppFont::~AppFont() {
    QApplication::setFont(before_);
}

void Harness::trigger(const char* name) {
    QAction* a = main().action(QString::fromLatin1(name));
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
}

// The expectations come before the trigger, because the dialogs are answered while it runs. An
// entry number of 0 means the settings do not know this path, and then the settings dialog is
// expected as well.
void Harness::openCatalogue(const QString& path) {
    dialogs_.expectOpen(path);
    if (find_cfg_entry(settings(), path) == 0)
        dialogs_.expectModal(QStringLiteral("frm_config"), [](QDialog& d) { click(d, "cmd_oke"); });
    trigger("mnu_open");
}

QString Harness::openNew(const QString& name, const std::vector<RecordSpec>& records) {
    const QString path = dir_.file(name);
    make_catalogue(path, records);
    openCatalogue(path);
    return path;
}

// Handles line edits and plain text edits. A control of another kind ends in the same failure as a
// missing one, as qobject_cast gives null for both.
QString Harness::shownText(const char* control) const {
    auto* w = program_->frm_ktb16.findChild<QWidget*>(QString::fromLatin1(control));
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    ADD_FAILURE() << "no control " << control;
    return {};
}

QString Harness::shownNumber() const {
    return shownText("DBE_num");
}

std::vector<std::int64_t> Harness::viewNumbers() {
    std::vector<std::int64_t> out;
    Query& q = cursor();
    // A record without a number is listed as 0.
    for (int i = 0; i < q.recordCount(); ++i)
        out.push_back(q.row(i).num.value_or(0));
    return out;
}

std::int64_t Harness::idOf(std::int64_t num) {
    for (const Row& r : catalogue().catalogue().rows(ViewKind::FullUnordered))
        if (r.num == num) return r.id;
    ADD_FAILURE() << "no record " << num;
    return -1;
}

// Clears the script afterwards, so one test can check several stages, each named by `where`.
void Harness::expectScriptDone(const char* where) {
    const QStringList problems = dialogs_.problems();
    EXPECT_TRUE(problems.isEmpty()) << where << ": " << problems.join(QStringLiteral("\n")).toStdString();
    dialogs_.clear();
}

void click(QWidget& dialog, const char* button) {
    auto* b = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    // click() would also work on a hidden button, which a person could not press.
    ASSERT_TRUE(b->isVisible()) << button << " is hidden";
    b->click();
}

// The list is kept by hand: a new window has to be added here to come under the checks for all
// windows.
QList<QWidget*> Harness::windows() {
    Program& p = *program_;
    return {&p.frm_ktb16,       &p.settings.dialog(),           &p.records.seekn(), &p.filter.dialog(),
            &p.scan.dialog(),   &p.scan.dialog().changes_box(), &p.verify.dialog(), &p.findall.window(),
            &p.browse.window(), &p.copies.duplicates(),         &p.copies.copies(), &p.help.viewer()};
}

} // namespace ktb::test
