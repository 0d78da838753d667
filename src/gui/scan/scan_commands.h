#pragma once
// Edit > Scan contents and Edit > Calculate capacity / available: the record shown is opened alone and the
// scan dialog fills it. Edit > Scan a new medium: the scan dialog walks a medium into a record of its own,
// added and stored at once by its Save.
namespace ktb {

class Session;
class Tfrm_ktbrss;
class WindowPort;

class ScanCommands {
public:
    ScanCommands(Session& session, WindowPort& window);

    void mnu_scanClick();
    void mnu_calcClick();
    void mnu_scannewClick();

    Tfrm_ktbrss& dialog() const { return *frm_ktbrss_; }

private:
    // `item` names the command in the empty-view warning.
    void open_dialog(const char* item, bool scan);

    Session& session_;
    WindowPort& window_;
    Tfrm_ktbrss* frm_ktbrss_; // owned by the main window, as every dialog is
};

} // namespace ktb
