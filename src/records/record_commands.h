#pragma once
// The Edit and Records commands that add, change, delete and move among records.
#include <QString>
#include <cstdint>

namespace ktb {

class Tfrm_ktb16;
class Tfrm_seekn;

class RecordCommands {
public:
    RecordCommands(Tfrm_ktb16& main, Tfrm_seekn& seekn) : main_(main), seekn_(seekn) {}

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
    // Positions the view on the first record numbered n or more, and shows only that one.
    void goto_number(std::int64_t n);
    const QString& srch_text() const { return srch_text_; }

private:
    bool empty_view_warning(const char* item);
    void search_from_current();
    // Opens the single-record view on `num` and starts editing; a failure returns to browsing.
    void edit_single(const QString& num);

    Tfrm_ktb16& main_;
    Tfrm_seekn& seekn_;
    QString srch_text_;
};

} // namespace ktb
