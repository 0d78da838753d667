#include "core/scan/archive_source.h"

#include "core/scan/archive_library.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <limits>
#include <locale.h>
#include <unordered_map>

namespace ktb {

namespace {

struct ReadFree {
    void operator()(archive* a) const { archive_library().archive_read_free(a); }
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

// The decompressions libarchive has within itself. For the others (lrzip and grzip always, lzop without
// liblzo) it would start that program of the system on the file, which a stranger's file must never make us
// do: each is tried on a reader of its own first, and taken only when libarchive says it needs no program.
void support_own_filters(const ArchiveLibrary& lib, archive* p) {
    for (const auto support :
         {lib.archive_read_support_filter_bzip2, lib.archive_read_support_filter_compress,
          lib.archive_read_support_filter_grzip, lib.archive_read_support_filter_gzip,
          lib.archive_read_support_filter_lrzip, lib.archive_read_support_filter_lz4,
          lib.archive_read_support_filter_lzip, lib.archive_read_support_filter_lzma,
          lib.archive_read_support_filter_lzop, lib.archive_read_support_filter_rpm,
          lib.archive_read_support_filter_uu, lib.archive_read_support_filter_xz,
          lib.archive_read_support_filter_zstd}) {
        const ArchiveHandle trial(lib.archive_read_new());
        if (trial && support(trial.get()) == ARCHIVE_OK) support(p);
    }
}

// The formats of an archive of media. The zip reader that follows the entries one after the other keeps
// nothing per entry, so a million names cost only the names; the one that starts from the central
// directory is tried second, for a zip that does not start with its first entry (a self-extracting one).
ArchiveHandle reader(const ArchiveLibrary& lib, bool zip_from_its_directory) {
    ArchiveHandle a(lib.archive_read_new());
    if (!a) throw std::bad_alloc();
    archive* p = a.get();
    support_own_filters(lib, p);
    if (zip_from_its_directory) {
        lib.archive_read_support_format_zip_seekable(p);
        return a;
    }
    lib.archive_read_support_format_zip_streamable(p);
    lib.archive_read_support_format_7zip(p);
    lib.archive_read_support_format_tar(p);
    lib.archive_read_support_format_cpio(p);
    lib.archive_read_support_format_cab(p);
    lib.archive_read_support_format_rar(p);
    lib.archive_read_support_format_rar5(p);
    lib.archive_read_support_format_iso9660(p);
    return a;
}

std::string reason(const ArchiveLibrary& lib, archive* a) {
    const char* text = lib.archive_error_string(a);
    if (text && *text) return text;
    const int error = lib.archive_errno(a);
    return error > 0 ? std::strerror(error) : "unknown error";
}

constexpr std::size_t kBlock = 64 * 1024;

} // namespace

// Gathers the names into the tree: one node per name, a folder once however often a path names it.
class ArchiveSource::Builder {
public:
    explicit Builder(ArchiveSource& s) : s_(s) { s_.nodes_.push_back(Node{0, 0, 0, true}); }

    void add(std::string_view path, bool folder) {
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
        if (pending.empty()) return;
        if (folder)
            folder_node(parent, pending);
        else
            push(parent, pending, false);
    }

    // Groups each folder's children, a file the archive holds twice once.
    void finish() {
        folders_ = {};
        auto& nodes = s_.nodes_;
        nodes.shrink_to_fit();
        s_.names_.shrink_to_fit();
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
                return s_.name(nodes[a]) < s_.name(nodes[b]);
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
        s_.names_.append(name);
        return static_cast<std::uint32_t>(s_.nodes_.size() - 1);
    }

    ArchiveSource& s_;
    std::unordered_map<std::string, std::uint32_t> folders_; // the parent's number and the name: the folder
    std::string key_;
};

std::unique_ptr<ArchiveSource> ArchiveSource::read(const std::string& file, archive* a,
                                                   const std::atomic<bool>& stop) {
    const ArchiveLibrary& lib = archive_library();
    std::unique_ptr<ArchiveSource> source(new ArchiveSource(file));
    Builder builder(*source);
    archive_entry* entry = nullptr;
    while (!stop.load(std::memory_order_relaxed)) {
        const int r = lib.archive_read_next_header(a, &entry);
        if (r == ARCHIVE_EOF) break;
        if (r == ARCHIVE_RETRY) continue;
        if (r < ARCHIVE_WARN) throw SourceError(WalkFailure{file, 0, Msg::unreadable_medium, reason(lib, a)});
        const char* name = lib.archive_entry_pathname(entry);
        if (!name) name = lib.archive_entry_pathname_utf8(entry);
        // A name no character set gives still stands for its entry.
        builder.add(name ? std::string_view(name) : std::string_view("\xEF\xBF\xBD"),
                    lib.archive_entry_filetype(entry) == AE_IFDIR);
    }
    builder.finish();
    return source;
}

std::unique_ptr<ArchiveSource> ArchiveSource::open(const std::string& file, const std::atomic<bool>& stop) {
    const ArchiveLibrary& lib = library_for(file, archive_library);
    const Utf8Names utf8;
    ArchiveHandle a = reader(lib, false);
    if (lib.archive_read_open_filename(a.get(), file.c_str(), kBlock) != ARCHIVE_OK) {
        const int error = lib.archive_errno(a.get());
        if (error == ENOENT || error == EACCES || error == EISDIR || error == EIO)
            throw SourceError(WalkFailure{file, error, Msg::unreadable_medium, {}});
        a = reader(lib, true);
        if (lib.archive_read_open_filename(a.get(), file.c_str(), kBlock) != ARCHIVE_OK) return nullptr;
        return read(file, a.get(), stop);
    }
    try {
        return read(file, a.get(), stop);
    } catch (const SourceError&) {
        // A zip whose entries cannot be followed one by one (an encrypted one, whose data cannot be passed
        // over unread) may still be read from its central directory.
        if ((lib.archive_format(a.get()) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) throw;
        ArchiveHandle again = reader(lib, true);
        if (lib.archive_read_open_filename(again.get(), file.c_str(), kBlock) != ARCHIVE_OK) throw;
        try {
            return read(file, again.get(), stop);
        } catch (const SourceError&) {
        }
        throw;
    }
}

void ArchiveSource::list(std::uint64_t key, Listing& out) {
    for (std::uint32_t i = first_[key]; i < first_[key + 1]; ++i) {
        const Node& n = nodes_[children_[i]];
        out.add(name(n), n.folder, children_[i]);
    }
}

std::string ArchiveSource::path(std::uint64_t key) const {
    std::vector<std::uint32_t> line;
    for (auto k = static_cast<std::uint32_t>(key); k != 0; k = nodes_[k].parent)
        line.push_back(k);
    std::string out = file_;
    for (auto it = line.rbegin(); it != line.rend(); ++it)
        out.append(1, '/').append(name(nodes_[*it]));
    return out;
}

} // namespace ktb
