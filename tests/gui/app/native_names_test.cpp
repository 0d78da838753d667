// A catalogue whose file name is not UTF-8, as a disk written under another code page gives: its settings
// entry is found at Open, its records are the file's, and its line of the settings file is written back as
// the bytes it was read from.
#include "core/base/native_path.h"
#include "gui/toolkit/navigator.h"
#include "support/harness.h"

#include <QFile>
#include <unistd.h>

namespace ktb::test {
namespace {

TEST(NativeNames, ACatalogueNamedInLatin1KeepsItsSettingsAndItsFile) {
    TempDir media;
    const QByteArray native = native_path(media.path()) + "disques \xe9t\xe9.db";
    const QString path = path_from_native(native);
    make_catalogue(path, numbered({1, 2}));
    ASSERT_EQ(::access(native.constData(), F_OK), 0);
    const QByteArray cfg = "FR\r\n" + native + " 1024 7\r\n";

    Harness h(cfg);
    h.openCatalogue(path); // the entry is found: no settings dialog
    h.expectScriptDone("open");
    EXPECT_EQ(h.settings().cfg_current, 1);
    EXPECT_EQ(h.settings().current().cfg_unit, 1024);
    EXPECT_EQ(h.viewNumbers(), (std::vector<std::int64_t>{1, 2}));

    // What the window stores goes to that very file.
    h.dialogs().expectMessage(h.session().msg(Msg::ask_missing), Icon::Confirmation, Buttons::OkCancel,
                              false);
    h.trigger("mnu_add");
    h.main().navigator().press(NavButton::Post);
    EXPECT_EQ(stored_numbers(path), (std::vector<std::int64_t>{1, 2, 3}));

    h.dialogs().expectMessage(h.session().msg(Msg::bye), Icon::Information, Buttons::Ok);
    h.trigger("mnu_quit");
    h.expectScriptDone("quit");
    QFile written(h.cfgFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), cfg);
}

} // namespace
} // namespace ktb::test
