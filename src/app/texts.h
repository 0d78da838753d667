#pragma once
// Every text the person reads, in English and French, kept as data in one place.
#include <QString>
#include <array>
#include <span>

namespace ktb {

// The keys of the message catalogue, in the order of its table.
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
    Count
};
inline constexpr int kMsgCount = static_cast<int>(Msg::Count);

struct Text {
    const char* key; // message key, component or control name
    const char* us;  // nullptr: not set in that language
    const char* fr;
};

struct Caption {
    const char* component;
    const char* us; // nullptr: the component keeps the caption it has
    const char* fr;
    const char* design; // the caption the window is built with
};

std::span<const Text> message_texts();
std::span<const Caption> main_window_captions();
// One per navigator button in its order; an empty text keeps the button's built-in hint.
std::span<const Text> navigator_hints();
std::span<const Caption> config_dialog_captions();
std::span<const Caption> seekn_dialog_captions();

// The text of an entry in the language `lng` ("US" or "FR"); nullopt for any other code or a text not set.
const char* text_in(const Text& t, const QString& lng);
const char* text_in(const Caption& c, const QString& lng);
// The caption a component is built with, looked up in a table.
QString design_caption(std::span<const Caption> table, const char* component);

inline constexpr const char* kMainTitle = "Kartabel 4.0-32";
inline constexpr const char* kApplicationTitle = "Kartabel 32-bits";

// The message catalogue: one text per key in the current language, empty until a language fills it.
class MessageCatalogue {
public:
    // Fills every key for "US" or "FR"; any other code leaves the texts as they are.
    void fill(const QString& lng);
    const QString& operator[](Msg key) const { return texts_[static_cast<std::size_t>(key)]; }

private:
    std::array<QString, kMsgCount> texts_;
};

} // namespace ktb
