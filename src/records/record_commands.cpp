/*
 * Carries out the commands that add, change, delete, step through and search records. They act on
 * the query from main_.qry_file(), either through main_.dts_file(), which reloads the bound
 * controls itself, or directly, followed by a refresh(). Editing and deleting happen in the
 * single-record view, opened by number and left again when the step throws. The text of a find
 * stays in srch_text_ for the find-next commands after it.
 */
#include "records/record_commands.h"

#include "app/main_window.h"
#include "records/missing_numbers.h"
#include "records/navigation.h"
#include "records/seekn_dialog.h"

#include <limits>

namespace ktb {

namespace {
const QString kLineBreak = QStringLiteral("\n\r");
}

// Returns true when there is no record to act on, after telling the user, so that the caller stops
// at once.
bool RecordCommands::empty_view_warning(const char* item) {
    if (!main_.qry_file().isEmpty()) return false;
    main_.dialogs().message(main_.caption(QString::fromLatin1(item)) + kLineBreak +
                                main_.messages()[Msg::empty_selection],
                            Icon::Warning, Buttons::Ok);
    return true;
}

void RecordCommands::edit_single(const QString& num) {
    main_.views().open_single_view(num);
    try {
        main_.qry_file().edit();
    } catch (...) {
        main_.views().leave_single_view();
        throw;
    }
    // edit() was called on the query itself, so the controls become editable only through this
    // refresh.
    main_.dts_file().refresh();
}

void RecordCommands::mnu_addClick() {
    Query& q = main_.qry_file();
    Dialogs& d = main_.dialogs();
    const MessageCatalogue& msgs = main_.messages();
    main_.views().open_full_view(true);
    std::int64_t last = 0;
    if (!q.isEmpty()) {
        // The new number builds on the last row, so the full view must end with the highest
        // number: 41 there gives 42, and an empty view gives 1.
        q.last();
        last = q.integer(NUM);
    }
    std::int64_t number = last + 1;
    // Declining skips the search for gaps, not the add: the record then gets last + 1.
    if (d.message(msgs[Msg::ask_missing], Icon::Confirmation, Buttons::OkCancel)) {
        // The list outlives one add: numbers left from an earlier search are offered again, and a
        // new search runs only when none are left.
        if (seekn_.listEmpty()) {
            std::vector<std::int64_t> nums;
            nums.reserve(static_cast<std::size_t>(q.recordCount()));
            for (int i = 0; i < q.recordCount(); ++i)
                nums.push_back(q.row(i).num.value_or(0));
            seekn_.fill(missing_numbers(std::move(nums)));
        }
        if (seekn_.listEmpty()) {
            d.message(msgs[Msg::no_missing], Icon::Information, Buttons::Ok);
        } else {
            // The dialog is reused and its Cancel leaves seekn_choice alone, so without this reset
            // an earlier pick would be taken again.
            seekn_.seekn_choice = 0;
            seekn_.selectFirst();
            seekn_.set_captions(main_.settings().lng_code);
            d.showModal(seekn_);
            if (seekn_.seekn_choice != 0) number = seekn_.seekn_choice;
        }
    }
    main_.views().open_full_view(false);
    q.last();
    q.insert();
    q.setInteger(SEL, 1);
    q.setInteger(NUM, number);
    // Posted before the edit starts, because edit_single() opens its view by number and needs the
    // record to be there.
    q.post();
    edit_single(QString::number(number));
}

void RecordCommands::mnu_modClick() {
    if (empty_view_warning("mnu_mod")) return;
    edit_single(main_.qry_file().text(NUM));
}

void RecordCommands::mnu_delClick() {
    if (empty_view_warning("mnu_del")) return;
    // Copied now, because the record is gone by the time the closing message names it.
    const QString num = main_.qry_file().text(NUM);
    const MessageCatalogue& msgs = main_.messages();
    if (!main_.dialogs().message(msgs[Msg::ask_delete] + num, Icon::Confirmation, Buttons::OkCancel)) return;
    main_.views().open_single_view(num);
    try {
        main_.dts_file().remove();
    } catch (...) {
        main_.views().leave_single_view();
        throw;
    }
    main_.dialogs().message(msgs[Msg::deleted] + num, Icon::Information, Buttons::Ok);
    main_.views().leave_single_view();
}

void RecordCommands::mnu_n1stClick() {
    main_.dts_file().first();
}
void RecordCommands::mnu_npreClick() {
    main_.dts_file().prior();
}
void RecordCommands::mnu_nnxtClick() {
    main_.dts_file().next();
}
void RecordCommands::mnu_nlstClick() {
    main_.dts_file().last();
}

void RecordCommands::goto_number(std::int64_t n) {
    ktb::goto_number(main_.qry_file(), n);
    main_.dts_file().refresh();
}

void RecordCommands::mnu_numberClick() {
    const MessageCatalogue& msgs = main_.messages();
    const QString entry =
        main_.dialogs().inputBox(msgs[Msg::goto_caption], msgs[Msg::goto_prompt], QString());
    bool ok = false;
    // ok turns false for an empty entry or text such as 12a; 3000000000 does parse and is stopped
    // by the range test.
    const std::int64_t n = entry.trimmed().toLongLong(&ok);
    // Only a record number can be gone to: a positive 32-bit integer.
    if (!ok || n < 1 || n > std::numeric_limits<std::int32_t>::max()) return;
    goto_number(n);
}

void RecordCommands::search_from_current() {
    const bool found = find_from_current(main_.qry_file(), srch_text_);
    main_.dts_file().refresh();
    if (!found)
        main_.dialogs().message(main_.messages()[Msg::not_found] + srch_text_, Icon::Information,
                                Buttons::Ok);
}

void RecordCommands::mnu_findClick() {
    const MessageCatalogue& msgs = main_.messages();
    srch_text_ = main_.dialogs().inputBox(msgs[Msg::find_caption], msgs[Msg::find_prompt], QString());
    if (srch_text_.isEmpty()) return;
    main_.set_item_enabled(QStringLiteral("mnu_next"), false);
    main_.qry_file().first();
    search_from_current();
    main_.set_item_enabled(QStringLiteral("mnu_next"), true);
}

void RecordCommands::mnu_nextClick() {
    Query& q = main_.qry_file();
    // Steps off the current row, where the search starts; otherwise it would find the same hit
    // again.
    if (!q.eof()) q.next();
    search_from_current();
}

void RecordCommands::end_single_edit() {
    Query& q = main_.qry_file();
    if (!q.active() || q.kind() != ViewKind::Single) return;
    // Read before the view changes, while the query still stands on the edited record.
    const std::int64_t num = q.integer(NUM);
    main_.views().leave_single_view();
    goto_number(num);
}

} // namespace ktb
