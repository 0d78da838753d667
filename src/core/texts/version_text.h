#pragma once
// What both programs print for --version, said the same way by each.
#include "core/texts/language.h"

#include <QString>

namespace ktb {

// "PROGRAM (Kartabel) VERSION", then the licence in `lng`.
QString version_text(const QString& program, Language lng);

} // namespace ktb
