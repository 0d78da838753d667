/*
 * Maps a language code to its value by exact match: "fr" gives Other.
 */
#include "core/texts/language.h"

namespace ktb {

Language language_of(const QString& code) {
    if (code == QLatin1String("US")) return Language::English;
    if (code == QLatin1String("FR")) return Language::French;
    return Language::Other;
}

} // namespace ktb
