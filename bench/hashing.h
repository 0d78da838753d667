#pragma once
#include <string>

namespace ktb::bench {

// Times a folder's walk that reads every file for its content hash against xxh128sum reading the same files,
// the files in the page cache: a gigabyte of files of mixed sizes, made the first time. Returns 0 when its
// checks pass.
int bench_hashing(const std::string& dir);

} // namespace ktb::bench
