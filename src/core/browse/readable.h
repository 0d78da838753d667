#pragma once
// Sizes, counts and moments as a person reads them, in the interface language's way of writing numbers.
#include "core/catalogue/entries.h"
#include "core/texts/language.h"

#include <QLocale>
#include <QString>
#include <cstdint>

namespace ktb {

// The locale whose numbers the language writes: English as in the United States, French as in France.
QLocale locale_of(Language lng);
// 1,536 bytes as "1.5 KB" ("1,5 Ko"), in steps of 1024; under a kilobyte, "999 bytes" ("999 octets").
QString readable_size(std::int64_t bytes, Language lng);
// Every byte: "1,536 bytes" ("1 536 octets").
QString exact_size(std::int64_t bytes, Language lng);
// A count with the language's group separators.
QString readable_count(std::int64_t n, Language lng);
// A moment in the local time: "2024-05-01 14:34"; empty for one that no calendar date can show.
QString readable_time(const Timestamp& t);

} // namespace ktb
