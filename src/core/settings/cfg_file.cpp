#include "core/settings/cfg_file.h"

#include "core/base/integer.h"
#include "core/base/native_path.h"
#include "core/base/replacing_file.h"
#include "core/base/text_fold.h"
#include "core/base/text_lines.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace ktb {

namespace {

const QString kDefaultLanguage = QStringLiteral("US");
constexpr qsizetype kRoundWidth = 80; // the threshold is read from at most this many characters
// No line of the file needs more: a path the system takes, its two numbers and room to spare. A longer line
// is passed over as it is read, so a huge file costs no more memory than this.
constexpr qsizetype kLongestLine = 64 * 1024;

std::optional<std::int32_t> int32_of(QStringView text) {
    if (const auto v = parse_integer(text)) return static_cast<std::int32_t>(*v);
    return std::nullopt;
}

// Capacities are divided by the unit, so a unit that is no divisor reads as bytes.
std::int32_t usable_unit(std::int32_t unit) {
    return unit > 0 ? unit : 1;
}

// The two numbers of an entry line read from its end, so that a path may itself hold blanks.
std::optional<CfgEntry> entry_from_end(QStringView line) {
    const qsizetype last = line.lastIndexOf(u' ');
    if (last <= 0) return std::nullopt;
    const qsizetype before = line.lastIndexOf(u' ', last - 1);
    if (before <= 0) return std::nullopt; // no second blank, or nothing left for the path
    const auto unit = int32_of(line.sliced(before + 1, last - before - 1));
    const auto round = int32_of(line.sliced(last + 1));
    if (!unit || !round) return std::nullopt;
    return CfgEntry{line.first(before).toString(), usable_unit(*unit), *round};
}

CfgEntry parse_entry(QStringView line) {
    // Blanks after the threshold are no part of the line's meaning.
    while (line.endsWith(u' '))
        line.chop(1);
    if (auto e = entry_from_end(line)) return *e;
    CfgEntry e;
    const qsizetype first = line.indexOf(u' ');
    if (first <= 0) return e;
    e.cfg_base = line.first(first).toString();
    const QStringView rest = line.sliced(first + 1);
    const qsizetype second = rest.indexOf(u' ');
    if (second < 0) return e;
    e.cfg_unit = usable_unit(int32_of(rest.first(second)).value_or(1));
    e.cfg_round =
        int32_of(rest.sliced(second + 1).first(std::min(kRoundWidth, rest.size() - second - 1))).value_or(0);
    return e;
}

// Takes one line: the first of the file is the language, every later one an entry. A line too long to be
// either counts, as a language unknown or an entry without a path.
void take_line(Settings& s, bool& first, QByteArrayView bytes, bool too_long) {
    // A path is bytes, and need not be UTF-8: it is kept whole to be opened and written back.
    const QString line = too_long ? QString() : path_from_native(bytes);
    if (first) {
        s.lng_code = too_long ? kDefaultLanguage : line;
        first = false;
    } else {
        s.cfg_entries.push_back(parse_entry(line));
    }
}

} // namespace

CfgEntry& Settings::current() {
    if (cfg_current < 1 || cfg_current > cfg_count())
        throw std::logic_error("no current settings entry (number " + std::to_string(cfg_current) + ")");
    return cfg_entries[static_cast<std::size_t>(cfg_current - 1)];
}

Settings read_cfg(QIODevice& in) {
    Settings s;
    bool first = true;
    QByteArray pending;    // the line being read, which a chunk may end part way
    bool too_long = false; // the line being read is past kLongestLine, and no more of it is kept
    const auto take = [&](std::string_view part, bool ended) {
        if (too_long || pending.size() + static_cast<qsizetype>(part.size()) > kLongestLine) {
            too_long = true;
            pending.clear();
        } else {
            pending.append(part.data(), static_cast<qsizetype>(part.size()));
        }
        if (!ended) return;
        take_line(s, first, pending, too_long);
        pending.clear();
        too_long = false;
    };
    LineSplitter lines;
    char chunk[65536];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0) {
            // A line cut short by the error is not trusted; the language falls back as for no file.
            if (first) s.lng_code = kDefaultLanguage;
            return s;
        }
        if (got == 0) break;
        lines.feed(std::string_view(chunk, static_cast<std::size_t>(got)), take);
    }
    // A last line without its line end still counts; a final line end adds nothing.
    if (!pending.isEmpty() || too_long) take_line(s, first, pending, too_long);
    return s;
}

Settings read_cfg(const QString& cfg_file) {
    QFile f;
    const int fd = ::open(native_path(cfg_file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) ::close(fd);
        Settings s;
        s.lng_code = kDefaultLanguage;
        return s;
    }
    return read_cfg(f);
}

void write_cfg(const QString& cfg_file, const Settings& s) {
    QByteArray out = native_path(s.lng_code) + "\r\n";
    for (const CfgEntry& e : s.cfg_entries) {
        if (e.cfg_base.isEmpty()) continue;
        out += native_path(e.cfg_base) + ' ' + QByteArray::number(e.cfg_unit) + ' ' +
               QByteArray::number(e.cfg_round) + "\r\n";
    }
    ReplacingFile f(native_path(cfg_file), cfg_file);
    f.write(std::string_view(out.constData(), static_cast<std::size_t>(out.size())));
    // The settings are all the program keeps of its own: on the disk before they replace the old ones.
    f.commit(true);
}

int find_cfg_entry(const Settings& s, const QString& path) {
    const QString wanted = fold_upper_ascii(path);
    int found = 0;
    for (int i = 1; i <= s.cfg_count(); ++i)
        if (fold_upper_ascii(s.cfg_entries[static_cast<std::size_t>(i - 1)].cfg_base) == wanted) found = i;
    return found;
}

} // namespace ktb
