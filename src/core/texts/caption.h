#pragma once
// A component's caption in both languages, and the one it is built with.
#include "core/texts/language.h"

#include <span>

namespace ktb {

struct Caption {
    const char* component; // object name; a form's own name stands for its title
    const char* us;        // nullptr: the component keeps the caption it has
    const char* fr;
    const char* design; // the caption the window is built with
};

// A window's own words in both languages; a language other than English and French reads the English ones.
struct Words {
    const char* us;
    const char* fr;
};
QString words(const Words& w, Language lng);

// The caption in `lng`; nullptr for Other or a caption that language does not set.
const char* caption_in(const Caption& c, Language lng);
// The caption a component is built with, looked up in a table; empty when the table does not name it.
QString design_caption(std::span<const Caption> table, const char* component);

} // namespace ktb
