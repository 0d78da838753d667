#pragma once
// The program's parts, each created once, in order, living until the end: the session first, then the main
// window, then each part with its dialog and its menu commands.
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/toolkit_language.h"
#include "help/help_commands.h"
#include "listings/listing_commands.h"
#include "records/filter_commands.h"
#include "records/record_commands.h"
#include "scan/scan_commands.h"
#include "session/session.h"
#include "settings/settings_commands.h"
#include "verify/verify_commands.h"

namespace ktb {

class Program {
public:
    Program(Dialogs& dialogs, SessionOptions options)
        : session(dialogs, std::move(options)), toolkit_language(session), frm_ktb16(session),
          scan(session, frm_ktb16), filter(session, frm_ktb16), settings(session, frm_ktb16),
          verify(session, frm_ktb16), records(session, frm_ktb16), listings(session, frm_ktb16),
          files(session, frm_ktb16, settings), help(session, frm_ktb16) {}

    Session session;
    ToolkitLanguage toolkit_language;
    Tfrm_ktb16 frm_ktb16;
    ScanCommands scan;
    FilterCommands filter;
    SettingsCommands settings;
    VerifyCommands verify;
    RecordCommands records;
    ListingCommands listings;
    FileCommands files;
    HelpCommands help;
};

// Where the settings file lives: beside the program when that folder is writable, else in the user's
// settings.
QString default_cfg_file(const QString& exe_dir);

} // namespace ktb
