#include "core/records/kept_catalogues.h"

#include <algorithm>

namespace ktb {

std::unique_ptr<Catalogue> KeptCatalogues::take(const QString& path, const sql::Patience& patience) {
    std::unique_ptr<Catalogue> found;
    {
        const std::lock_guard lock(mutex_);
        const auto it =
            std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.path == path; });
        if (it != kept_.end()) {
            found = std::move(it->catalogue);
            kept_.erase(it);
        }
    }
    // A file deleted, moved or replaced since: the connection would read the old one.
    if (found && !found->db().has_moved()) {
        found->db().set_patience(patience);
        return found;
    }
    found.reset();
    return Catalogue::open(path, Catalogue::Access::ReadOnly, patience);
}

void KeptCatalogues::keep(const QString& path, std::unique_ptr<Catalogue> catalogue) {
    if (!catalogue) return;
    // The stop of the search that used it ends with that search.
    catalogue->db().set_patience(sql::Patience{});
    catalogue->db().release_memory();
    const std::lock_guard lock(mutex_);
    kept_.push_back(Kept{path, std::move(catalogue)});
}

void KeptCatalogues::clear() {
    std::vector<Kept> closing;
    {
        const std::lock_guard lock(mutex_);
        closing.swap(kept_);
    }
}

} // namespace ktb
