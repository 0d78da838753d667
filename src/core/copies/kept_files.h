#pragma once
// The files the records of a catalogue keep from their scans, read record by record straight from the
// entries, each file whose contents line still stands: what duplicates and the copies of a folder compare.
#include "core/catalogue/catalogue.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// A record that keeps what its scan saw.
struct ScannedRecord {
    Row row;                // its short fields, as the view shows them
    std::int64_t lines = 0; // the contents lines its entries stand on
    bool exact = false;  // its entries must be laid against its contents again (another program changed them)
    bool hashed = false; // its scan took the files' hashes
    std::int64_t files = 0; // entries that are no folder, as the scan counted them
};

// One file of a record, its line standing in the contents; valid during the visit.
struct KeptFile {
    std::int64_t folder = -1; // its folder, for RecordFiles::path when read with paths; -1 in the root
    std::string_view name;    // as stored on the medium
    std::int64_t size = 0;
    const ContentHash* hash = nullptr; // null when the scan took none
};

// The records of the catalogue's full view that keep entries, in the view's order; those that keep none go to
// `without`, when given: their files cannot be compared. Reads, never writes.
std::vector<ScannedRecord> scanned_records(Catalogue& catalogue, std::vector<Row>* without = nullptr);

// Reads the files of scanned records through one connection to their catalogue.
class RecordFiles {
public:
    explicit RecordFiles(Catalogue& catalogue) : catalogue_(catalogue) {}

    // Calls `each` for every file of `record` whose size is known and at least `min_size`. With `paths`, the
    // record's folders are kept until the next read, for path().
    void read(const ScannedRecord& record, std::int64_t min_size, bool paths,
              const std::function<void(const KeptFile&)>& each);
    // The path below the medium's root of the file `name` in `folder`, as stored on it ('/' between names),
    // for a file of the record read last with `paths`.
    std::string path(std::int64_t folder, std::string_view name) const;
    // The path of `folder` itself; empty for the root.
    std::string folder_path(std::int64_t folder) const;

private:
    void read_exact(const ScannedRecord& record, std::int64_t min_size, bool paths,
                    const std::function<void(const KeptFile&)>& each);
    void add_folder(std::int64_t key, std::int64_t parent, std::string_view name);
    // Puts the folders read in order of their keys, for the look-ups of the paths.
    void settle_folders();

    Catalogue& catalogue_;
    // The folders of the record read last, side by side with their names in one text: a record may have
    // tens of thousands, read again for each record of "(copies) duplicates, scale set".
    struct Folder {
        std::int64_t key;
        std::int64_t parent;
        std::size_t name_at; // in folder_names_
        std::size_t name_size;
    };
    std::vector<Folder> folders_; // by key once settled; of one key, the last read counts
    std::string folder_names_;
};

} // namespace ktb
