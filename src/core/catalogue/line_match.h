#pragma once
// What the entries of a scan are laid against: the contents lines, told apart from the lines of another
// version of the same contents.
#include <cstdint>
#include <string_view>
#include <vector>

namespace ktb {

// A digest of contents as stored, to notice that they are no longer what the entries were laid against.
std::uint64_t contents_digest(std::string_view contents);

// The lines of `contents`, as every part of the program reads them.
std::vector<std::string_view> contents_lines_of(std::string_view contents);

// Where each of `before`'s lines stands in `after`: the index of the same line there, or -1 when it no longer
// stands anywhere in it. Lines that came in their place, or moved, are found by their text; of lines alike,
// the first keeps the first place.
std::vector<std::int64_t> match_lines(const std::vector<std::string_view>& before,
                                      const std::vector<std::string_view>& after);

} // namespace ktb
