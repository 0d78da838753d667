/*
 * Merges the named paths and those of the settings into one list, dropping empty ones and keeping
 * the first spelling of each file.
 */
#include "core/copies/copy_places.h"

#include "core/settings/cfg_file.h"

#include <QFileInfo>
#include <set>

namespace ktb {

std::vector<QString> catalogues_searched(const std::vector<QString>& named, const Settings* every) {
    std::vector<QString> out;
    std::set<QString> seen;
    const auto add = [&](const QString& path) {
        if (path.isEmpty()) return;
        // The same file, however it is named.
        const QFileInfo fi(path);
        const QString canonical = fi.canonicalFilePath();
        // Qt's canonical path is empty for a file that does not exist; without the absolute path
        // in its place, all missing files would count as one.
        if (seen.insert(canonical.isEmpty() ? fi.absoluteFilePath() : canonical).second) out.push_back(path);
    };
    for (const QString& path : named)
        add(path);
    if (every)
        for (const CfgEntry& e : every->cfg_entries)
            add(e.cfg_base);
    return out;
}

} // namespace ktb
