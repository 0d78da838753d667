#include "gui/app/file_commands.h"

#include "gui/app/main_window.h"
#include "gui/session/session.h"
#include "gui/settings/settings_commands.h"

#include <QDir>
#include <QFileInfo>

namespace ktb {

QString open_folder(const QString& open_dir, const Settings& settings) {
    if (!open_dir.isEmpty()) return open_dir;
    if (!settings.cfg_entries.empty()) {
        // For an entry such as /a/b/x.db the answer is /a/b/; one that ends in a slash has an
        // empty file name and falls through to the home folder.
        const QFileInfo first(settings.cfg_entries.front().cfg_base);
        if (!first.fileName().isEmpty() && first.dir().exists()) return first.absolutePath() + u'/';
    }
    return QDir::homePath() + u'/';
}

FileCommands::FileCommands(Session& session, Tfrm_ktb16& main, SettingsCommands& settings)
    : session_(session), settings_(settings) {
    // The handlers keep this object's address, so it must outlive their last call.
    main.on_menu("mnu_new", [this] { mnu_newClick(); });
    main.on_menu("mnu_open", [this] { mnu_openClick(); });
    main.set_catalogue_opener([this](const QString& name) { open_chosen(name); });
}

void FileCommands::mnu_newClick() {
    FileDialogOptions options;
    options.filter = kCatalogueFilter;
    // Where Open starts: a new catalogue most often goes beside the others.
    options.initial_dir = open_folder(session_.catalogue().cur_dir(), session_.settings());
    const auto chosen = session_.dialogs().saveFile(options);
    if (!chosen) return;
    const QString name = with_db_extension(*chosen);
    if (QFileInfo::exists(name)) {
        session_.dialogs().message(name + kLineBreak + session_.msg(Msg::file_exists), Icon::Warning,
                                   Buttons::Ok);
        return;
    }
    session_.catalogue().create(name);
    settings_.select_cfg_entry(name);
    session_.dialogs().message(session_.msg(Msg::created) + kLineBreak + QFileInfo(name).fileName(),
                               Icon::Information, Buttons::Ok);
}

void FileCommands::mnu_openClick() {
    FileDialogOptions options;
    options.filter = kCatalogueFilter;
    options.initial_dir = open_folder(session_.catalogue().cur_dir(), session_.settings());
    const auto chosen = session_.dialogs().openFile(options);
    if (!chosen) return;
    open_chosen(*chosen);
}

void FileCommands::open_chosen(const QString& name) {
    if (is_old_format(name)) {
        session_.dialogs().message(session_.msg(Msg::old_format), Icon::None, Buttons::Ok);
        return;
    }
    // The file chosen is the file used; a refused one leaves the open catalogue, and the name shown, as they
    // were.
    session_.catalogue().open(name);
    settings_.select_cfg_entry(name);
}

void FileCommands::open_at_start(const QString& path) {
    // The label at the top follows the open catalogue, so a refused file leaves no name behind.
    session_.run([&] { open_chosen(QFileInfo(path).absoluteFilePath()); });
}

} // namespace ktb
