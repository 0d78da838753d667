#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ktb::bench {

// The scale set: 40 catalogues of 50 records of 25,000 lines, 50 million lines, made by the generator the
// first time, four at a time, their lines also in one text file and, where plocate is installed, in a
// plocate database. Times Find all over every catalogue and ktb find --every (a text found nowhere, a rare
// one, a common one's first row, one line in each of 1,129 records) against grep -c -i -F and plocate -i -c
// over the same lines, the room the search index takes, its building, what it adds to a Post of a record of
// 25,000 lines and to a bulk update, and the memory of Find all over the 40. Returns 0 when its checks pass.
int measure_scale(const std::string& dir);

// The parts run in processes of their own: "--make-scale DIR N" makes catalogue N, "--scale-memory DIR"
// runs Find all over the set and prints its peak memory. Returns -1 when `args` name neither.
int scale_child(const std::vector<std::string_view>& args);

} // namespace ktb::bench
