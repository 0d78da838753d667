#include "core/listings/listing_text.h"

#include "core/base/text_device.h"
#include "core/texts/messages.h"

namespace ktb {

namespace {

constexpr int kNumWidth = 5;
constexpr int kBasWidth = 31;
constexpr int kCatWidth = 11;
constexpr int kSumWidth = 12; // capacity and available
constexpr int kStarsBas = 30;
constexpr int kStarsCat = 10;

void pad(std::string& out, std::ptrdiff_t blanks) {
    if (blanks > 0) out.append(static_cast<std::size_t>(blanks), ' ');
}

// A number in decimal, right-aligned in `width` characters, the minus sign within them. Digits taken off a
// negative value stay negative, so the lowest value needs no special case.
template <typename Int> void append_number(std::string& out, Int value, int width) {
    char digits[48];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = value < 0;
    do {
        const int d = static_cast<int>(value % 10);
        *--p = static_cast<char>('0' + (d < 0 ? -d : d));
        value /= 10;
    } while (value != 0);
    if (negative) *--p = '-';
    pad(out, width - (end - p));
    out.append(p, end);
}

// A text cut to `width` characters and filled with blanks up to them; written as UTF-8 straight from the
// UTF-16, as this runs for two fields of every record.
void append_text(std::string& out, const QString& text, int width) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    int chars = 0;
    for (; p < end && chars < width; ++chars) {
        char32_t c = *p++;
        if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = '?'; // half a pair, as Qt's own conversion writes it
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    pad(out, width - chars);
}

} // namespace

void ListingWriter::begin(const QString& title, const QString& header) {
    out_.write_line(title);
    out_.write_line(std::string_view());
    out_.write_line(std::string_view());
    out_.write_line(header);
    out_.write_line(std::string_view());
}

void ListingWriter::add(const Row& row, std::string_view contents) {
    // A field that is empty, or that another tool filled with something other than a number, counts as 0.
    const std::int64_t cap = row.cap.value_or(0);
    const std::int64_t dsp = row.dsp.value_or(0);
    line_.clear();
    append_number(line_, row.num.value_or(0), kNumWidth);
    line_ += ' ';
    append_text(line_, row.bas, kBasWidth);
    append_text(line_, row.cat, kCatWidth);
    append_number(line_, cap, kSumWidth);
    line_ += '\t';
    append_number(line_, dsp, kSumWidth);
    out_.write_line(line_);
    if (kind_ == ListingKind::Detailed && !contents.empty()) {
        out_.write_lines("\t", contents);
        out_.write_line(std::string_view());
    }
    ++count_;
    cap_ += cap;
    dsp_ += dsp;
}

void ListingWriter::finish() {
    out_.write_line(std::string_view());
    line_.clear();
    append_number(line_, count_, kNumWidth);
    line_ += ' ';
    line_.append(kStarsBas, '*');
    line_ += ' ';
    line_.append(kStarsCat, '*');
    line_ += ' ';
    append_number(line_, cap_, kSumWidth);
    line_ += '\t';
    append_number(line_, dsp_, kSumWidth);
    out_.write_line(line_);
}

void write_listing(TextDevice& out, ListingKind kind, const QString& title, const QString& header,
                   Catalogue& catalogue, ViewKind view, const Catalogue::Progress& progress) {
    ListingWriter writer(out, kind);
    writer.begin(title, header);
    catalogue.walk(
        view, kind == ListingKind::Detailed, [&](const WalkedRecord& r) { writer.add(r.row, r.contents); },
        progress);
    writer.finish();
}

void write_listing(TextDevice& out, ListingKind kind, Catalogue& catalogue, ViewKind view, Language lng,
                   const Catalogue::Progress& progress) {
    write_listing(out, kind, catalogue.dir() + catalogue.table(), message(Msg::list_header, lng), catalogue,
                  view, progress);
}

} // namespace ktb
