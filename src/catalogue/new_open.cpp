/*
 * Carries out the New and Open commands. Both ask for a file name, split it into directory and
 * table name, store these in the shared state and then open the full view, which finds its
 * catalogue through that state. New creates the file first; Open turns away the old format and
 * checks the file before the state changes.
 */
#include "catalogue/new_open.h"

#include "app/texts.h"
#include "toolkit/dialogs.h"

#include <QFileInfo>

namespace ktb {

namespace {
const QString kLineBreak = QStringLiteral("\n\r");
}

QString with_db_extension(const QString& name) {
    // A different extension is kept and extended: disks.old becomes disks.old.db, while disks.DB
    // stays as it is.
    if (QFileInfo(name).suffix().compare(QLatin1String("db"), Qt::CaseInsensitive) == 0) return name;
    return name + QStringLiteral(".db");
}

bool is_old_format(const QString& name) {
    return QFileInfo(name).suffix().toUpper() == QLatin1String("KTF");
}

QString directory_part(const QString& name) {
    const QString dir = QFileInfo(name).absolutePath();
    // A root directory already ends in a slash and must not get a second one.
    return dir.endsWith('/') ? dir : dir + '/';
}

QString table_part(const QString& name) {
    return QFileInfo(name).completeBaseName();
}

void CatalogueCommands::mnu_newClick() {
    FileDialogOptions options;
    options.filter = kCatalogueFilter;
    const auto chosen = dialogs.saveFile(options);
    if (!chosen) return;
    const QString name = with_db_extension(*chosen);
    // The test needs the completed name, since a file chosen as disks is created as disks.db.
    if (QFileInfo::exists(name)) {
        dialogs.message(name + kLineBreak + msgs[Msg::file_exists], Icon::Warning, Buttons::Ok);
        return;
    }
    host.set_wfile(name);
    dbf_file.close();
    dbf_file.setLocation(directory_part(name), QFileInfo(name).fileName());
    dbf_file.create();
    dbf_file.open();
    state.cur_table = table_part(dbf_file.tableName());
    state.cur_dir = dbf_file.directory();
    // The view reads cur_dir and cur_table, so both must be set by now.
    views.open_full_view(true);
    host.set_catalogue_menus(true);
    host.select_cfg_entry(name);
    dialogs.message(msgs[Msg::created] + kLineBreak + QFileInfo(name).fileName(), Icon::Information,
                    Buttons::Ok);
}

void CatalogueCommands::mnu_openClick() {
    FileDialogOptions options;
    options.filter = kCatalogueFilter;
    options.initial_dir = exe_dir;
    const auto chosen = dialogs.openFile(options);
    if (!chosen) return;
    const QString& name = *chosen;
    dbf_file.close();
    host.set_wfile(name);
    if (is_old_format(name)) {
        dialogs.message(msgs[Msg::old_format], Icon::None, Buttons::Ok);
        return;
    }
    const QString dir = directory_part(name);
    // table_file adds the extension back, so disks.DB is looked up as disks.db first and then by
    // its own spelling.
    const QString table = table_part(name);
    // A file that is not a catalogue is refused before anything changes, so the open catalogue stays usable.
    open_catalogue(table_file(dir, table));
    state.cur_dir = dir;
    dbf_file.setLocation(dir, QFileInfo(name).fileName());
    state.cur_table = table;
    views.open_full_view(true);
    host.set_catalogue_menus(true);
    host.select_cfg_entry(name);
}

} // namespace ktb
