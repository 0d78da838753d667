#pragma once
// Duplicates: the files held by two or more records, in one catalogue or several. Two files are copies when
// their content hashes are equal, where both have one; where one of them has none, when their names (ASCII
// letters folded) and sizes are equal. A file without a hash joins the files of its name and size: the group
// of their hash when they have one hash among them, else a group of their own. The groups come sorted by the
// room they take beyond one copy.
#include "core/copies/basis.h"
#include "core/records/find_all.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ktb {

// A record that holds some of the files found.
struct CopyRecord {
    int place = 0;       // the catalogue, by its place in the list searched
    std::int64_t id = 0; // the record
    QString number;      // its number as the number field shows it
    QString bas;         // its Files
};

struct DuplicateFile {
    std::uint32_t record = 0; // in Duplicates::records
    std::string path;         // below the medium's root, as stored on it, '/' between names
};

struct DuplicateGroup {
    Basis basis = Basis::Hash;        // NameSize when one of its files matched by name and size alone
    std::int64_t size = 0;            // of each of its files
    std::vector<DuplicateFile> files; // by catalogue, number, then path
    // The room its files take beyond one copy, held to the largest number.
    std::int64_t room() const;
};

// The records of a catalogue that keep no entries, whose files could not be compared.
struct UnenteredRecords {
    int place = 0;
    std::vector<QString> numbers;
};

struct Duplicates {
    std::vector<CopyRecord> records;
    std::vector<DuplicateGroup> groups; // the most room first
    std::vector<SkippedPlace> skipped;  // the catalogues that could not be read, and why
    std::vector<UnenteredRecords> unentered;
    bool stopped = false;
};

struct DuplicatesOptions {
    std::int64_t min_size = 1; // smaller files are left out; empty files all match and take no room
    int busy_ms = 2000;        // how long a catalogue that another program locks is waited for
    int readers = 0; // the threads that read the catalogues; 0: as many as the machine runs, up to 8
};

// Told how far the search is, out of how far it goes.
using CopiesProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The duplicates among the records of every catalogue of `catalogues`, each read through a read-only
// connection of its own. A catalogue that cannot be opened or read is skipped, with its error, and the others
// are searched. `stop`, set from another thread, ends the search soon, with nothing found.
Duplicates find_duplicates(const std::vector<QString>& catalogues, const DuplicatesOptions& options,
                           const std::atomic<bool>& stop, const CopiesProgress& progress = {});

} // namespace ktb
