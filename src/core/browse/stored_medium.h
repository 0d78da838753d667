#pragma once
// A medium read folder by folder from the entries the catalogue keeps, each folder with its totals, through
// a connection of the reader's own. Each read first checks that the medium is still the one opened.
#include "core/browse/medium_source.h"

namespace ktb {

class StoredMedium : public MediumSource {
public:
    // `stamp` is the medium's as it was opened: a read that finds another throws MediumChanged.
    StoredMedium(Catalogue& catalogue, std::int64_t record, const MediumStamp& stamp);

    FolderRead folder(FolderKey key) override;
    std::vector<FolderKey> way_to(FolderKey key) override;
    std::optional<EntryPlace> place_of_line(std::int64_t line) override;

private:
    void check();

    Catalogue& catalogue_;
    std::int64_t record_;
    MediumStamp stamp_;
};

// The stamp of what record `id` keeps of its scan, its contents left out.
MediumStamp scan_stamp(Catalogue& catalogue, std::int64_t id);

} // namespace ktb
