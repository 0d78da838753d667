#pragma once
// The catalogues a search over several of them opened, kept open read-only for the next search: as the person
// types, each search would otherwise open every catalogue again, its schema and its index read anew.
#include "core/catalogue/catalogue.h"

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

namespace ktb {

class KeptCatalogues {
public:
    // The catalogue at `path`, open read-only and waiting as `patience` says: the one kept, while the file
    // is still the one it opened, else opened now. Kept ones are handed to one search at a time.
    std::unique_ptr<Catalogue> take(const QString& path, const sql::Patience& patience);
    // Keeps `catalogue` of `path` for the next search, its cache given back.
    void keep(const QString& path, std::unique_ptr<Catalogue> catalogue);
    // Closes every catalogue kept.
    void clear();

private:
    struct Kept {
        QString path;
        std::unique_ptr<Catalogue> catalogue;
    };
    std::mutex mutex_;
    std::vector<Kept> kept_;
};

} // namespace ktb
