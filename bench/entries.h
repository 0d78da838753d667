#pragma once
#include <string>

namespace ktb::bench {

// What the catalogue takes to keep every entry of a scan: the room an entry takes in the file beyond its
// name, on the tree bench_scan walks, its figures read with lstat; the time its storing adds to the record's;
// and the time and memory a medium of a million entries takes to be stored. Returns 0 when its checks pass.
int bench_entries(const std::string& dir);

} // namespace ktb::bench
