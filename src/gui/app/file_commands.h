#pragma once
// File > New and File > Open: choosing, creating and opening a catalogue.
#include <QString>

namespace ktb {

class Session;
class SettingsCommands;
struct Settings;
class Tfrm_ktb16;

class FileCommands {
public:
    FileCommands(Session& session, Tfrm_ktb16& main, SettingsCommands& settings);

    void mnu_newClick();
    void mnu_openClick();

private:
    Session& session_;
    SettingsCommands& settings_;
};

// The name New creates: `.db` is appended unless the file name already ends in it (in any case).
QString with_db_extension(const QString& name);
// The folder Open starts in: that of the catalogue opened last, which is `open_dir` (the open catalogue's,
// empty when none is open) or else the first entry of the settings; the home folder when the settings name
// none or its folder is gone. Never the program's own folder, which holds no catalogue once installed.
QString open_folder(const QString& open_dir, const Settings& settings);
// True for the old catalogue format, whose files end in .KTF (in any case).
bool is_old_format(const QString& name);

inline const QString kCatalogueFilter = QStringLiteral("Kartabel files|*.db");

} // namespace ktb
