#pragma once
// Tools > Verify directory: which files of a folder the records shown already hold, and on which medium.
namespace ktb {

class Session;
class Tfrm_exist;
class WindowPort;

class VerifyCommands {
public:
    VerifyCommands(Session& session, WindowPort& window);

    void mnu_verifyClick();

    Tfrm_exist& dialog() const { return *frm_exist_; }

private:
    WindowPort& window_;
    Tfrm_exist* frm_exist_; // owned by the main window, as every dialog is
};

} // namespace ktb
