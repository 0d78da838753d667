#pragma once
// A size as a person reads it: bytes up to a kilobyte, then kilobytes, megabytes, gigabytes or terabytes with
// one decimal, in the language's own units and decimal sign.
#include "core/texts/language.h"

#include <QString>
#include <cstdint>

namespace ktb {

QString size_text(std::int64_t bytes, Language lng);

} // namespace ktb
