#pragma once
// The Help menu: the help index (also F1), the About box, and the author's and the product's pages and a
// mail to the author. None of them touches the catalogue, so they work at any time.
#include <memory>

namespace ktb {

class Session;
class Tfrm_help;
class UrlOpener;
class WindowPort;

class HelpCommands {
public:
    HelpCommands(Session& session, WindowPort& window);
    ~HelpCommands();

    void mnu_idxClick();
    void mnu_abtClick();
    void mnu_hpghtmClick();
    void mnu_ktbhtmClick();
    void mnu_mailClick();

    // Addresses go to `opener` from now on instead of the system's handler; it must outlive this object.
    void set_url_opener(UrlOpener& opener) { opener_ = &opener; }
    Tfrm_help& viewer() const { return *frm_help_; }

private:
    Session& session_;
    Tfrm_help* frm_help_; // owned by the main window, as every window of the program is
    std::unique_ptr<UrlOpener> system_opener_;
    UrlOpener* opener_;
};

// The help file's name and the topic that Help > Index opens, the same in both languages.
inline constexpr char kHelpFile[] = "KTB32.HLP";
inline constexpr char kHelpTopic[] = "Sommaire";

} // namespace ktb
