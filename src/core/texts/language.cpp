/*
 * Turns a settings code or the terminal's locale into a Language.
 */
#include "core/texts/language.h"

namespace ktb {

Language language_of(const QString& code) {
    if (code == QLatin1String("US")) return Language::English;
    if (code == QLatin1String("FR")) return Language::French;
    return Language::Other;
}

Language language_from_environment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        // The first non-empty variable decides alone: LC_ALL=C with LANG=fr_FR.UTF-8 gives
        // English, and an empty LC_ALL is passed over.
        if (!value.isEmpty()) return value.startsWith("fr") ? Language::French : Language::English;
    }
    return Language::English;
}

} // namespace ktb
