#pragma once
// A scanned medium into its record, for the scan dialog and the command alike: the fields a scan fills, and
// their storing in one transaction per record.
#include "core/base/volumes.h"
#include "core/catalogue/catalogue.h"
#include "core/scan/walk.h"
#include "core/texts/caption.h"

#include <cstdint>
#include <string_view>

namespace ktb {

// What a scan shows while it runs: the lines gathered so far, and the bytes read for the hashes.
inline constexpr Caption kScanLinesCaption = {"lines", "Lines: ", "Lignes: ", "Lines: "};
inline constexpr Caption kScanBytesCaption = {"bytes", "Bytes read: ", "Octets lus: ", "Bytes read: "};

// The fields a scan fills: the capacity and available space of `space` in `unit`, the available space 0
// under `threshold`, and, unless it only calculates, the contents (its lines each ending in CR LF).
FieldChanges scanned_fields(const VolumeSpace& space, std::int32_t unit, std::int32_t threshold,
                            const std::string_view* contents);

// What a walk saw, gathered into `scan`: its entries after those of the walks before it, its medium in place
// of theirs, the totals counted over them all. Its lines stay in the walk.
void gather_walk(ScannedMedium& scan, WalkResult& walk);

// Stores the scanned fields into record `id`, provided it is still stored as `original` (taken before the
// walk): a record another program changed or deleted meanwhile is refused, and nothing is written. What
// `scan` saw goes with them; its lines are the contents unless `scanned` holds contents of its own.
void store_scanned(Catalogue& catalogue, std::int64_t id, const StoredRecord& original,
                   const FieldChanges& scanned, const ScannedMedium* scan = nullptr);

// Adds a record for a scanned medium, in one transaction: the number after the highest, the name `bas`
// (cut to the field's length), the scanned fields with what `scan` saw, and the selection mark that Add
// gives a new record. Returns the number it took.
std::int64_t add_scanned(Catalogue& catalogue, const QString& bas, FieldChanges scanned,
                         const ScannedMedium* scan = nullptr);

// The number after the highest number that reads as an integer (0 when there is none); an error when no
// 32-bit number is left above it.
std::int64_t next_number(Catalogue& catalogue);

} // namespace ktb
