// A stream as a text device: the line ends asked for, whatever ends the lines handed to it, and a failure
// that names the stream.
#include "core/base/stream_device.h"
#include "core/texts/localized_error.h"
#include "support/fixtures.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ktb::test {
namespace {

TEST(StreamDevice, EndsEveryLineAsAsked) {
    TempDir dir;
    // A text longer than one piece of the writer, its lines ended every way.
    std::string text, want_lf;
    for (int i = 0; i < 40000; ++i) {
        const std::string line = "folder\\file" + std::to_string(i) + ".dat";
        text += line + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
        want_lf += "\t" + line + "\n";
    }
    for (const std::string eol : {"\n", "\r\n"}) {
        const QString path = dir.file(QStringLiteral("out.txt"));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        {
            StreamDevice out(fd, QStringLiteral("out"), eol);
            out.write_line(std::string_view("title"));
            out.write_lines("\t", text);
            out.write_line(std::string_view());
            out.close();
        }
        ::close(fd);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        std::string want = "title\n" + want_lf + "\n";
        if (eol == "\r\n") want = QByteArray::fromStdString(want).replace("\n", "\r\n").toStdString();
        EXPECT_EQ(f.readAll().toStdString(), want) << (eol.size() == 1 ? "LF" : "CR LF");
    }
}

TEST(StreamDevice, AStreamThatCannotBeWrittenIsNamedInTheError) {
    // A device that is always full, as a disk can be.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    StreamDevice out(fd, QStringLiteral("standard output"), "\n");
    out.write_line(std::string_view("lost"));
    try {
        out.close();
        ADD_FAILURE() << "the failure was not told";
    } catch (const LocalizedError& e) {
        EXPECT_EQ(e.key(), Msg::cannot_write);
        EXPECT_EQ(e.subject(), QStringLiteral("standard output"));
    }
    ::close(fd);
}

} // namespace
} // namespace ktb::test
