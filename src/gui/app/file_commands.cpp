#include "gui/app/file_commands.h"

#include "gui/app/main_window.h"
#include "gui/session/session.h"
#include "gui/settings/settings_commands.h"

#include <QFileInfo>

namespace ktb {

FileCommands::FileCommands(Session& session, Tfrm_ktb16& main, SettingsCommands& settings)
    : session_(session), main_(main), settings_(settings) {
    main.on_menu("mnu_new", [this] { mnu_newClick(); });
    main.on_menu("mnu_open", [this] { mnu_openClick(); });
}

void FileCommands::mnu_newClick() {
    FileDialogOptions options;
    options.filter = kCatalogueFilter;
    const auto chosen = session_.dialogs().saveFile(options);
    if (!chosen) return;
    const QString name = with_db_extension(*chosen);
    if (QFileInfo::exists(name)) {
        session_.dialogs().message(name + kLineBreak + session_.msg(Msg::file_exists), Icon::Warning,
                                   Buttons::Ok);
        return;
    }
    main_.set_wfile(name);
    session_.catalogue().create(name);
    settings_.select_cfg_entry(name);
    session_.dialogs().message(session_.msg(Msg::created) + kLineBreak + QFileInfo(name).fileName(),
                               Icon::Information, Buttons::Ok);
}

void FileCommands::mnu_openClick() {
    FileDialogOptions options;
    options.filter = kCatalogueFilter;
    options.initial_dir = session_.exe_dir();
    const auto chosen = session_.dialogs().openFile(options);
    if (!chosen) return;
    open_chosen(*chosen);
}

void FileCommands::open_chosen(const QString& name) {
    main_.set_wfile(name);
    if (is_old_format(name)) {
        session_.dialogs().message(session_.msg(Msg::old_format), Icon::None, Buttons::Ok);
        return;
    }
    // The file chosen is the file used; a refused one leaves the open catalogue as it was.
    session_.catalogue().open(name);
    settings_.select_cfg_entry(name);
}

void FileCommands::open_at_start(const QString& path) {
    const QString name = QFileInfo(path).absoluteFilePath();
    // Nothing was open before: a refused file leaves no name behind.
    const auto forget_refused = [&] {
        if (!session_.catalogue().isOpen()) main_.set_wfile({});
    };
    session_.run([&] {
        try {
            open_chosen(name);
        } catch (...) {
            forget_refused();
            throw;
        }
        forget_refused();
    });
}

} // namespace ktb
