#pragma once
// The catalogues the benchmark measures, and the making of them.
#include <cstdint>
#include <string>
#include <vector>

namespace ktb {
class Catalogue;
class Query;
} // namespace ktb

namespace ktb::bench {

struct Shape {
    char tag;             // 'a' or 'b', as the report names it
    std::int64_t records; // numbered 1..records
    std::int64_t lines;   // contents lines per record
    bool shuffled;        // stored a little out of number order
    bool marked = false;  // one line of each record with an odd number holds kManyText
};

// The table name of a shape's catalogue; the catalogue is `<dir><table>.db`, its lines as plain text are
// `<dir><table>.txt`.
std::string table_name(const Shape& shape);
std::string catalogue_path(const std::string& dir, const Shape& shape);
std::string text_path(const std::string& dir, const Shape& shape);
// The lines of a text file, counted by their LF.
std::int64_t text_lines(const std::string& path);

// Writes the catalogue and the text file unless both are there with the right counts of records and lines.
// Returns true when it wrote them.
bool ensure_generated(const std::string& dir, const Shape& shape);

// The contents of one medium of `lines` lines joined by CR LF, as the generator makes them from `seed`.
std::string medium_contents(std::uint64_t seed, std::int64_t lines);
// Puts `line` in place of line `k` of `contents`.
void put_line(std::string& contents, std::size_t k, const std::string& line);

// Reads a settings file of one 100 MB line and an entry; returns non-zero when a check failed.
int measure_settings_read(const std::string& dir);

// Times the filter run, Count and Round on `catalogue`, shown in `view`, and prints one line; `grep_s` is
// the time `grep -c -i` took over the same contents lines in this run. The catalogue is left as it was.
void measure_filter(Catalogue& catalogue, Query& view, const Shape& shape, double grep_s,
                    std::vector<std::string>& problems);

// Times the detailed text listing of the shape's catalogue against sqlite3's dump of its contents; prints one
// line of figures and returns 0 when the listing checks out.
int measure_listing(const std::string& dir, const Shape& shape);

// A text the generated lines never hold: a miss makes a Find search the whole view.
inline constexpr const char* kAbsentText = "summer_zq_2031";

// A text that one line of every other record holds, in the catalogue of many matches; no other line does.
inline constexpr const char* kManyText = "zq_once";
// The catalogue of many matches: large contents, half of them with one line that holds kManyText.
inline constexpr Shape kManyMatches{'c', 400, 25'000, false, true};

} // namespace ktb::bench
