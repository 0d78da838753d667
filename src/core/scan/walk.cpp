#include "core/scan/walk.h"

#include "core/base/directory.h"
#include "core/base/text_fold.h"

#include <deque>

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

std::string child_path(const std::string& folder, const std::string& name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace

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

WalkResult walk_contents(const std::string& root, const std::atomic<bool>& stop, const FolderVisit& visit) {
    struct Pending {
        std::string path;   // on the disk
        std::string prefix; // the line form of the folder below the root, ending with '\'
    };
    WalkResult result;
    std::deque<Pending> queue;
    queue.push_back(Pending{root, {}});
    std::optional<unsigned long long> device;
    auto stopped = [&] { return result.stopped = stop.load(std::memory_order_relaxed); };

    while (!queue.empty() && !stopped()) {
        const Pending folder = std::move(queue.front());
        queue.pop_front();
        if (visit) visit(result.lines, folder.path);
        std::vector<DirEntry> entries;
        try {
            // The root may be reached through a link, as a chosen folder may; nothing below it is.
            Directory dir(folder.path, !device.has_value());
            if (!device)
                device = dir.device();
            else if (dir.device() != *device)
                continue; // another file system mounted here is another medium: listed, not entered
            entries = dir.read();
        } catch (const DirectoryError& e) {
            result.failure = WalkFailure{e.path(), e.error()};
            break;
        }
        sort_listing(entries);
        for (const DirEntry& e : entries) {
            if (stopped()) return result;
            append_contents_line(result.contents, folder.prefix, e.text);
            ++result.lines;
            if (!e.directory) continue;
            std::string prefix = folder.prefix;
            prefix.append(e.text, 1, e.text.size() - 2); // the name without its brackets
            to_line_form(prefix, folder.prefix.size());
            prefix += '\\';
            queue.push_back(Pending{child_path(folder.path, e.name), std::move(prefix)});
        }
    }
    return result;
}

std::vector<std::string> contents_lines(std::string_view contents) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find("\r\n", start);
        if (end == std::string_view::npos) end = contents.size();
        out.emplace_back(contents.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

} // namespace ktb
