/*
 * Builds the version text, in which only the notice depends on the language.
 */
#include "core/texts/version_text.h"

#include "core/texts/messages.h"
#include "core/texts/version.h"

namespace ktb {

// A single two-argument arg() call leaves any "%2" inside `program` as it is.
QString version_text(const QString& program, Language lng) {
    return QStringLiteral("%1 (Kartabel) %2\n").arg(program, QStringLiteral(KTB_VERSION)) +
           message(Msg::version_notice, lng) + u'\n';
}

} // namespace ktb
