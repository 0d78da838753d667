// Go of Tools > Verify directory as a person waits for it: a folder of 10,000 files, half of them named in
// the large catalogue's contents, against the Find that searches every contents line of the same catalogue.
#include "verify.h"
#include "busy.h"

#include "core/base/text_fold.h"
#include "core/catalogue/query.h"
#include "core/records/navigation.h"
#include "core/verify/file_list.h"
#include "core/verify/verify_view.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace ktb::bench {

namespace {

constexpr std::size_t kNamed = 5'000;  // files whose name some contents line gives
constexpr std::size_t kAbsent = 5'000; // files no line names

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The names of files spread over the whole catalogue: one line of every few records, its last name, every
// third in capitals as another system may spell it; then names that no line holds (no word has a q).
std::vector<std::string> folder_names(Catalogue& catalogue, const Shape& shape) {
    std::set<std::string> named;
    const std::int64_t every =
        std::max<std::int64_t>(1, shape.records / static_cast<std::int64_t>(kNamed) / 2);
    std::int64_t seen = 0;
    catalogue.walk(ViewKind::FullUnordered, true, [&](const WalkedRecord& r) {
        if (named.size() >= kNamed || seen++ % every != 0) return;
        std::string_view contents = r.contents;
        for (int skip = static_cast<int>(seen % 7); skip > 0 && contents.find('\n') != std::string_view::npos;
             --skip)
            contents.remove_prefix(contents.find('\n') + 1);
        std::string_view line = contents.substr(0, contents.find('\r'));
        line = line.substr(line.rfind('\\') == std::string_view::npos ? 0 : line.rfind('\\') + 1);
        if (!line.empty() && line.front() != '[') named.emplace(line);
    });
    std::vector<std::string> out;
    for (const std::string& n : named) {
        std::string name = n;
        if (out.size() % 3 == 0)
            for (char& c : name)
                c = static_cast<char>(ascii_upper(static_cast<unsigned char>(c)));
        out.push_back(std::move(name));
    }
    char buf[32];
    for (std::size_t i = 0; i < kAbsent; ++i) {
        std::snprintf(buf, sizeof buf, "absent_%05zu.kzq", i);
        out.emplace_back(buf);
    }
    return out;
}

bool generated(const std::string& marker, std::size_t files) {
    std::ifstream in(marker);
    std::size_t n = 0;
    return in >> n && n == files;
}

void generate(const std::string& folder, const std::string& marker, const std::vector<std::string>& names) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const std::string& n : names) {
        const std::string path = folder + n;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot create " + path);
        ::close(fd);
    }
    std::ofstream(marker) << names.size() << '\n';
}

// Go less its widgets: the file list read, every contents matched with the gauge's value worked out after
// each record as the command does, and the found lines in text order.
VerifyLists go(Catalogue& catalogue, const Query& view, const std::string& folder) {
    std::vector<std::string> files;
    for (const DirEntry& e : list_files(folder))
        files.push_back(e.text);
    QElapsedTimer since_paint;
    since_paint.start();
    std::int64_t shown = 0;
    return verify_view(catalogue, view, files, [&](std::int64_t done, std::int64_t total) {
        const std::int64_t value = std::min<std::int64_t>(100, (done + 1) * 100 / total);
        if (value != shown && since_paint.elapsed() >= 200) {
            shown = value;
            since_paint.restart();
        }
    });
}

} // namespace

int measure_verify(const std::string& dir, const Shape& shape) {
    const auto catalogue = Catalogue::open(QString::fromStdString(catalogue_path(dir, shape)));
    const std::string folder = dir + "verify_" + table_name(shape) + "/";
    const std::string marker = dir + "verify_" + table_name(shape) + ".done";
    const auto gen_start = std::chrono::steady_clock::now();
    const bool made = !generated(marker, kNamed + kAbsent);
    if (made) generate(folder, marker, folder_names(*catalogue, shape));
    std::printf("(%c) verify folder %s in %.1f s\n", shape.tag, made ? "generated" : "checked and reused",
                seconds_since(gen_start));

    Query view;
    view.open(*catalogue, ViewKind::FullOrdered);
    // Two characters found nowhere: the search index cannot answer them, so this Find reads every contents
    // line, as verification does.
    const QString absent = QStringLiteral("zq");
    // The first Find brings the catalogue into the page cache for both.
    view.first();
    find_from_current(view, absent);
    VerifyLists lists;
    bool found = false;
    constexpr int kRounds = 3;
    const IdleAndBusy t = idle_and_busy(
        kRounds, [&] { lists = go(*catalogue, view, folder); },
        [&] {
            view.first();
            found |= find_from_current(view, absent).has_value();
        });

    std::vector<std::string> problems;
    if (found) problems.push_back("find found the absent text");
    // Every file named in the contents is found, every other one is not.
    if (lists.fail.size() != kAbsent ||
        !std::all_of(lists.fail.begin(), lists.fail.end(),
                     [](const std::string& f) { return f.starts_with("absent_"); }))
        problems.push_back(std::to_string(lists.fail.size()) + " files not found, expected the " +
                           std::to_string(kAbsent) + " absent ones");
    if (lists.match.size() < kNamed) problems.push_back("fewer lines found than files named");
    if (!std::is_sorted(lists.match.begin(), lists.match.end())) problems.push_back("found lines not sorted");

    std::printf(
        "(%c) verify %zu files: go %.2f s vs find %.2f s = %.2fx (goal 1.5x); another core busy: %.2f s "
        "vs %.2f s = %.2fx (goal 1.5x); %zu lines found, %zu files not found, best of %d\n",
        shape.tag, kNamed + kAbsent, t.idle.a, t.idle.b, t.idle.ratio(), t.busy.a, t.busy.b, t.busy.ratio(),
        lists.match.size(), lists.fail.size(), kRounds);
    for (const std::string& p : problems)
        std::printf("    check failed: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace ktb::bench
