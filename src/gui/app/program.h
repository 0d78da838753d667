/*
 * Builds the program as the members of one object, so their order of declaration sets the order of
 * construction. The session and the main window must stand before the command parts, which are all
 * built with references to both. Destruction runs the other way round, so the parts go first, then
 * the window, and the session last.
 */
#pragma once
// The program's parts, each created once, in order, living until the end: the session first, then the main
// window, then each part with its dialog and its menu commands.
#include "gui/app/file_commands.h"
#include "gui/app/main_window.h"
#include "gui/app/toolkit_language.h"
#include "gui/browse/browse_commands.h"
#include "gui/copies/copies_commands.h"
#include "gui/findall/findall_commands.h"
#include "gui/help/help_commands.h"
#include "gui/listings/listing_commands.h"
#include "gui/records/filter_commands.h"
#include "gui/records/record_commands.h"
#include "gui/scan/scan_commands.h"
#include "gui/session/session.h"
#include "gui/settings/settings_commands.h"
#include "gui/verify/verify_commands.h"

namespace ktb {

class Program {
public:
    Program(Dialogs& dialogs, SessionOptions options)
        : session(dialogs, std::move(options)), toolkit_language(session), frm_ktb16(session),
          scan(session, frm_ktb16), filter(session, frm_ktb16), settings(session, frm_ktb16),
          verify(session, frm_ktb16), records(session, frm_ktb16), listings(session, frm_ktb16),
          files(session, frm_ktb16, settings), help(session, frm_ktb16), findall(session, frm_ktb16),
          browse(session, frm_ktb16), copies(session, frm_ktb16) {
        // findall is built before browse, so it gets a callback that reaches browse when it is
        // called.
        findall.set_browse([this](std::int64_t id, std::int64_t line) { browse.show_entry(id, line); });
    }

    Session session;
    ToolkitLanguage toolkit_language;
    Tfrm_ktb16 frm_ktb16;
    ScanCommands scan;
    FilterCommands filter;
    SettingsCommands settings;
    VerifyCommands verify;
    RecordCommands records;
    ListingCommands listings;
    // Built with settings as well, so it has to stay declared below it, whatever the order in the
    // initialiser list.
    FileCommands files;
    HelpCommands help;
    FindAllCommands findall;
    BrowseCommands browse;
    CopiesCommands copies;
};

} // namespace ktb
