/*
 * Escapes a single CSV field onto the end of a string; separators and line ends are left to the
 * caller.
 */
#include "core/base/csv.h"

namespace ktb {

void append_csv_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace ktb
