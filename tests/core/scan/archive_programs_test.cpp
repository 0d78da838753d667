// A stranger's archive starts no program. libarchive reads a few compressions (lrzip, grzip, and lzop where
// it was built without liblzo) only by starting that program of the system on the file; Kartabel reads none
// of them.
#include "core/scan/archive_source.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// PATH set to one folder for as long as it lives.
class PathSetTo {
public:
    explicit PathSetTo(const QString& folder) : before_(qgetenv("PATH")) { qputenv("PATH", folder.toUtf8()); }
    ~PathSetTo() { qputenv("PATH", before_); }
    PathSetTo(const PathSetTo&) = delete;
    PathSetTo& operator=(const PathSetTo&) = delete;

private:
    QByteArray before_;
};

TEST(ArchivePrograms, AFileThatOnlyAProgramDecompressesStartsNone) {
    TempDir dir;
    const QString bin = dir.file(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // A literal's bytes, the NULs inside it included.
    const auto bytes = []<std::size_t N>(const char(&text)[N]) { return QByteArray(text, N - 1); };
    const struct {
        const char* program;
        QByteArray start; // what libarchive knows the compression by
    } cases[] = {
        {"lrzip", bytes("LRZI\0\6")},
        {"grzip", bytes("GRZipII\0\2\4:)")},
        {"lzop", bytes("\x89LZO\0\r\n\x1a\n\x10\x30\x20\x80\x09\x40\x01\x05\x03\0\0\x01\0\0\x81\xa4")},
    };
    // Each program, when started, leaves a mark.
    for (const auto& c : cases) {
        QFile program(bin + u'/' + QLatin1String(c.program));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n: >'" +
                      dir.file(QLatin1String(c.program) + QStringLiteral(".started")).toUtf8() + "'\n");
        program.close();
        ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const PathSetTo path(bin);
    for (const auto& c : cases) {
        const QString file = dir.file(QLatin1String(c.program) + QStringLiteral(".bin"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.start + QByteArray(64, '\0'));
        f.close();
        const std::atomic<bool> stop{false};
        try {
            EXPECT_EQ(ArchiveSource::open(file.toStdString(), stop), nullptr) << c.program;
        } catch (const SourceError&) {
            // Told as an archive that cannot be read: no program either.
        }
        EXPECT_FALSE(QFile::exists(dir.file(QLatin1String(c.program) + QStringLiteral(".started"))))
            << c.program;
    }
}

} // namespace
} // namespace ktb::test
