#pragma once
// Records > Find all: the window that lists every match of a text, in the open catalogue or in all of them.
#include <cstdint>
#include <functional>

namespace ktb {

class Session;
class Tfrm_findall;
class WindowPort;

class FindAllCommands {
public:
    FindAllCommands(Session& session, WindowPort& window);

    void mnu_findallClick();
    // What shows a match in Browse: the record, and its contents line (-1 for a match in another field).
    void set_browse(std::function<void(std::int64_t id, std::int64_t line)> browse);
    Tfrm_findall& window() const { return *frm_findall_; }

private:
    Tfrm_findall* frm_findall_; // owned by the main window, as every window of the program is
};

} // namespace ktb
