#pragma once
// The layouts of the catalogue file, one after the other. New lays a file out by the same steps that bring an
// older file up to this layout, so a new file and an upgraded one are alike.
#include "core/catalogue/sqlite.h"

#include <cstdint>
#include <functional>

namespace ktb {

inline constexpr std::int64_t kApplicationId = 1263747632; // marks a Kartabel catalogue
inline constexpr std::int64_t kLayoutVersion = 4;
inline constexpr std::int64_t kPageSize = 65536; // of a catalogue this program creates

// Told while a step that takes long runs: how far it is, out of how much; told once more with `done` equal to
// `total` when the step ends, also when it fails.
using LayoutProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Brings the file of `db` from layout `from` (0: an empty file) to kLayoutVersion, step by step, and records
// the layout it reached. Runs inside the transaction of the write that found the file older, which it leaves
// open: the upgrade stands or falls with that write.
void upgrade_layout(sql::Database& db, std::int64_t from, const LayoutProgress& progress = {});

} // namespace ktb
