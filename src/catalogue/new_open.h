#pragma once
// File > New and File > Open: choosing, creating and opening a catalogue.
#include "catalogue/catalogue_file.h"
#include "catalogue/views.h"

namespace ktb {

class Dialogs;
class MessageCatalogue;

// What New and Open ask of the main window besides the views.
class CatalogueHost {
public:
    virtual ~CatalogueHost() = default;
    virtual void set_wfile(const QString& name) = 0;
    virtual void set_catalogue_menus(bool enabled) = 0;
    virtual void select_cfg_entry(const QString& path) = 0;
};

struct CatalogueCommands {
    Dialogs& dialogs;
    const MessageCatalogue& msgs;
    CatalogueState& state;
    TableFile& dbf_file;
    Views& views;
    CatalogueHost& host;
    QString exe_dir;

    void mnu_newClick();
    void mnu_openClick();
};

// The name New creates: `.db` is appended unless the file name already ends in it (in any case).
QString with_db_extension(const QString& name);
// True for the old catalogue format, whose files end in .KTF (in any case).
bool is_old_format(const QString& name);
// The directory part of a file name, ending with '/'.
QString directory_part(const QString& name);
// The table name: the file name without directory and without its last extension.
QString table_part(const QString& name);

inline const QString kCatalogueFilter = QStringLiteral("Kartabel files|*.db");

} // namespace ktb
