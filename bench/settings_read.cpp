// Reading a settings file of one huge line: the reader looks at every byte once, so 100 MB take what copying
// them takes.
#include "bench.h"

#include "core/settings/cfg_file.h"

#include <QFile>
#include <QString>
#include <chrono>
#include <cstdio>

namespace ktb::bench {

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
    }
    const auto start = std::chrono::steady_clock::now();
    const Settings s = read_cfg(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QFile::remove(path);
    const bool whole = s.lng_code.size() == kSize && s.cfg_count() == 0;
    std::printf("settings file of one 100 MB line: read in %.2f s (goal 2)%s\n", seconds,
                whole ? "" : " -- check failed: the line was not read whole");
    return whole ? 0 : 1;
}

} // namespace ktb::bench
