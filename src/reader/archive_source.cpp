#include "reader/archive_source.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <unistd.h>
#include <unordered_map>

namespace ktb {

namespace {

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<archive, ReadFree>;

// libarchive gives names in the character set of the thread's locale: while it reads, the thread's locale
// is UTF-8 whatever the process runs under, so no name is lost to a conversion.
class Utf8Names {
public:
    Utf8Names() : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
        if (utf8_) before_ = ::uselocale(utf8_);
    }
    ~Utf8Names() {
        if (!utf8_) return;
        ::uselocale(before_);
        ::freelocale(utf8_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t before_ = LC_GLOBAL_LOCALE;
};

// The compressions libarchive undoes itself. One it cannot undo in the library it would hand to a program
// of that name found on the PATH (lrzip, grzip, lzop), saying so by a warning: such a one is not enabled, and
// a file it compressed is no archive Kartabel reads.
void support_own_filters(archive* a) {
    using Support = int (*)(archive*);
    for (const Support support :
         {archive_read_support_filter_bzip2, archive_read_support_filter_compress,
          archive_read_support_filter_gzip, archive_read_support_filter_lzip,
          archive_read_support_filter_lzma, archive_read_support_filter_xz, archive_read_support_filter_lz4,
          archive_read_support_filter_zstd, archive_read_support_filter_lzop, archive_read_support_filter_uu,
          archive_read_support_filter_rpm, archive_read_support_filter_lrzip,
          archive_read_support_filter_grzip}) {
        const ArchiveHandle trial(archive_read_new());
        if (trial && support(trial.get()) == ARCHIVE_OK) support(a);
    }
}

// The formats of an archive of media. The zip reader that follows the entries one after the other keeps
// nothing per entry, so a million names cost only the names; the one that starts from the central
// directory reads a zip whose entries give their sizes only after their data (a jar, any zip written as a
// stream) without inflating them, and one that does not start with its first entry (a self-extracting one).
ArchiveHandle reader(bool zip_from_its_directory) {
    ArchiveHandle a(archive_read_new());
    if (!a) throw std::bad_alloc();
    archive* p = a.get();
    support_own_filters(p);
    if (zip_from_its_directory) {
        archive_read_support_format_zip_seekable(p);
        return a;
    }
    archive_read_support_format_zip_streamable(p);
    archive_read_support_format_7zip(p);
    archive_read_support_format_tar(p);
    archive_read_support_format_cpio(p);
    archive_read_support_format_ar(p);
    archive_read_support_format_cab(p);
    archive_read_support_format_rar(p);
    archive_read_support_format_rar5(p);
    archive_read_support_format_iso9660(p);
    return a;
}

// The first bytes of the file, as many as it has up to `size`.
std::string first_bytes(const std::string& file, std::size_t size) {
    std::string out(size, '\0');
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

// A zip whose entries give their sizes only after their data, as a jar's and any zip written as a stream do:
// the reader that follows the entries one by one must inflate each to find where it ends. The first entry
// that holds data tells, found from the local headers; the empty ones before it (folders) are passed over.
bool zip_of_streamed_entries(const std::string& file) {
    constexpr std::uint16_t kSizesAfterData = 0x0008;
    constexpr int kLookedAt = 4096;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool streamed = false;
    off_t at = 0;
    for (int i = 0; i < kLookedAt; ++i) {
        unsigned char h[30];
        if (::pread(fd, h, sizeof h, at) != static_cast<ssize_t>(sizeof h) ||
            std::memcmp(h, "PK\x03\x04", 4) != 0)
            break;
        auto u16 = [&](int k) { return static_cast<std::uint32_t>(h[k] | h[k + 1] << 8); };
        auto u32 = [&](int k) { return u16(k) | u16(k + 2) << 16; };
        streamed = u16(6) & kSizesAfterData;
        if (streamed || u32(18) != 0) break;
        at += static_cast<off_t>(sizeof h) + u16(26) + u16(28);
    }
    ::close(fd);
    return streamed;
}

// A file that starts with a block of zeros and gives no entry: the tar reader takes it for an empty tar,
// though it is only zeros (an unformatted disk, a file system the image library does not read).
bool only_a_zero_block(const std::string& file, archive* a) {
    if (archive_filter_count(a) > 1) return false; // compressed: an archive, if an empty one
    const std::string start = first_bytes(file, 512);
    return start.size() == 512 && std::all_of(start.begin(), start.end(), [](char c) { return c == 0; });
}

std::string reason(archive* a) {
    const char* text = archive_error_string(a);
    if (text && *text) return text;
    const int error = archive_errno(a);
    return error > 0 ? std::strerror(error) : "unknown error";
}

constexpr std::size_t kBlock = 64 * 1024;

constexpr std::uint8_t kSize = 1, kModified = 2;

// The format as a person names it, and its compression: "zip", "tar+xz".
std::string format_name(archive* a) {
    std::string out;
    switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_CPIO:
        out = "cpio";
        break;
    case ARCHIVE_FORMAT_TAR:
        out = "tar";
        break;
    case ARCHIVE_FORMAT_ISO9660:
        out = "iso9660";
        break;
    case ARCHIVE_FORMAT_ZIP:
        out = "zip";
        break;
    case ARCHIVE_FORMAT_AR:
        out = "ar";
        break;
    case ARCHIVE_FORMAT_CAB:
        out = "cab";
        break;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
        out = "rar";
        break;
    case ARCHIVE_FORMAT_7ZIP:
        out = "7z";
        break;
    default:
        if (const char* name = archive_format_name(a)) out = name;
        break;
    }
    if (archive_filter_count(a) > 1 && archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE)
        if (const char* filter = archive_filter_name(a, 0)) out.append("+").append(filter);
    return out;
}

// The content hash of the data of the entry whose header was read last, `size` bytes long when the header
// says (-1 when it does not): the holes of a sparse entry, and its end past its last block, read as the zeros
// a file has there. Nothing when the data cannot be read (an encrypted entry) or the reading was stopped. A
// failure that leaves no way to the next header ends the reading.
std::optional<ContentHash> hash_data(const std::string& file, archive* a, std::int64_t size,
                                     const Hashing& hashing) {
    static const std::vector<char> zeros(kBlock, 0);
    ContentHasher hasher;
    std::int64_t at = 0;
    const auto read = [&](std::uint64_t bytes) {
        if (hashing.read) hashing.read(bytes);
    };
    const auto zero_fill = [&](std::int64_t to) {
        while (at < to) {
            if (hashing.stop->load(std::memory_order_relaxed)) return false;
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(to - at, kBlock));
            hasher.update(zeros.data(), n);
            at += static_cast<std::int64_t>(n);
            read(n);
        }
        return true;
    };
    for (;;) {
        if (hashing.stop->load(std::memory_order_relaxed)) return std::nullopt;
        const void* block = nullptr;
        std::size_t got = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(a, &block, &got, &offset);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) {
            if (r == ARCHIVE_FATAL)
                throw SourceError(WalkFailure{file, 0, Msg::unreadable_medium, reason(a)});
            return std::nullopt;
        }
        if (offset < at || !zero_fill(offset)) return std::nullopt;
        hasher.update(block, got);
        at += static_cast<std::int64_t>(got);
        read(got);
    }
    if (size >= 0 && !zero_fill(size)) return std::nullopt;
    return hasher.digest();
}
} // namespace

// Gathers the names into the tree: one node per name, a folder once however often a path names it.
class ArchiveSource::Builder {
public:
    explicit Builder(ArchiveSource& s) : s_(s) {
        s_.nodes_.push_back(Node{0, 0, 0, true});
        s_.seen_.push_back(Seen{0, 0, 0, EntryKind::Folder, 0});
    }

    // The node `path` names, made if it is new; nothing for a path that names nothing.
    std::optional<std::uint32_t> add(std::string_view path, bool folder) {
        if (!path.empty() && path.back() == '/') folder = true;
        std::uint32_t parent = 0;
        std::string_view pending;
        // Every part but the last is a folder; an empty part or "." names nothing, ".." is only a name.
        for (std::size_t start = 0; start <= path.size();) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            const std::string_view part = path.substr(start, end - start);
            start = end + 1;
            if (part.empty() || part == ".") continue;
            if (!pending.empty()) parent = folder_node(parent, pending);
            pending = part;
        }
        if (pending.empty()) return std::nullopt;
        if (folder) return folder_node(parent, pending);
        return push(parent, pending, false);
    }

    // Groups each folder's children, a file the archive holds twice once: the later, as an archiver that
    // appends to an archive means it.
    void finish() {
        folders_ = {};
        auto& nodes = s_.nodes_;
        nodes.shrink_to_fit();
        s_.names_.shrink_to_fit();
        s_.seen_.shrink_to_fit();
        const std::size_t n = nodes.size();
        {
            // A node's path is its parent's, a separator and its name; parents come before their children.
            std::vector<std::uint32_t> length(n, 0);
            for (std::size_t i = 1; i < n; ++i) {
                length[i] = std::min<std::uint32_t>(length[nodes[i].parent] + nodes[i].name_size + 1, 1024);
                s_.lines_size_ += length[i] + 3;
            }
        }
        std::vector<std::uint32_t> count(n + 1, 0);
        for (std::size_t i = 1; i < n; ++i)
            ++count[nodes[i].parent + 1];
        for (std::size_t i = 1; i <= n; ++i)
            count[i] += count[i - 1];
        std::vector<std::uint32_t> grouped(n > 0 ? n - 1 : 0);
        {
            std::vector<std::uint32_t> at(count.begin(), count.end() - 1);
            for (std::size_t i = 1; i < n; ++i)
                grouped[at[nodes[i].parent]++] = static_cast<std::uint32_t>(i);
        }
        s_.first_.assign(n + 1, 0);
        s_.children_.clear();
        s_.children_.reserve(grouped.size());
        for (std::size_t p = 0; p < n; ++p) {
            s_.first_[p] = static_cast<std::uint32_t>(s_.children_.size());
            const auto from = grouped.begin() + count[p], to = grouped.begin() + count[p + 1];
            std::sort(from, to, [&](std::uint32_t a, std::uint32_t b) {
                if (nodes[a].folder != nodes[b].folder) return nodes[a].folder;
                const std::string_view na = s_.name(nodes[a]), nb = s_.name(nodes[b]);
                return na != nb ? na < nb : a > b;
            });
            for (auto it = from; it != to; ++it)
                if (s_.children_.size() == s_.first_[p] ||
                    nodes[s_.children_.back()].folder != nodes[*it].folder ||
                    s_.name(nodes[s_.children_.back()]) != s_.name(nodes[*it]))
                    s_.children_.push_back(*it);
        }
        s_.first_[n] = static_cast<std::uint32_t>(s_.children_.size());
    }

private:
    std::uint32_t folder_node(std::uint32_t parent, std::string_view name) {
        key_.assign(reinterpret_cast<const char*>(&parent), sizeof parent);
        key_.append(name);
        const auto found = folders_.find(key_);
        if (found != folders_.end()) return found->second;
        const std::uint32_t node = push(parent, name, true);
        folders_.emplace(key_, node);
        return node;
    }

    std::uint32_t push(std::uint32_t parent, std::string_view name, bool folder) {
        constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
        if (s_.names_.size() + name.size() >= kMax || s_.nodes_.size() >= kMax - 1)
            throw SourceError(WalkFailure{s_.file_, 0, Msg::unreadable_medium, "too many names"});
        s_.nodes_.push_back(Node{parent, static_cast<std::uint32_t>(s_.names_.size()),
                                 static_cast<std::uint32_t>(name.size()), folder});
        // A folder only named by the paths below it has no figure of its own.
        s_.seen_.push_back(Seen{0, 0, 0, folder ? EntryKind::Folder : EntryKind::File, 0});
        s_.names_.append(name);
        return static_cast<std::uint32_t>(s_.nodes_.size() - 1);
    }

    ArchiveSource& s_;
    std::unordered_map<std::string, std::uint32_t> folders_; // the parent's number and the name: the folder
    std::string key_;
};

std::unique_ptr<ArchiveSource> ArchiveSource::read(const std::string& file, archive* a, const Alive& alive,
                                                   const Hashing& hashing) {
    std::unique_ptr<ArchiveSource> source(new ArchiveSource(file));
    source->hashed_ = hashing.asked();
    Builder builder(*source);
    archive_entry* entry = nullptr;
    for (bool first = true;; first = false) {
        if (alive) alive();
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) {
            if (first && only_a_zero_block(file, a)) return nullptr;
            break;
        }
        if (r == ARCHIVE_RETRY) continue;
        if (r < ARCHIVE_WARN) throw SourceError(WalkFailure{file, 0, Msg::unreadable_medium, reason(a)});
        if (first) source->format_ = format_name(a);
        const char* name = archive_entry_pathname(entry);
        if (!name) name = archive_entry_pathname_utf8(entry);
        // A name no character set gives still stands for its entry.
        const std::optional<std::uint32_t> node =
            builder.add(name ? std::string_view(name) : std::string_view("\xEF\xBF\xBD"),
                        archive_entry_filetype(entry) == AE_IFDIR);
        if (!node) continue;
        source->take_header(*node, entry);
        const Seen& seen = source->seen_[*node];
        if (hashing.asked() && seen.kind == EntryKind::File && !archive_entry_hardlink(entry)) {
            const std::int64_t size = (seen.known & kSize) ? seen.size : -1;
            if (const std::optional<ContentHash> hash = hash_data(file, a, size, hashing))
                source->hashes_.emplace_back(*node, *hash);
        }
    }
    builder.finish();
    return source;
}

void ArchiveSource::take_header(std::uint32_t node, archive_entry* entry) {
    Seen& seen = seen_[node];
    seen.known = 0;
    if (!nodes_[node].folder) {
        switch (archive_entry_filetype(entry)) {
        case AE_IFREG:
            seen.kind = EntryKind::File;
            break;
        case AE_IFLNK:
            seen.kind = EntryKind::Link;
            break;
        default:
            // A hard link is a file whose data another entry holds.
            seen.kind = archive_entry_hardlink(entry) ? EntryKind::File : EntryKind::Other;
            break;
        }
    }
    if (archive_entry_mtime_is_set(entry)) {
        seen.seconds = archive_entry_mtime(entry);
        seen.nanoseconds =
            static_cast<std::uint32_t>(std::clamp<long>(archive_entry_mtime_nsec(entry), 0, 999'999'999));
        seen.known |= kModified;
    }
    if (seen.kind == EntryKind::Link) {
        const char* target = archive_entry_symlink(entry);
        if (!target) target = archive_entry_symlink_utf8(entry);
        if (target && *target) {
            // A link's own size is its text's.
            seen.size = static_cast<std::int64_t>(std::strlen(target));
            seen.known |= kSize;
            targets_.emplace_back(node, target);
        }
    } else if (seen.kind == EntryKind::File && !archive_entry_hardlink(entry) &&
               archive_entry_size_is_set(entry)) {
        seen.size = archive_entry_size(entry);
        seen.known |= kSize;
    }
}

Figures ArchiveSource::figures(std::uint32_t node) const {
    const Seen& seen = seen_[node];
    Figures f;
    f.kind = seen.kind;
    if (seen.known & kSize) f.size = seen.size;
    if (seen.known & kModified) f.modified = Timestamp{seen.seconds, seen.nanoseconds};
    const auto by_node = [](const auto& item, std::uint32_t n) { return item.first < n; };
    if (seen.kind == EntryKind::Link) {
        const auto t = std::lower_bound(targets_.begin(), targets_.end(), node, by_node);
        if (t != targets_.end() && t->first == node) f.target = t->second;
    }
    if (seen.kind == EntryKind::File) {
        const auto h = std::lower_bound(hashes_.begin(), hashes_.end(), node, by_node);
        if (h != hashes_.end() && h->first == node) f.hash = h->second;
    }
    return f;
}

Medium ArchiveSource::medium() const {
    Medium m;
    m.kind = MediumKind::Archive;
    m.source = file_;
    m.filesystem = format_;
    m.hashed = hashed_;
    return m;
}

std::unique_ptr<ArchiveSource> ArchiveSource::open(const std::string& file, const Alive& alive,
                                                   const Hashing& hashing) {
    const Utf8Names utf8;
    const bool streamed_zip = zip_of_streamed_entries(file);
    ArchiveHandle a = reader(streamed_zip);
    if (archive_read_open_filename(a.get(), file.c_str(), kBlock) != ARCHIVE_OK) {
        const int error = archive_errno(a.get());
        if (error == ENOENT || error == EACCES || error == EISDIR || error == EIO)
            throw SourceError(WalkFailure{file, error, Msg::unreadable_medium, {}});
        a = reader(!streamed_zip);
        if (archive_read_open_filename(a.get(), file.c_str(), kBlock) != ARCHIVE_OK) return nullptr;
        return read(file, a.get(), alive, hashing);
    }
    try {
        return read(file, a.get(), alive, hashing);
    } catch (const SourceError&) {
        // A zip whose entries cannot be followed one by one (an encrypted one, whose data cannot be passed
        // over unread) may still be read from its central directory.
        if (streamed_zip || (archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) throw;
        ArchiveHandle again = reader(true);
        if (archive_read_open_filename(again.get(), file.c_str(), kBlock) != ARCHIVE_OK) throw;
        try {
            return read(file, again.get(), alive, hashing);
        } catch (const SourceError&) {
        }
        throw;
    }
}

bool ArchiveSource::probe(const std::string& file) {
    const Utf8Names utf8;
    for (const bool from_directory : {false, true}) {
        ArchiveHandle a = reader(from_directory);
        if (archive_read_open_filename(a.get(), file.c_str(), kBlock) != ARCHIVE_OK) continue;
        archive_entry* entry = nullptr;
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF) return !only_a_zero_block(file, a.get());
        if (r >= ARCHIVE_WARN) return true;
    }
    return false;
}

void ArchiveSource::list(std::uint64_t key, Listing& out) {
    for (std::uint32_t i = first_[key]; i < first_[key + 1]; ++i) {
        const Node& n = nodes_[children_[i]];
        out.add(name(n), n.folder, children_[i], figures(children_[i]));
    }
}

std::string ArchiveSource::path(std::uint64_t key) const {
    return shown_path(
        file_, key, [this](std::uint64_t k) { return nodes_[k].parent; },
        [this](std::uint64_t k) { return name(nodes_[k]); });
}

} // namespace ktb
