/*
 * Carries out the menu commands that add, change, delete, browse and search records, all through
 * the cursor of the session's open catalogue. Add, Modify and Delete narrow the view to one record
 * by its id. Delete goes back to browsing by itself, while Add and Modify do so when the navigator
 * reports Post or Cancel. Find and Next share srch_text_: Find sets it, and Next searches for it
 * again further on.
 */
#include "gui/records/record_commands.h"

#include "core/base/integer.h"
#include "core/catalogue/goto_number.h"
#include "core/records/missing_numbers.h"
#include "core/records/navigation.h"
#include "core/texts/localized_error.h"
#include "gui/records/missing_numbers_dialog.h"
#include "gui/session/session.h"
#include "gui/session/window_port.h"

#include <algorithm>

namespace ktb {

// The menu and navigator handlers capture this, so the object must stay at its address for as long
// as the window can call them.
RecordCommands::RecordCommands(Session& session, WindowPort& window)
    : session_(session), window_(window), frm_seekn_(new Tfrm_seekn(session, window.window())) {
    window.on_menu("mnu_add", [this] { mnu_addClick(); });
    window.on_menu("mnu_mod", [this] { mnu_modClick(); });
    window.on_menu("mnu_del", [this] { mnu_delClick(); });
    window.on_menu("mnu_n1st", [this] { mnu_n1stClick(); });
    window.on_menu("mnu_npre", [this] { mnu_npreClick(); });
    window.on_menu("mnu_nnxt", [this] { mnu_nnxtClick(); });
    window.on_menu("mnu_nlst", [this] { mnu_nlstClick(); });
    window.on_menu("mnu_number", [this] { mnu_numberClick(); });
    window.on_menu("mnu_find", [this] { mnu_findClick(); });
    window.on_menu("mnu_next", [this] { mnu_nextClick(); });
    // Next has no text to look for until a Find has been made.
    window.set_item_enabled("mnu_next", false);
    window.on_navigator([this](NavButton b) {
        if (b == NavButton::Post || b == NavButton::Cancel) end_single_edit();
    });
}

bool RecordCommands::empty_view_warning(const char* item) {
    if (!session_.catalogue().cursor().isEmpty()) return false;
    session_.dialogs().message(window_.caption(item) + kLineBreak + session_.msg(Msg::empty_selection),
                               Icon::Warning, Buttons::Ok);
    return true;
}

namespace {
// The numbers of a view that read as integers: a number another tool wrote as text is no number at all.
std::vector<std::int64_t> view_numbers(const Query& view) {
    std::vector<std::int64_t> nums;
    // An upper bound: rows without a readable number are left out.
    nums.reserve(static_cast<std::size_t>(view.recordCount()));
    for (int i = 0; i < view.recordCount(); ++i)
        if (const auto& n = view.row(i).num) nums.push_back(*n);
    return nums;
}
} // namespace

// Runs in three stages: an optional pick from the missing numbers, the storing of the record, then
// its opening for editing. The record is thus in the catalogue before the person fills it in.
void RecordCommands::mnu_addClick() {
    OpenCatalogue& oc = session_.catalogue();
    Query& q = oc.cursor();
    Dialogs& d = session_.dialogs();
    // The missing numbers must come from the full view. In a selection showing 1 and 3, number 2
    // would look missing although a hidden record may carry it.
    oc.open_full_view(true);
    if (!q.isEmpty()) q.last();
    // Without a number picked, the catalogue gives the one after its highest when the record is stored: a
    // number chosen now could be taken by another program before then.
    std::optional<std::int64_t> picked;
    if (d.message(session_.msg(Msg::ask_missing), Icon::Confirmation, Buttons::OkCancel)) {
        Tfrm_seekn& seekn = *frm_seekn_;
        // A list left from an earlier Add is used as it is, without the numbers already picked; it
        // is worked out only when empty. If it is still empty after that, the numbers have no gap
        // to offer.
        if (seekn.listEmpty()) seekn.fill(missing_numbers(view_numbers(q)));
        if (seekn.listEmpty()) {
            d.message(session_.msg(Msg::no_missing), Icon::Information, Buttons::Ok);
        } else {
            // Cancel leaves seekn_choice alone, so a number from an earlier Add would pass for a
            // new pick.
            seekn.seekn_choice = 0;
            seekn.selectFirst();
            d.showModal(seekn);
            if (seekn.seekn_choice != 0) picked = seekn.seekn_choice;
        }
    }

    // Refused here already when the view shows it, so the window stays where it is.
    const std::vector<std::int64_t> nums = view_numbers(q);
    // Once a record carries kInt32Max, the number after the highest no longer fits the 32-bit
    // range. A picked number fills a gap below, so it skips this check.
    if (!picked && std::any_of(nums.begin(), nums.end(), [](std::int64_t n) { return n >= kInt32Max; }))
        throw LocalizedError(Msg::no_number_left, oc.catalogue().path());

    oc.open_full_view(false);
    Catalogue::Added added;
    try {
        added = oc.catalogue().add_numbered(picked);
    } catch (const NumberTaken& e) {
        // The list was made before another program's Add: it is made anew, and nothing is stored.
        oc.open_full_view(true);
        frm_seekn_->fill(missing_numbers(view_numbers(q)));
        d.message(e.text(session_.language()), Icon::Warning, Buttons::Ok);
        return;
    } catch (...) {
        // Nothing was stored: the window goes back to browsing.
        oc.open_full_view(true);
        throw;
    }
    // Kept outside the try: the record is stored by now, and the handlers above are written for
    // the case where nothing was.
    oc.edit_record(added.id);
}

void RecordCommands::mnu_modClick() {
    if (empty_view_warning("mnu_mod")) return;
    session_.catalogue().edit_record(session_.catalogue().cursor().rowId());
}

void RecordCommands::mnu_delClick() {
    if (empty_view_warning("mnu_del")) return;
    OpenCatalogue& oc = session_.catalogue();
    // The number and the id are copied before the view narrows and the record goes; the closing
    // message still needs the number.
    const QString num = oc.cursor().text(NUM);
    const std::int64_t id = oc.cursor().rowId();
    if (!session_.dialogs().message(session_.msg(Msg::ask_delete) + num, Icon::Confirmation,
                                    Buttons::OkCancel))
        return;
    oc.open_record(id);
    try {
        oc.cursor().remove();
    } catch (...) {
        // The single view is left on failure as well as on success, or the window would stay on
        // one record.
        oc.leave_single_view();
        throw;
    }
    session_.dialogs().message(session_.msg(Msg::deleted) + num, Icon::Information, Buttons::Ok);
    oc.leave_single_view();
}

void RecordCommands::mnu_n1stClick() {
    session_.catalogue().cursor().first();
}
void RecordCommands::mnu_npreClick() {
    session_.catalogue().cursor().prior();
}
void RecordCommands::mnu_nnxtClick() {
    session_.catalogue().cursor().next();
}
void RecordCommands::mnu_nlstClick() {
    session_.catalogue().cursor().last();
}

void RecordCommands::mnu_numberClick() {
    const QString entry = session_.dialogs().inputBox(session_.msg(Msg::goto_caption),
                                                      session_.msg(Msg::goto_prompt), QString());
    // Only a record number can be gone to: a positive 32-bit integer; anything else does nothing.
    if (const auto n = parse_integer(entry, 1, kInt32Max)) goto_number(session_.catalogue().cursor(), *n);
}

// The search takes in the current record, which is why Find moves to the first one and Next steps
// on before calling it. Only a hit in DSC has its line and column shown in the window.
void RecordCommands::search_from_current() {
    const auto hit = find_from_current(session_.catalogue().cursor(), srch_text_);
    if (!hit)
        session_.dialogs().message(session_.msg(Msg::not_found) + srch_text_, Icon::Information, Buttons::Ok);
    else if (hit->field == DSC)
        window_.show_contents_match(hit->line, hit->column, srch_text_.size());
}

void RecordCommands::mnu_findClick() {
    srch_text_ = session_.dialogs().inputBox(session_.msg(Msg::find_caption), session_.msg(Msg::find_prompt),
                                             QString());
    if (srch_text_.isEmpty()) return;
    window_.set_item_enabled("mnu_next", false);
    session_.catalogue().cursor().first();
    search_from_current();
    // Enabled even when nothing was found; an empty entry returns before this point.
    window_.set_item_enabled("mnu_next", true);
}

void RecordCommands::mnu_nextClick() {
    Query& q = session_.catalogue().cursor();
    // Without this step the search would stop at the record already shown.
    if (!q.eof()) q.next();
    search_from_current();
}

// Post and Cancel also occur outside a single-record view, where there is nothing to leave. The
// number is read after the edit has ended, so a record renumbered from 5 to 8 is found again at 8.
void RecordCommands::end_single_edit() {
    OpenCatalogue& oc = session_.catalogue();
    if (!oc.single()) return;
    oc.leave_single_view_at(oc.cursor().integer(NUM));
}

} // namespace ktb
