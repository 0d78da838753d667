#pragma once
// The message catalogue: every message, box caption and prompt the program shows, in English and French.
#include "core/texts/language.h"

namespace ktb {

enum class Msg {
    bye,
    print_done,
    text_done,
    items,
    capacity,
    available,
    old_format,
    goto_caption,
    goto_prompt,
    find_caption,
    find_prompt,
    not_found,
    round_caption,
    round_prompt,
    scan_done,
    ask_missing,
    no_missing,
    choose_number,
    canceled,
    ask_delete,
    deleted,
    empty_selection,
    file_exists,
    created,
    list_header,
    version,
    // Messages of our own: the licence that follows the version of --version,
    version_notice,
    // and failures the person must understand.
    engine_error,
    not_catalogue,
    no_such_file,
    unreadable,
    damaged,
    newer_layout,
    busy,
    read_only,
    disk_full,
    record_changed,
    record_deleted,
    no_number_left,
    not_integer,
    too_long,
    quit_unsaved,
    cannot_write,
    cannot_print,
    is_open_catalogue,
    unreadable_folder,
    not_medium_file,
    unreadable_medium,
    cut_short_image,
    library_unavailable,
    // The command line's texts.
    cli_usage,
    cli_help_new,
    cli_help_find,
    cli_help_show,
    cli_help_scan,
    cli_help_list,
    cli_help_verify,
    cli_help_export,
    cli_help_check,
    cli_try_help,
    cli_no_command,
    cli_unknown_command,
    cli_unknown_option,
    cli_missing_operand,
    cli_extra_operand,
    cli_missing_option,
    cli_needs_value,
    cli_bad_value,
    cli_no_such_record,
    cli_several_records,
    cli_changed_during_scan,
    cli_sound,
    cli_standard_output,
    no_match,
    number_taken,
    file_gone,
    permission_denied,
    read_only_disk,
    file_too_large,
    Count
};
inline constexpr int kMsgCount = static_cast<int>(Msg::Count);

// The text of `key` in `lng`. A language code other than US and FR reads the English texts, so that no box is
// ever blank.
QString message(Msg key, Language lng);
// The key's name as the catalogue lists it ("msg_bye").
const char* message_name(Msg key);

} // namespace ktb
