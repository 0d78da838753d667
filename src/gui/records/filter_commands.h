#pragma once
// The Records commands over many records: the selection filter (Define, Show All), Count and Round.
namespace ktb {

class Session;
class TFrm_filter;
class WindowPort;

class FilterCommands {
public:
    FilterCommands(Session& session, WindowPort& window);

    void Mnu_defineClick();
    void mnu_allClick();
    void mnu_countClick();
    void mnu_roundClick();

    TFrm_filter& dialog() const { return *frm_filter_; }

private:
    Session& session_;
    WindowPort& window_;
    TFrm_filter* frm_filter_; // owned by the main window, as every dialog is
};

} // namespace ktb
