// A stream as a text device: the line ends asked for, whatever ends the lines handed to it, and a failure
// that names the stream.
#include "core/base/stream_device.h"
#include "core/texts/localized_error.h"
#include "support/fixtures.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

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

// What a stream holds after `write` ran on a device with line ends `eol`.
std::string written(const TempDir& dir, const std::string& eol,
                    const std::function<void(StreamDevice&)>& write) {
    const QString path = dir.file(QStringLiteral("out.txt"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    {
        StreamDevice out(fd, QStringLiteral("out"), eol);
        write(out);
        out.close();
    }
    ::close(fd);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

TEST(StreamDevice, ContentsEndedByCrLfAreWrittenLineByLine) {
    TempDir dir;
    // Texts whose lines all end in CR LF, but for the last, placed across the sixteen bytes the writer looks
    // at together; then the same with one line end of another kind somewhere.
    const std::string long_line(40, 'x');
    std::vector<std::string> texts = {"\r\n", "\r\n\r\n", "a", "a\r", "a\r\n", "a\r\nb", "a\r\n\r\nb\r"};
    for (std::size_t at = 0; at < 40; ++at) {
        std::string text;
        for (int i = 0; i < 4; ++i)
            text += long_line.substr(0, at) + "\\f" + std::to_string(i) + "\r\n";
        texts.push_back(text);
        texts.push_back(text.substr(0, text.size() - 1));
        for (const char* odd : {"\n", "\r", "\n\r", "\r\r\n"}) {
            // Near the start, and as far from the end.
            for (const std::size_t place : {at, text.size() - at}) {
                std::string mixed = text;
                mixed.insert(place, odd);
                texts.push_back(mixed);
            }
        }
    }
    // And a text larger than a piece of the writer.
    std::string large;
    for (int i = 0; i < 30000; ++i)
        large += "folder\\file" + std::to_string(i) + ".dat\r\n";
    texts.push_back(large);
    for (const std::string& text : texts) {
        std::string want_lines;
        for_each_line(text, [&](std::string_view line) { want_lines += "\t" + std::string(line) + "\n"; });
        const std::string got = written(dir, "\n", [&](StreamDevice& out) {
            out.write_line(std::string_view("head"));
            out.write_lines("\t", text);
            out.write_lines("\t", text);
            out.write_line(std::string_view("end"));
        });
        EXPECT_EQ(got, "head\n" + want_lines + want_lines + "end\n")
            << QByteArray::fromStdString(text).toHex().toStdString();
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
