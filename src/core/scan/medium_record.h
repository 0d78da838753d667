#pragma once
// A scanned medium into its record, for the scan dialog and the command alike: the fields a scan fills, and
// their storing in one transaction per record.
#include "core/base/volumes.h"
#include "core/catalogue/catalogue.h"
#include "core/texts/caption.h"

#include <cstdint>
#include <string_view>

namespace ktb {

// What a scan shows while it runs: the lines gathered so far.
inline constexpr Caption kScanLinesCaption = {"lines", "Lines: ", "Lignes: ", "Lines: "};

// The fields a scan fills: the capacity and available space of `space` in `unit`, the available space 0
// under `threshold`, and, unless it only calculates, the contents (its lines each ending in CR LF).
FieldChanges scanned_fields(const VolumeSpace& space, std::int32_t unit, std::int32_t threshold,
                            const std::string_view* contents);

// Stores the scanned fields into record `id`, provided it is still stored as `original` (taken before the
// walk): a record another program changed or deleted meanwhile is refused, and nothing is written.
void store_scanned(Catalogue& catalogue, std::int64_t id, const StoredRecord& original,
                   const FieldChanges& scanned);

// Adds a record for a scanned medium, in one transaction: the number after the highest, the name `bas`
// (cut to the field's length), the scanned fields, and the selection mark that Add gives a new record.
// Returns the number it took.
std::int64_t add_scanned(Catalogue& catalogue, const QString& bas, FieldChanges scanned);

// The number after the highest number that reads as an integer (0 when there is none); an error when no
// 32-bit number is left above it.
std::int64_t next_number(Catalogue& catalogue);

} // namespace ktb
