#include "core/scan/walk.h"

#include "core/base/directory.h"
#include "core/base/text_fold.h"
#include "core/scan/folder_source.h"
#include "core/scan/tree_source.h"

#include <chrono>
#include <deque>
#include <stdexcept>
#include <vector>

namespace ktb {

namespace {

// The line form of the bytes from `from` on: ASCII letters in lower case, and a line break that a name may
// hold turned into '?', so that one entry always gives one line.
void to_line_form(std::string& s, std::size_t from) {
    for (std::size_t i = from; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        s[i] = c == '\r' || c == '\n' ? '?' : static_cast<char>(ascii_lower(c));
    }
}

// A folder's line form below the root is cut like a line: past kContentsLineLength characters every line
// under it reads the same, and a tree nested very deep keeps no longer texts than that.
void cut_prefix(std::string& prefix) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((static_cast<unsigned char>(prefix[i]) & 0xC0) != 0x80 && chars++ == kContentsLineLength) {
            prefix.resize(i);
            return;
        }
}

} // namespace

Timestamp utc_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    return Timestamp{seconds.count(),
                     static_cast<std::uint32_t>(std::chrono::nanoseconds(since - seconds).count())};
}

void append_contents_line(std::string& out, std::string_view prefix, std::string_view text) {
    const std::size_t start = out.size();
    out.append(prefix);
    out.append(text);
    to_line_form(out, start);
    // The cut counts characters, so it never splits one: the texts are valid UTF-8.
    std::size_t chars = 0;
    for (std::size_t i = start; i < out.size(); ++i) {
        if ((static_cast<unsigned char>(out[i]) & 0xC0) == 0x80) continue;
        if (chars++ == kContentsLineLength) {
            out.resize(i);
            break;
        }
    }
    out.append("\r\n");
}

namespace {

// The walk proper, into `result`; it returns where it stops.
void walk_into(WalkResult& result, TreeSource& source, const std::atomic<bool>& stop,
               const FolderVisit& visit, const EntrySink& sink) {
    struct Pending {
        std::uint64_t key;
        std::string prefix;  // the line form of the folder below the root, ending with '\'
        std::uint32_t entry; // the folder's own entry
    };
    // The folders in the order they were found are the queue: breadth first.
    std::deque<Pending> queue;
    queue.push_back(Pending{TreeSource::kRoot, {}, Entry::kInRoot});
    Listing listing;
    if (!sink) {
        result.contents.reserve(source.size_hint());
        result.entries.reserve(source.entries_hint(), source.names_hint());
    }
    std::string line; // each line in turn, for the sink
    auto stopped = [&] { return result.stopped = stop.load(std::memory_order_relaxed); };

    while (!queue.empty() && !stopped()) {
        const Pending folder = std::move(queue.front());
        queue.pop_front();
        if (visit) visit(result.lines, source.path(folder.key));
        listing.clear();
        try {
            source.list(folder.key, listing);
        } catch (const DirectoryError& e) {
            result.failure = WalkFailure{e.path(), e.error()};
            return;
        } catch (const SourceError& e) {
            result.failure = e.failure();
            return;
        }
        listing.sort();
        for (const Listing::Item& item : listing.items()) {
            if (stopped()) return;
            const std::string_view text = listing.text(item);
            Entry entry = listing.entry(item);
            entry.parent = folder.entry;
            const auto index = static_cast<std::uint32_t>(result.lines);
            if (sink) {
                if (index == Entry::kInRoot) throw std::length_error("too many entries");
                line.clear();
                append_contents_line(line, folder.prefix, text);
                sink(std::string_view(line).substr(0, line.size() - 2), entry);
            } else {
                append_contents_line(result.contents, folder.prefix, text);
                result.entries.add(entry);
            }
            ++result.lines;
            if (!item.folder) continue;
            std::string below = folder.prefix;
            below.append(text.substr(1, text.size() - 2)); // the name without its brackets
            to_line_form(below, folder.prefix.size());
            below += '\\';
            cut_prefix(below);
            queue.push_back(Pending{item.key, std::move(below), index});
        }
    }
}

} // namespace

WalkResult walk_tree(TreeSource& source, const std::atomic<bool>& stop, const FolderVisit& visit,
                     const EntrySink& sink) {
    WalkResult result;
    const Timestamp started = utc_now();
    walk_into(result, source, stop, visit, sink);
    result.medium = source.medium();
    result.medium.scanned = started;
    tally(result.medium, result.entries);
    return result;
}

WalkResult walk_contents(const std::string& root, const std::atomic<bool>& stop, const FolderVisit& visit,
                         const WalkOptions& options) {
    FolderSource source(root, options.hash ? Hashing{&stop, options.hashed} : Hashing{});
    return walk_tree(source, stop, visit);
}

} // namespace ktb
