#pragma once
// The settings file ktb.cfg: the language code on its first line, then one line per known catalogue
// ("<path> <unit> <round>"), written with CR LF line ends.
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

namespace ktb {

// One known catalogue: its path, the unit its capacities are shown in, and its rounding threshold.
struct CfgEntry {
    QString cfg_base;
    std::int32_t cfg_unit = 1;
    std::int32_t cfg_round = 0;
    bool operator==(const CfgEntry&) const = default;
};

struct Settings {
    QString lng_code;                  // first line of the file
    std::vector<CfgEntry> cfg_entries; // entry 1 is cfg_entries[0]
    int cfg_current = 0;               // 1-based number of the open catalogue's entry, 0 = none
    int cfg_count() const { return int(cfg_entries.size()); }
    // Entry cfg_current; throws std::logic_error when no entry (or no such entry) is current.
    CfgEntry& current();
};

// Reads the settings file; a missing or unopenable file gives lng_code "US" and no entries.
Settings read_cfg(const QString& cfg_file);
// Reads settings from an open device, in one pass and in bounded memory whatever its size. A line ends at
// CR LF, LF or a CR alone. A line longer than any the file needs is passed over: as the language line it
// reads "US", as an entry line an entry without a path. A read error keeps every line completed before it;
// when the language line itself is cut short, lng_code is "US". Paths are read as bytes (path_from_native).
Settings read_cfg(QIODevice& in);

// Writes lng_code, then every entry with a non-empty cfg_base, each path as the bytes it was read from. The
// file is replaced whole or not at all, and a failure or a kill leaves nothing beside it; throws a
// LocalizedError naming the file and the cause on failure.
void write_cfg(const QString& cfg_file, const Settings& s);

// 1-based number of the last entry whose cfg_base equals path, letters a-z and A-Z compared without
// regard to case (accented letters are compared as they are); 0 when none.
int find_cfg_entry(const Settings& s, const QString& path);

} // namespace ktb
