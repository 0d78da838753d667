#pragma once
// What the reader of images and archives tells its parent on a pipe: a header with the stream's version, then
// records. A record is a tag, its size and its fields; a field is a tag, its size and its bytes. A reader may
// add records and fields that its parent does not know yet, which the parent passes over; a change that an
// older parent would misread takes a new version.
#include "core/base/volumes.h"
#include "core/catalogue/entries.h"
#include "core/scan/walk_failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ktb::stream {

inline constexpr std::string_view kMagic = "KTBREAD";
inline constexpr std::uint8_t kVersion = 1;
// The largest record either side takes: a line, a path shown or a reason is far smaller.
inline constexpr std::size_t kMaxRecord = 1 << 20;

enum class Record : std::uint8_t {
    Entry = 'E', // one entry of the walk, in the walk's order: Line, and what the source knows of it: Name,
                 // Parent, Kind, and those of Size, Modified, Nanoseconds, Target and Hash it gives
    Progress = 'P', // the reader is alive and where it is: Lines, Folder, and Bytes once files are hashed
    Medium = 'M',   // the medium's figures: Total, Free (space); Kind, Filesystem, Label, Uuid (walk)
    Note = 'N',     // a part of the medium that was not read, the rest being read: as Failure
    Failure = 'F',  // why the reading stopped: Path, Error, Key, Reason
    End = 'Z',      // the stream is whole: Lines, the count of entries sent
    Expect = 'X',   // what the walk will send, where the source knows it first: Lines (its entries), Total
                    // (the bytes of their lines), Size (the bytes of their names)
};

enum class Field : std::uint8_t {
    Line = 'l',        // the contents line, without its line end
    Lines = 'n',       // a count of lines
    Folder = 'f',      // a folder's path as a person reads it
    Total = 't',       // bytes
    Free = 'v',        // bytes
    Path = 'p',        // what a failure names
    Error = 'e',       // the system's errno value
    Key = 'k',         // the message's name in the catalogue ("msg_unreadable_medium")
    Reason = 'r',      // the library's own words
    Name = 'a',        // an entry's name as stored on the medium
    Parent = 'i',      // the place in the walk of the folder an entry is in; -1 for the root
    Kind = 'c',        // an entry's EntryKind, or the medium's MediumKind
    Size = 'z',        // bytes
    Modified = 'd',    // whole seconds since 1970 (UTC)
    Nanoseconds = 'o', // after them
    Target = 'g',      // a link's text
    Hash = 'h',        // the 16 bytes of a content hash
    Bytes = 'b',       // the bytes read for the hashes so far
    Filesystem = 'y',  // the file system's type
    Label = 'q',       // the medium's label
    Uuid = 'w',        // its UUID or serial number
};

// One record being written: its fields one after the other.
class RecordWriter {
public:
    explicit RecordWriter(Record tag) : tag_(tag) {}
    RecordWriter& text(Field field, std::string_view bytes);
    RecordWriter& number(Field field, std::int64_t value);
    Record tag() const { return tag_; }
    const std::string& fields() const { return fields_; }

private:
    Record tag_;
    std::string fields_;
};

// Appends the stream's header to `out`.
void put_header(std::string& out);
// Appends a record to `out`.
void put_record(std::string& out, const RecordWriter& record);
// Appends an entry record of one line and what the source knows of its entry, the record the stream holds
// most of.
void put_entry(std::string& out, std::string_view line, const ktb::Entry& entry);
// The records of a failure, or of a note.
RecordWriter failure_record(Record tag, const WalkFailure& failure);

// One record read, its fields looked up by their tag.
struct RecordView {
    Record tag;
    std::string_view fields;

    std::optional<std::string_view> text(Field field) const;
    std::optional<std::int64_t> number(Field field) const;
    // The failure a Failure or Note record holds; nothing when its fields make no sense.
    std::optional<WalkFailure> failure() const;
    // The entry an Entry record holds, its texts in the record; nothing when a reader that gives no figures
    // wrote it, or when they make no sense (a kind unknown, a figure of the wrong size).
    std::optional<ktb::Entry> entry() const;
};

// Reads the stream as its bytes come, in pieces of any size.
class Parser {
public:
    // Hands each whole record to `each`, which returns false for a record that makes no sense. Returns false
    // once the stream makes no sense, and stays so.
    template <class Each> bool feed(std::string_view bytes, Each&& each) {
        if (broken_) return false;
        pending_.append(bytes);
        std::size_t at = 0;
        while (const std::optional<RecordView> r = next(at))
            if (!each(*r)) broken_ = true;
        pending_.erase(0, at);
        return !broken_;
    }
    // True when no part of a record waits for the rest of its bytes.
    bool at_record_end() const { return pending_.empty(); }

private:
    std::optional<RecordView> next(std::size_t& at);

    std::string pending_;
    bool header_ = false;
    bool broken_ = false;
};

} // namespace ktb::stream
