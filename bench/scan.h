#pragma once
#include <string>

namespace ktb::bench {

// Times the walk of a generated tree of 100,000 files in 3,000 folders into contents lines against `find`
// on the same tree, and the memory the walk takes. Returns 0 when its checks pass.
int bench_scan(const std::string& dir);
// The tree bench_scan walks, made the first time: its root, ending with '/'.
std::string scan_tree(const std::string& dir);
// Times the walk of the same tree made into an ext4 image and into a zip against the folder's walk and
// `bsdtar -tf` on the zip, and the memory the zip's walk takes. Returns 0 when its checks pass.
int bench_images(const std::string& dir);

} // namespace ktb::bench
