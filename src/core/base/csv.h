#pragma once
// Comma-separated values as RFC 4180 writes them.
#include <string>
#include <string_view>

namespace ktb {

// Appends `field` as one CSV field: as it is when it holds no comma, quote, CR or LF; otherwise between
// quotes, each quote doubled.
void append_csv_field(std::string& out, std::string_view field);

} // namespace ktb
