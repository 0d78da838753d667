#pragma once
#include <string>

namespace ktb::bench {

// Browse as a person waits for it: the media table of 10,000 records read, shown and sorted by each column;
// a medium of a million entries, its root shown, any folder opened and its treemap laid out, each read
// through a connection of its own as the window reads them; the memory the models take; then the window's
// own figures, measured by a program of the window's side, with the main window's moves on the catalogue
// `large` with Browse open and closed. Returns 0 when its checks pass.
int bench_browse(const std::string& dir, const std::string& large);

} // namespace ktb::bench
