#pragma once
// The catalogues a search of copies goes through.
#include <QString>
#include <vector>

namespace ktb {

struct Settings;

// The catalogues named, in their order, then, with `every`, each catalogue the settings list that is not
// among them, in the settings' order. A file named twice, however it is named, is searched once.
std::vector<QString> catalogues_searched(const std::vector<QString>& named, const Settings* every);

} // namespace ktb
