// A stream as a text device: the line ends asked for, whatever ends the lines handed to it, and a failure
// that names the stream.
#include "core/base/stream_device.h"
#include "core/base/write_behind.h"
#include "core/base/write_parts.h"
#include "core/texts/localized_error.h"
#include "support/fixtures.h"

#include <QFile>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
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

TEST(StreamDevice, ContentsAreWrittenLineByLineHoweverTheyAreHandedOver) {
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
    // Each written line by line, and made whole beforehand and handed over as it is, copied or held in place.
    for (const std::string eol : {"\n", "\r\n"}) {
        for (const std::string& text : texts) {
            std::string want_lines;
            for_each_line(text, [&](std::string_view line) { want_lines += "\t" + std::string(line) + eol; });
            ByteBuffer shaped;
            append_lines(shaped, "\t", text, eol);
            const auto held = std::make_shared<std::string>(shaped.view());
            const std::string got = written(dir, eol, [&](StreamDevice& out) {
                out.write_line(std::string_view("head"));
                out.write_lines("\t", text);
                out.write_lines("\t", text);
                out.write_shaped(shaped.view(), nullptr);
                out.write_shaped(*held, held);
                out.write_line(std::string_view("end"));
            });
            EXPECT_EQ(got, "head" + eol + want_lines + want_lines + want_lines + want_lines + "end" + eol)
                << (eol.size() == 1 ? "LF " : "CR LF ")
                << QByteArray::fromStdString(text).toHex().toStdString();
        }
    }
}

TEST(StreamDevice, PartsAreWrittenWholeThroughShortWrites) {
    // More parts than one call takes, empty ones and ones larger than a pipe holds, which the system then
    // writes in part.
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i % 7 == 0 ? std::string()
                                   : std::string(i % 500 == 1 ? 200000 : i % 13, char('a' + i % 26)));
    const std::vector<std::string_view> parts(texts.begin(), texts.end());
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    std::thread reader([&] {
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(write_parts(fds[1], parts), 0);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    std::string want;
    for (const std::string& t : texts)
        want += t;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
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
