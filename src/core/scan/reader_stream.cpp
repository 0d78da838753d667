/*
 * Turns scan records into bytes and back, for the pipe between the reader process and its parent.
 * A stream is a header, then records of a tag, a size and that many bytes of fields, each field
 * again a tag, a size and its bytes. The put functions append to a string on the writing side; on
 * the other, the parser cuts whole records out of the bytes received so far, and a record view
 * looks up or decodes its fields. Both sides must agree on the order and width of what is written
 * here.
 */
#include "core/scan/reader_stream.h"

#include "core/texts/messages.h"

namespace ktb::stream {

namespace {

// Sizes are written seven bits a byte, the lowest first; a byte with its top bit set has another after it.
void put_size(std::string& out, std::size_t n) {
    // 300 goes out as AC 02: its low seven bits, 2C, with the top bit set, then 300 >> 7 = 2.
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

// The size at `at` in `bytes`, moving `at` past it; nothing while its bytes have not all come. `bad` is set
// for a size no record may have.
std::optional<std::size_t> get_size(std::string_view bytes, std::size_t& at, bool& bad) {
    std::size_t n = 0;
    for (std::size_t i = at, shift = 0; i < bytes.size(); ++i, shift += 7) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        // Four bytes hold 28 bits, so a fifth is refused; checking at each byte stops an endless
        // run of top bits early.
        if (n > kMaxRecord || shift > 21) {
            bad = true;
            return std::nullopt;
        }
        if (!(b & 0x80)) {
            // Moved on success alone, so a caller with half a size can try again from the same
            // place.
            at = i + 1;
            return n;
        }
    }
    return std::nullopt;
}

// Messages cross the pipe by name, and a name not known here gives nothing, which makes failure()
// refuse the record.
std::optional<Msg> message_named(std::string_view name) {
    for (int i = 0; i < kMsgCount; ++i)
        if (name == message_name(static_cast<Msg>(i))) return static_cast<Msg>(i);
    return std::nullopt;
}

std::optional<std::int64_t> number_of(std::string_view bytes) {
    if (bytes.size() != 8) return std::nullopt;
    std::uint64_t u = 0;
    // From the last byte down, since the lowest came first: 2C 01 and six zeros give 300, eight FF
    // bytes give -1.
    for (std::size_t i = 8; i-- > 0;)
        u = u << 8 | static_cast<unsigned char>(bytes[i]);
    return static_cast<std::int64_t>(u);
}

// Must count exactly the bytes put_size writes, as put_entry announces its size before writing the
// fields: 1 for 127, 2 for 128.
std::size_t size_bytes(std::size_t n) {
    std::size_t bytes = 1;
    for (; n >= 0x80; n >>= 7)
        ++bytes;
    return bytes;
}

std::size_t field_bytes(std::size_t size) {
    return 1 + size_bytes(size) + size;
}

void put_field(std::string& out, Field field, std::string_view bytes) {
    out += static_cast<char>(field);
    put_size(out, bytes.size());
    out.append(bytes);
}

void put_number(std::string& out, Field field, std::int64_t value) {
    char bytes[8];
    auto u = static_cast<std::uint64_t>(value);
    for (char& b : bytes) {
        b = static_cast<char>(u & 0xFF);
        u >>= 8;
    }
    put_field(out, field, {bytes, sizeof bytes});
}

} // namespace

RecordWriter& RecordWriter::text(Field field, std::string_view bytes) {
    fields_ += static_cast<char>(field);
    put_size(fields_, bytes.size());
    fields_.append(bytes);
    return *this;
}

// Eight bytes, the lowest first.
RecordWriter& RecordWriter::number(Field field, std::int64_t value) {
    put_number(fields_, field, value);
    return *this;
}

// Goes out once, before the first record: the parser looks for it at the start of the stream
// alone.
void put_header(std::string& out) {
    out.append(kMagic);
    out += static_cast<char>(kVersion);
}

void put_record(std::string& out, const RecordWriter& record) {
    out += static_cast<char>(record.tag());
    put_size(out, record.fields().size());
    out.append(record.fields());
}

// Written field by field into the stream: a million entries take no record of their own on the way.
void put_entry(std::string& out, std::string_view line, const ktb::Entry& e) {
    // A tag, one byte of size (8 is below 0x80) and the eight bytes of the number.
    constexpr std::size_t kNumber = 1 + 1 + 8;
    // The two numbers are the parent and the kind, which each entry has. This sum must match the
    // fields put below, under the same conditions, or the parser would cut the next record at the
    // wrong place. A line of 10 bytes and a name of 5, with nothing optional, give 12 + 7 + 20 =
    // 39.
    std::size_t fields = field_bytes(line.size()) + field_bytes(e.name.size()) + 2 * kNumber;
    if (e.size) fields += kNumber;
    if (e.modified) fields += 2 * kNumber;
    if (!e.target.empty()) fields += field_bytes(e.target.size());
    if (e.hash) fields += field_bytes(e.hash->size());
    out += static_cast<char>(Record::Entry);
    put_size(out, fields);
    put_field(out, Field::Line, line);
    put_field(out, Field::Name, e.name);
    put_number(out, Field::Parent, e.parent == ktb::Entry::kInRoot ? -1 : std::int64_t{e.parent});
    put_number(out, Field::Kind, static_cast<std::int64_t>(e.kind));
    if (e.size) put_number(out, Field::Size, *e.size);
    if (e.modified) {
        put_number(out, Field::Modified, e.modified->seconds);
        put_number(out, Field::Nanoseconds, e.modified->nanoseconds);
    }
    if (!e.target.empty()) put_field(out, Field::Target, e.target);
    if (e.hash) put_field(out, Field::Hash, {reinterpret_cast<const char*>(e.hash->data()), e.hash->size()});
}

// The four fields are written even when empty, because failure() refuses a record that lacks one.
RecordWriter failure_record(Record tag, const WalkFailure& failure) {
    RecordWriter r(tag);
    r.text(Field::Path, failure.path)
        .number(Field::Error, failure.error)
        .text(Field::Key, message_name(failure.key))
        .text(Field::Reason, failure.reason);
    return r;
}

// Walks the fields from the start and returns the first with this tag, as a view into the record's
// own bytes. A field that runs past the end gives nothing, just as an absent one does.
std::optional<std::string_view> RecordView::text(Field field) const {
    std::size_t at = 0;
    while (at < fields.size()) {
        const auto tag = static_cast<Field>(fields[at++]);
        bool bad = false;
        const std::optional<std::size_t> size = get_size(fields, at, bad);
        if (!size || *size > fields.size() - at) return std::nullopt;
        if (tag == field) return fields.substr(at, *size);
        at += *size;
    }
    return std::nullopt;
}

std::optional<std::int64_t> RecordView::number(Field field) const {
    const std::optional<std::string_view> bytes = text(field);
    return bytes ? number_of(*bytes) : std::nullopt;
}

std::optional<WalkFailure> RecordView::failure() const {
    const auto path = text(Field::Path);
    const auto error = number(Field::Error);
    const auto key = text(Field::Key);
    const auto reason = text(Field::Reason);
    if (!path || !error || !key || !reason) return std::nullopt;
    const std::optional<Msg> msg = message_named(*key);
    // The number has to fit a small non-negative error code before it is narrowed to int; 0
    // passes, for failures without a system error.
    if (!msg || *error < 0 || *error > 4095) return std::nullopt;
    return WalkFailure{std::string(*path), static_cast<int>(*error), *msg, std::string(*reason)};
}

// In one pass over the fields: a stream holds a million of these.
std::optional<ktb::Entry> RecordView::entry() const {
    std::optional<std::string_view> name, target, hash;
    std::optional<std::int64_t> parent, kind, size, seconds, nanoseconds;
    // These tell a field that came with a wrong length from one that never came: the first refuses
    // the entry, the second leaves the figure unknown.
    bool sized = false, dated = false;
    for (std::size_t at = 0; at < fields.size();) {
        const auto tag = static_cast<Field>(fields[at++]);
        bool bad = false;
        const std::optional<std::size_t> n = get_size(fields, at, bad);
        if (!n || *n > fields.size() - at) return std::nullopt;
        const std::string_view bytes = fields.substr(at, *n);
        at += *n;
        switch (tag) {
        case Field::Name:
            name = bytes;
            break;
        case Field::Target:
            target = bytes;
            break;
        case Field::Hash:
            hash = bytes;
            break;
        case Field::Parent:
            parent = number_of(bytes);
            break;
        case Field::Kind:
            kind = number_of(bytes);
            break;
        case Field::Size:
            sized = true;
            size = number_of(bytes);
            break;
        case Field::Modified:
            dated = true;
            seconds = number_of(bytes);
            break;
        case Field::Nanoseconds:
            nanoseconds = number_of(bytes);
            break;
        default:
            break; // the line, or a field of a newer reader
        }
    }
    // A parent equal to the root marker is refused, since the root travels as -1; what passes fits
    // the 32-bit index. Whether it names a folder already listed is for reader_walk to check,
    // which holds the earlier entries.
    if (!name || !parent || !kind || *kind < 0 || *kind > static_cast<std::int64_t>(EntryKind::Other) ||
        *parent < -1 || *parent >= std::int64_t{ktb::Entry::kInRoot})
        return std::nullopt;
    ktb::Entry e;
    e.name = *name;
    e.parent = *parent < 0 ? ktb::Entry::kInRoot : static_cast<std::uint32_t>(*parent);
    e.kind = static_cast<EntryKind>(*kind);
    if (sized) {
        if (!size || *size < 0) return std::nullopt;
        e.size = size;
    }
    if (dated) {
        // A time needs both its fields; nanoseconds that come without seconds are ignored.
        if (!seconds || !nanoseconds || *nanoseconds < 0 || *nanoseconds > 999'999'999) return std::nullopt;
        e.modified = Timestamp{*seconds, static_cast<std::uint32_t>(*nanoseconds)};
    }
    if (target) e.target = *target;
    if (hash) {
        ContentHash h;
        // Checked before the copy, which would otherwise write past the array for a longer field.
        if (hash->size() != h.size()) return std::nullopt;
        std::copy(hash->begin(), hash->end(), h.begin());
        e.hash = h;
    }
    return e;
}

// Cuts the next whole record out of the pending bytes from `at`, and moves `at` past it. Nothing
// means either that more bytes must come or, with broken_ set, that the stream makes no sense. The
// record is a view into the pending bytes, so it must be used before they change.
std::optional<RecordView> Parser::next(std::size_t& at) {
    const std::string_view bytes(pending_);
    if (!header_) {
        if (bytes.size() < kMagic.size() + 1) {
            // A stream that cannot become the header is no stream of ours, whatever follows.
            if (!kMagic.starts_with(bytes.substr(0, std::min(bytes.size(), kMagic.size())))) broken_ = true;
            return std::nullopt;
        }
        if (!bytes.starts_with(kMagic) || static_cast<std::uint8_t>(bytes[kMagic.size()]) != kVersion) {
            broken_ = true;
            return std::nullopt;
        }
        // Set once the magic and version match, so later calls go straight to the records.
        header_ = true;
        at = kMagic.size() + 1;
    }
    if (at >= bytes.size()) return std::nullopt;
    // A separate position, so that `at` stays on the tag while the record is incomplete and the
    // next call starts it afresh.
    std::size_t from = at + 1;
    bool bad = false;
    const std::optional<std::size_t> size = get_size(bytes, from, bad);
    if (bad) broken_ = true;
    // The size may be there before its fields are; the record then waits until the last of them
    // has come.
    if (!size || *size > bytes.size() - from) return std::nullopt;
    const RecordView r{static_cast<Record>(bytes[at]), bytes.substr(from, *size)};
    at = from + *size;
    return r;
}

} // namespace ktb::stream
