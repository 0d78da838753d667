// Reading a settings file of one huge line: the reader looks at every byte once, and keeps no more of a line
// than any line of the file needs, so 100 MB take what reading them takes, in bounded memory.
#include "bench.h"
#include "memory.h"

#include "core/settings/cfg_file.h"

#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ktb::bench {

namespace {

// The highest resident size counts again from what the process holds now.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int measure_settings_read(const std::string& dir) {
    const QString path = QString::fromStdString(dir) + QStringLiteral("huge_ktb.cfg");
    constexpr qsizetype kSize = 100 * 1024 * 1024;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            std::printf("settings: cannot write %s\n", path.toStdString().c_str());
            return 1;
        }
        const QByteArray chunk(1024 * 1024, 'x');
        for (qsizetype done = 0; done < kSize; done += chunk.size())
            f.write(chunk);
        f.write("\r\n/media/disks/mine.db 1024 5\r\n");
    }
    reset_peak();
    const long before_kb = status_kb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const Settings s = read_cfg(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long grown_kb = status_kb("VmHWM") - before_kb;
    QFile::remove(path);
    // The huge line is no language; the entry after it is read.
    const bool right = s.lng_code == QStringLiteral("US") && s.cfg_count() == 1 &&
                       s.cfg_entries[0] == CfgEntry{QStringLiteral("/media/disks/mine.db"), 1024, 5};
    std::printf(
        "settings file of one 100 MB line: read in %.2f s (goal 2), memory grown by %.1f MB (goal 5)%s\n",
        seconds, static_cast<double>(grown_kb) / 1024.0,
        right ? "" : " -- check failed: the entry after the huge line was not read");
    return right ? 0 : 1;
}

} // namespace ktb::bench
