#pragma once
// Records > Browse...: the window of every medium, its folders, its files and what fills it.
#include <cstdint>

namespace ktb {

class Session;
class Tfrm_browse;
class WindowPort;

class BrowseCommands {
public:
    BrowseCommands(Session& session, WindowPort& window);

    void mnu_browseClick();
    // Shows the window on record `id`, the entry of its contents line `line` chosen (-1 for none).
    void show_entry(std::int64_t id, std::int64_t line);
    Tfrm_browse& window() const { return *frm_browse_; }

private:
    Tfrm_browse* frm_browse_; // owned by the main window, as every window of the program is
};

} // namespace ktb
