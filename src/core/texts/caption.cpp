/*
 * Chooses texts by language or component name: words falls back to English for Other, where
 * caption_in gives nullptr instead.
 */
#include "core/texts/caption.h"

#include <cstring>

namespace ktb {

QString words(const Words& w, Language lng) {
    return QString::fromUtf8(lng == Language::French ? w.fr : w.us);
}

const char* caption_in(const Caption& c, Language lng) {
    switch (lng) {
    case Language::English:
        return c.us;
    case Language::French:
        return c.fr;
    case Language::Other:
        break;
    }
    return nullptr;
}

QString design_caption(std::span<const Caption> table, const char* component) {
    // Names are compared exactly, and the first row that matches wins.
    for (const Caption& c : table)
        if (std::strcmp(c.component, component) == 0) return QString::fromUtf8(c.design);
    return {};
}

} // namespace ktb
