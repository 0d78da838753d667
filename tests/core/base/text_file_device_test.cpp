/*
 * Kills a child process while it writes a listing through TextFileDevice, then checks that the
 * folder holds no half-written or temporary file and that an older listing under the same name is
 * untouched.
 */
#include "core/base/text_file_device.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace ktb::test {
namespace {

TEST(TextFileDevice, AListingKilledPartWayLeavesNothingButWhatTheNameHeld) {
    for (const bool older : {false, true}) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("list.txt"));
        if (older) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("older listing\r\n");
        }
        const int status = in_child_process([&] {
            TextFileDevice f(path);
            const std::string line(200, 'x');
            for (int i = 0; i < 20'000; ++i)
                f.write_line(line);
            // SIGKILL cannot be caught, so no destructor or handler in the child gets to tidy up.
            std::raise(SIGKILL);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // Hidden files are listed too, so that a leftover with a dotted name would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  older ? QStringList{"list.txt"} : QStringList())
            << older;
        if (older) {
            QFile kept(path);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("older listing\r\n"));
        }
    }
}

} // namespace
} // namespace ktb::test
