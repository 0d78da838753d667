/*
 * Connects the Help menu's entries to their handlers. The index entry looks for the help file anew
 * at each click and hands the viewer either its path or the folders searched, while the web and
 * mail entries go through a replaceable opener.
 */
#include "gui/help/help_commands.h"

#include "core/base/data_files.h"
#include "gui/help/help_viewer.h"
#include "gui/help/url_opener.h"
#include "gui/help/web_links.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"

namespace ktb {

// opener_ takes its pointer from system_opener_, so system_opener_ must stay declared before it in
// the class.
HelpCommands::HelpCommands(Session& session, WindowPort& window)
    : session_(session), frm_help_(new Tfrm_help(session, window.window())),
      system_opener_(std::make_unique<DesktopUrlOpener>()), opener_(system_opener_.get()) {
    window.on_menu("mnu_idx", [this] { mnu_idxClick(); });
    window.on_menu("mnu_abt", [this] { mnu_abtClick(); });
    window.on_menu("mnu_hpghtm", [this] { mnu_hpghtmClick(); });
    window.on_menu("mnu_ktbhtm", [this] { mnu_ktbhtmClick(); });
    window.on_menu("mnu_mail", [this] { mnu_mailClick(); });
}

// Defined here because the header only declares UrlOpener, and the unique_ptr needs the whole type
// to delete it.
HelpCommands::~HelpCommands() = default;

void HelpCommands::mnu_idxClick() {
    const QString name = QString::fromLatin1(kHelpFile);
    const QString path = find_data_file(session_.exe_dir(), name);
    if (path.isEmpty())
        frm_help_->show_missing(name, {session_.exe_dir(), installed_data_dir(session_.exe_dir())});
    else
        frm_help_->show_topic(path, QString::fromLatin1(kHelpTopic));
}

void HelpCommands::mnu_abtClick() {
    session_.dialogs().message(session_.msg(Msg::version), Icon::Information, Buttons::Ok);
}

void HelpCommands::mnu_hpghtmClick() {
    opener_->open(author_page_url());
}

void HelpCommands::mnu_ktbhtmClick() {
    opener_->open(product_page_url());
}

void HelpCommands::mnu_mailClick() {
    opener_->open(author_mailto());
}

} // namespace ktb
