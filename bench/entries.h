#pragma once
#include <string>

namespace ktb::bench {

// What the catalogue takes to keep every entry of a scan: the room an entry takes in the file beyond its
// name, on the tree bench_scan walks; the time its storing adds to the record's; the time and memory a medium
// of a million entries takes to be stored, and to be scanned by ktb, walk and store. Returns 0 when its
// checks pass.
int bench_entries(const std::string& dir);
// Scans `medium` with ktb scan --new into a new catalogue and prints the seconds it took and the peak of ktb
// and its reader, in kilobytes; returns 0 when it scanned. Run in a process of its own.
int scan_with_ktb(const std::string& catalogue, const std::string& medium);

} // namespace ktb::bench
