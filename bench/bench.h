#pragma once
// The catalogues the benchmark measures, and the making of them.
#include <cstdint>
#include <string>

namespace ktb::bench {

struct Shape {
    char tag;             // 'a' or 'b', as the report names it
    std::int64_t records; // numbered 1..records
    std::int64_t lines;   // contents lines per record
    bool shuffled;        // stored a little out of number order
};

// The table name of a shape's catalogue; the catalogue is `<dir><table>.db`, its lines as plain text are
// `<dir><table>.txt`.
std::string table_name(const Shape& shape);
std::string catalogue_path(const std::string& dir, const Shape& shape);
std::string text_path(const std::string& dir, const Shape& shape);

// Writes the catalogue and the text file unless both are there with the right counts of records and lines.
// Returns true when it wrote them.
bool ensure_generated(const std::string& dir, const Shape& shape);

// Reads a settings file of one 100 MB line; returns non-zero when a check failed.
int measure_settings_read(const std::string& dir);

// A text the generated lines never hold: a miss makes a Find search the whole view.
inline constexpr const char* kAbsentText = "summer_zq_2031";

} // namespace ktb::bench
