#include "core/listings/listing_text.h"

#include "core/base/text_device.h"
#include "core/base/write_behind.h"
#include "core/texts/messages.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace ktb {

namespace {

constexpr int kNumWidth = 5;
constexpr int kBasWidth = 31;
constexpr int kCatWidth = 11;
constexpr int kSumWidth = 12; // capacity and available
constexpr int kStarsBas = 30;
constexpr int kStarsCat = 10;

// Room for a record line: two texts of at most 42 characters of four bytes, three numbers and the blanks.
constexpr std::size_t kLineRoom = 512;

// Blanks up to `width` before a field of `size` characters.
char* pad(char* out, std::ptrdiff_t blanks) {
    if (blanks <= 0) return out;
    std::memset(out, ' ', static_cast<std::size_t>(blanks));
    return out + blanks;
}

// A number in decimal, right-aligned in `width` characters, the minus sign within them.
char* put_number(char* out, std::int64_t value, int width) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out = pad(out, width - (end - digits));
    std::memcpy(out, digits, static_cast<std::size_t>(end - digits));
    return out + (end - digits);
}

// A total, which may pass the 64 bits of a field: its digits beyond the last eighteen come first.
char* put_number(char* out, ListingWriter::Sum value, int width) {
    constexpr std::int64_t kLow = 1'000'000'000'000'000'000; // 10^18
    if (value >= std::numeric_limits<std::int64_t>::min() &&
        value <= std::numeric_limits<std::int64_t>::max())
        return put_number(out, static_cast<std::int64_t>(value), width);
    // Beyond 64 bits the high part is never 0, so it carries the sign; it fits 64 bits for any count of
    // 64-bit values a catalogue holds.
    char digits[48];
    char* end = std::to_chars(digits, digits + 24, static_cast<std::int64_t>(value / kLow)).ptr;
    const std::int64_t low = static_cast<std::int64_t>(value % kLow);
    char low_digits[24];
    const char* low_end = std::to_chars(low_digits, low_digits + sizeof low_digits, low < 0 ? -low : low).ptr;
    const auto low_size = static_cast<std::size_t>(low_end - low_digits);
    std::memset(end, '0', 18 - low_size);
    std::memcpy(end + 18 - low_size, low_digits, low_size);
    end += 18;
    out = pad(out, width - (end - digits));
    std::memcpy(out, digits, static_cast<std::size_t>(end - digits));
    return out + (end - digits);
}

// A text cut to `width` characters and filled with blanks up to them; written as UTF-8 straight from the
// UTF-16, as this runs for two fields of every record.
char* put_text(char* out, const QString& text, int width) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    int chars = 0;
    for (; p < end && chars < width; ++chars) {
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = '?'; // half a pair, as Qt's own conversion writes it
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return pad(out, width - chars);
}

} // namespace

ListingWriter::ListingWriter(TextDevice& out, ListingKind kind)
    : out_(out), kind_(kind), shaped_(kind == ListingKind::Detailed && !out.line_end().empty()) {}

Catalogue::Shape ListingWriter::contents_shape() const {
    if (!shaped_) return {};
    // The device's line end is copied: the shape may run in another thread.
    return [eol = std::string(out_.line_end())](std::string_view stored, ByteBuffer& out) {
        append_lines(out, "\t", stored, eol);
    };
}

void ListingWriter::begin(const QString& title, const QString& header) {
    out_.write_line(title);
    out_.write_line(std::string_view());
    out_.write_line(std::string_view());
    out_.write_line(header);
    out_.write_line(std::string_view());
}

void ListingWriter::add(const Row& row, std::string_view contents, const std::shared_ptr<const void>& keep) {
    // A field that is empty, or that another tool filled with something other than a number, counts as 0.
    const std::int64_t cap = row.cap.value_or(0);
    const std::int64_t dsp = row.dsp.value_or(0);
    char line[kLineRoom];
    char* p = put_number(line, row.num.value_or(0), kNumWidth);
    *p++ = ' ';
    p = put_text(p, row.bas, kBasWidth);
    p = put_text(p, row.cat, kCatWidth);
    p = put_number(p, cap, kSumWidth);
    *p++ = '\t';
    p = put_number(p, dsp, kSumWidth);
    out_.write_line(std::string_view(line, static_cast<std::size_t>(p - line)));
    if (kind_ == ListingKind::Detailed && !contents.empty()) {
        if (shaped_)
            out_.write_shaped(contents, keep);
        else
            out_.write_lines("\t", contents);
        out_.write_line(std::string_view());
    }
    ++count_;
    cap_ += cap;
    dsp_ += dsp;
}

void ListingWriter::finish() {
    out_.write_line(std::string_view());
    char line[kLineRoom];
    char* p = put_number(line, count_, kNumWidth);
    *p++ = ' ';
    p = std::fill_n(p, kStarsBas, '*');
    *p++ = ' ';
    p = std::fill_n(p, kStarsCat, '*');
    *p++ = ' ';
    p = put_number(p, cap_, kSumWidth);
    *p++ = '\t';
    p = put_number(p, dsp_, kSumWidth);
    out_.write_line(std::string_view(line, static_cast<std::size_t>(p - line)));
}

void write_listing(TextDevice& out, ListingKind kind, const QString& title, const QString& header,
                   Catalogue& catalogue, ViewKind view, const Catalogue::Progress& progress) {
    ListingWriter writer(out, kind);
    writer.begin(title, header);
    catalogue.walk(
        view, kind == ListingKind::Detailed,
        [&](const WalkedRecord& r) { writer.add(r.row, r.contents, r.keep); }, progress,
        writer.contents_shape());
    writer.finish();
}

void write_listing(TextDevice& out, ListingKind kind, Catalogue& catalogue, ViewKind view, Language lng,
                   const Catalogue::Progress& progress) {
    write_listing(out, kind, catalogue.dir() + catalogue.table(), message(Msg::list_header, lng), catalogue,
                  view, progress);
}

} // namespace ktb
