#pragma once
// The Edit and Records commands that add, change, delete and move among records.
#include <QString>
#include <cstdint>

namespace ktb {

class Session;
class Tfrm_seekn;
class WindowPort;

class RecordCommands {
public:
    RecordCommands(Session& session, WindowPort& window);

    void mnu_addClick();
    void mnu_modClick();
    void mnu_delClick();

    void mnu_n1stClick();
    void mnu_npreClick();
    void mnu_nnxtClick();
    void mnu_nlstClick();
    void mnu_numberClick();
    void mnu_findClick();
    void mnu_nextClick();

    // The navigator's Post or Cancel has ended a single-record edit: back to browsing, on that record.
    void end_single_edit();
    const QString& srch_text() const { return srch_text_; }
    Tfrm_seekn& seekn() const { return *frm_seekn_; }

private:
    // Warns and returns true when the view holds no record; `item` names the command in the warning.
    bool empty_view_warning(const char* item);
    void search_from_current();

    Session& session_;
    WindowPort& window_;
    Tfrm_seekn* frm_seekn_; // owned by the main window, as every dialog is
    QString srch_text_;
};

} // namespace ktb
