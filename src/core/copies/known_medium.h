#pragma once
// A medium known again: the records of a catalogue whose scan saw a medium of the same UUID or serial number.
#include "core/catalogue/catalogue.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ktb {

struct KnownMedium {
    std::int64_t id = 0;
    QString number; // as the number field shows it
    QString bas;
    std::optional<Timestamp> scanned;
};

// The records whose medium has the UUID or serial `uuid` (its ASCII letters folded), the one scanned last
// first; none for an empty `uuid`, or in a catalogue that keeps no scans. Reads, never writes.
std::vector<KnownMedium> records_of_medium(Catalogue& catalogue, std::string_view uuid);

// The day of a scan as the messages show it, 2026-11-03 (UTC, as every date the program shows).
QString scan_day(const Timestamp& t);

} // namespace ktb
