// Times the detailed text listing of a large catalogue against sqlite3 writing out every contents of the
// same catalogue into a file, which reads the same bytes and does nothing else with them.
#include "bench.h"
#include "busy.h"

#include "core/base/text_file_device.h"
#include "core/catalogue/catalogue.h"
#include "core/listings/listing_text.h"
#include "core/texts/messages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace ktb::bench {

namespace {

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The lines of a file, counted by their ends, and its last line.
std::int64_t count_lines(const std::string& path, std::string& last) {
    const std::int64_t n = text_lines(path);
    std::ifstream end(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = end.tellg();
    const std::streamoff from = size > 512 ? size - 512 : 0;
    end.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    end.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r'))
        tail.pop_back();
    last = tail.substr(tail.find_last_of('\n') + 1);
    return n;
}

// One detailed listing of the catalogue into `out`, as the command writes it less the widget: the gauge's
// value after each record, and the clock that decides when it would repaint.
void write_detailed(Catalogue& catalogue, const std::string& title, const std::string& out) {
    QElapsedTimer since_paint;
    since_paint.start();
    std::int64_t shown = 0;
    TextFileDevice file(QString::fromStdString(out));
    write_listing(file, ListingKind::Detailed, QString::fromStdString(title),
                  message(Msg::list_header, Language::English), catalogue, ViewKind::FullOrdered,
                  [&](std::int64_t done, std::int64_t total) {
                      if (since_paint.elapsed() >= 200) {
                          shown = (done + 1) * 100 / total;
                          since_paint.restart();
                      }
                  });
    file.close();
    if (shown > 100) std::printf("    the gauge went past 100\n");
}

} // namespace

int measure_listing(const std::string& dir, const Shape& shape) {
    const std::string db = catalogue_path(dir, shape);
    const std::string out = dir + table_name(shape) + "_listing.txt";
    // Both write a file in the same folder: the system's writing of it weighs on both alike.
    const std::string dumped_file = dir + table_name(shape) + "_dump.txt";
    const std::string dump =
        "sqlite3 " + quoted(db) + " \"SELECT DSC FROM contents\" > " + quoted(dumped_file);
    // The first run brings the file into the page cache for both.
    int dumped = std::system(dump.c_str());
    const auto catalogue = Catalogue::open(QString::fromStdString(db));
    constexpr int kRounds = 5;
    const IdleAndBusy t = idle_and_busy(
        kRounds,
        [&] {
            std::remove(out.c_str());
            write_detailed(*catalogue, dir + table_name(shape), out);
        },
        [&] {
            std::remove(dumped_file.c_str());
            dumped |= std::system(dump.c_str());
        });

    std::vector<std::string> problems;
    if (dumped != 0) problems.push_back("sqlite3 failed");
    std::string last;
    const std::int64_t lines = count_lines(out, last);
    const std::int64_t want = 5 + shape.records * (shape.lines + 2) + 2;
    if (lines != want)
        problems.push_back("the listing has " + std::to_string(lines) + " lines, not " +
                           std::to_string(want));
    const std::string counted = std::to_string(shape.records) + " ***";
    const std::size_t start = last.find_first_not_of(' ');
    if (start == std::string::npos || last.compare(start, counted.size(), counted) != 0)
        problems.push_back("the totals line does not count every record: " + last);
    std::remove(out.c_str());
    std::remove(dumped_file.c_str());

    std::printf(
        "(%c) detailed text listing %.2f s vs sqlite3 dump of the contents %.2f s = %.2fx (goal 1.5x); "
        "another core busy: %.2f s vs %.2f s = %.2fx (goal 1.5x), best of %d\n",
        shape.tag, t.idle.a, t.idle.b, t.idle.ratio(), t.busy.a, t.busy.b, t.busy.ratio(), kRounds);
    for (const std::string& p : problems)
        std::printf("    check failed: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

} // namespace ktb::bench
