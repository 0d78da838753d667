#pragma once
// Which files of a folder the contents of the records name: a file matches a contents line whose last name
// (the part after its last backslash) equals the file's name, both with the ASCII letters in lower case.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

// What a verification lists, as UTF-8 texts.
struct VerifyLists {
    // "name - number" for each contents line naming a file (once for each file of that name), records in
    // the view's order, the lines of a record in their order.
    std::vector<std::string> match;
    // The files no line names, in lower case, in the order of the file list.
    std::vector<std::string> fail;
    bool operator==(const VerifyLists&) const = default;
};

// Matches the contents of many records against the names of a folder in one pass, the records coming in any
// order. Each contents line costs a hash of its last sixteen bytes and one read of a small filter, however
// many names there are; only the few lines that get past the filter are looked up in the table of the names.
// The benchmark's line "verify 10000 files: go vs find" needs it: cutting each line at its last backslash and
// looking the name up in a hash table, the plain way, takes five times as long as that search (goal 1.5);
// the tests hold it against the plain comparison of every line with every file.
class DirectoryMatch {
public:
    // `files`: the names of the file list, in its order.
    explicit DirectoryMatch(const std::vector<std::string>& files);

    // The contents of the record at `place` in the view's order; each record is added once.
    void add_record(std::size_t place, std::string_view contents);
    // The lists, with the number of the record at each place as `number_at` gives it.
    VerifyLists lists(const std::function<std::string(std::size_t place)>& number_at) const;
    // The same lists with `match` sorted as text (sort_as_text), as the list box shows it: sorted by name
    // and, for each name, by number, without a sort of all the texts (lists() then sort_as_text(), the plain
    // way, puts the line "verify 10000 files" at 1.7 times its search, past its goal of 1.5).
    VerifyLists sorted_lists(const std::function<std::string(std::size_t place)>& number_at) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    // The name that `name`, whose hash is `hash`, equals with its ASCII letters folded; kNone when none does.
    std::uint32_t lookup(std::uint64_t hash, std::string_view name) const;
    // Looks up the line of `contents` that ends at `end`, whose hash is `hash`, past the filter: `size` is
    // the size of its last name as its last bytes tell it.
    void add_line(std::string_view contents, std::size_t end, std::size_t size, std::uint64_t hash);
    // The files no line names, in list order.
    std::vector<std::string> not_found() const;

    std::vector<std::string> names_;   // the distinct names, in lower case
    std::vector<std::uint32_t> count_; // how many files carry each name
    struct Slot {
        std::uint32_t tag = 0;  // the high half of the name's hash
        std::uint32_t name = 0; // the name's index + 1; 0 for an empty slot
    };
    std::vector<Slot> slots_; // open addressing on the low bits of the hash
    std::size_t mask_ = 0;
    // A filter of two bits for each name, both in one word of it, so that a line costs one read of it: the
    // word from the high bits of the name's hash, the two bits from its low ones. A name's hash is the one
    // that the last sixteen bytes of a line ending with it give.
    static std::size_t filter_word(std::uint64_t hash, std::size_t mask) { return (hash >> 40) & mask; }
    static std::uint64_t filter_bits(std::uint64_t hash) {
        return (std::uint64_t{1} << (hash & 63)) | (std::uint64_t{1} << ((hash >> 6) & 63));
    }
    std::vector<std::uint64_t> filter_;
    std::size_t filter_mask_ = 0;          // words - 1
    std::vector<std::uint32_t> file_name_; // the name of each file, in list order
    std::vector<bool> named_;              // a line names it

    struct Record {
        std::size_t place;
        std::size_t first_hit, end_hit;
    };
    std::vector<Record> records_;     // the records that name a file, in the order added
    std::vector<std::uint32_t> hits_; // the name each matching line gives, record after record
};

// Sorts texts as a sorted list box shows them: by their characters' codes, so "x - 10" comes before "x - 9".
void sort_as_text(std::vector<std::string>& texts);

} // namespace ktb
