#pragma once
#include <string>

namespace ktb::bench {

// Copies across media at scale: the duplicates over a scale set of fifty million entries and over a
// catalogue of a hundred thousand files, each in a process of its own for its memory; the copies of a folder
// of 10,000 files (1 GB) against xxh128sum over the same files; and what a rescan of a medium of a million
// entries changed. The data is made the first time, in files of its own under `dir`. Returns 0 when its
// checks pass.
int bench_copies(const std::string& dir);

// The measuring process: "duplicates-scale" or "duplicates-small", over the catalogues made under `dir`.
int copies_child(const std::string& what, const std::string& dir);

} // namespace ktb::bench
