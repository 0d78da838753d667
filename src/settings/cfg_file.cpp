#include "settings/cfg_file.h"

#include "toolkit/text_fold.h"

#include <QFile>
#include <QSaveFile>

#include <limits>
#include <stdexcept>
#include <string>

namespace ktb {

namespace {

const QString kDefaultLanguage = QStringLiteral("US");
constexpr qsizetype kRoundWidth = 80; // the threshold is read from at most this many characters

// The two numbers of an entry line read from its end, so that a path may itself hold blanks.
std::optional<CfgEntry> entry_from_end(const QString& line) {
    const qsizetype last = line.lastIndexOf(u' ');
    if (last <= 0) return std::nullopt;
    const qsizetype before = line.lastIndexOf(u' ', last - 1);
    if (before <= 0) return std::nullopt; // no second blank, or nothing left for the path
    const auto unit = valid_integer(line.mid(before + 1, last - before - 1));
    const auto round = valid_integer(line.mid(last + 1));
    if (!unit || !round) return std::nullopt;
    return CfgEntry{line.left(before), *unit, *round};
}

CfgEntry parse_entry(const QString& line) {
    if (auto e = entry_from_end(line)) return *e;
    CfgEntry e;
    const qsizetype first = line.indexOf(u' ');
    if (first <= 0) return e;
    e.cfg_base = line.left(first);
    const QString rest = line.mid(first + 1);
    const qsizetype second = rest.indexOf(u' ');
    if (second < 0) return e;
    e.cfg_unit = valid_integer(rest.left(second)).value_or(1);
    e.cfg_round = valid_integer(rest.mid(second + 1, kRoundWidth)).value_or(0);
    return e;
}

// Takes one line off `s`: the first of the file is the language, every later one an entry.
void take_line(Settings& s, bool& first, QByteArrayView bytes) {
    if (bytes.endsWith('\r')) bytes.chop(1);
    const QString line = QString::fromUtf8(bytes);
    if (first) {
        s.lng_code = line;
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

std::optional<std::int32_t> valid_integer(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == n) return std::nullopt;
    // The range reaches one further below zero than above it.
    const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min())
                                        : std::int64_t(std::numeric_limits<std::int32_t>::max());
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

Settings read_cfg(QIODevice& in) {
    Settings s;
    bool first = true;
    QByteArray pending;
    char chunk[4096];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got < 0) {
            // A line cut short by the error is not trusted; the language falls back as for no file.
            if (first) s.lng_code = kDefaultLanguage;
            return s;
        }
        if (got == 0) break;
        pending.append(chunk, static_cast<qsizetype>(got));
        qsizetype start = 0;
        for (qsizetype lf; (lf = pending.indexOf('\n', start)) >= 0; start = lf + 1)
            take_line(s, first, QByteArrayView(pending).sliced(start, lf - start));
        pending.remove(0, start);
    }
    // A last line without its line end still counts; a final line end adds nothing.
    if (!pending.isEmpty()) take_line(s, first, pending);
    return s;
}

Settings read_cfg(const QString& cfg_file) {
    QFile f(cfg_file);
    if (!f.open(QIODevice::ReadOnly)) {
        Settings s;
        s.lng_code = kDefaultLanguage;
        return s;
    }
    return read_cfg(f);
}

void write_cfg(const QString& cfg_file, const Settings& s) {
    QSaveFile f(cfg_file);
    const auto fail = [&](const QString& cause) {
        throw std::runtime_error(
            QStringLiteral("cannot write the settings file %1: %2").arg(cfg_file, cause).toStdString());
    };
    // Unbuffered, so that a short write shows here rather than being passed over when the buffer is flushed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(f.errorString());
    QByteArray out = s.lng_code.toUtf8() + "\r\n";
    for (const CfgEntry& e : s.cfg_entries) {
        if (e.cfg_base.isEmpty()) continue;
        out += e.cfg_base.toUtf8() + ' ' + QByteArray::number(e.cfg_unit) + ' ' +
               QByteArray::number(e.cfg_round) + "\r\n";
    }
    // A short write is retried: the call after it is the one that reports the cause (disk full, ...).
    for (qsizetype done = 0; done < out.size();) {
        const qint64 n = f.write(out.constData() + done, out.size() - done);
        if (n <= 0) fail(f.errorString());
        done += static_cast<qsizetype>(n);
    }
    if (!f.commit()) fail(f.errorString());
}

int find_cfg_entry(const Settings& s, const QString& path) {
    const QString wanted = fold_upper_ascii(path);
    int found = 0;
    for (int i = 1; i <= s.cfg_count(); ++i)
        if (fold_upper_ascii(s.cfg_entries[static_cast<std::size_t>(i - 1)].cfg_base) == wanted) found = i;
    return found;
}

} // namespace ktb
