// The reader of images and archives runs in a process of its own. Whatever it does wrong (it crashes, ends
// half way, answers nonsense, falls silent, cannot be started) the walk fails with an error that names the
// file and keeps no line of it; asked to stop, the walk ends the reader at once, however stuck it is.
#include "core/scan/reader_process.h"
#include "core/scan/reader_stream.h"
#include "support/fixtures.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace ktb::test {
namespace {

using namespace std::chrono_literals;

// A reader that is a shell script: `body` runs with $1 the mode and $2 the file.
Reader script_reader(const TempDir& dir, const char* name, const QString& body,
                     std::chrono::milliseconds silence = 5min) {
    const QString path = dir.file(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Reader{path.toStdString(), silence};
}

// The bytes of a stream as printf writes them: a whole header, then `records`.
QString printf_of(const std::string& records) {
    std::string bytes;
    stream::put_header(bytes);
    bytes += records;
    QString out = QStringLiteral("printf '");
    for (const char c : bytes)
        out += QStringLiteral("\\%1").arg(static_cast<unsigned char>(c), 3, 8, QChar(u'0'));
    return out + u'\'';
}

// One entry in the folder of the entry `parent` (in the root without one), then the end of a stream of
// `count` entries.
std::string entry_and_end(std::int64_t count, std::uint32_t parent = Entry::kInRoot) {
    std::string out;
    Entry e;
    e.name = "README.TXT";
    e.parent = parent;
    e.size = 12;
    stream::put_entry(out, "readme.txt", e);
    stream::RecordWriter end(stream::Record::End);
    end.number(stream::Field::Lines, count);
    stream::put_record(out, end);
    return out;
}

TEST(ReaderProcess, AReaderThatFailsGivesAnErrorNamingTheFileAndNoLine) {
    TempDir dir;
    const std::string file = dir.file(QStringLiteral("disk.img")).toStdString();
    struct Case {
        const char* what;
        Reader reader;
        Msg key;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {"a reader that crashes",
         script_reader(dir, "crash", printf_of(entry_and_end(1)) + "; kill -SEGV $$"), Msg::reader_crashed,
         "the program that reads disk images and archives crashed on this file",
         "le programme qui lit les images disque et archives s'est arrêté brutalement sur ce fichier"},
        {"a reader that ends before its stream does",
         script_reader(dir, "short", printf_of(std::string(1, 'E'))), Msg::reader_ended_early,
         "the program that reads disk images and archives ended before it had read",
         "le programme qui lit les images disque et archives s'est arrêté avant"},
        {"a reader that ends with an error after a whole stream",
         script_reader(dir, "status", printf_of(entry_and_end(1)) + "; exit 3"), Msg::reader_ended_early,
         "(exit status 3)", "(exit status 3)"},
        {"a reader that answers nonsense", script_reader(dir, "nonsense", QStringLiteral("echo hello")),
         Msg::reader_garbled,
         "the program that reads disk images and archives gave an answer that makes no sense",
         "a donné une réponse incohérente"},
        {"a reader that counts its lines wrong", script_reader(dir, "miscount", printf_of(entry_and_end(2))),
         Msg::reader_garbled, "gave an answer that makes no sense", "réponse incohérente"},
        {"a reader that puts an entry in a folder it never listed",
         script_reader(dir, "orphan", printf_of(entry_and_end(1, 4))), Msg::reader_garbled,
         "gave an answer that makes no sense", "réponse incohérente"},
        {"a reader that falls silent", script_reader(dir, "silent", QStringLiteral("exec sleep 60"), 300ms),
         Msg::reader_silent, "gave no sign of life for too long on this file and was ended",
         "n'a plus donné signe de vie"},
        {"a reader that is not there", Reader{dir.file(QStringLiteral("absent")).toStdString(), 5min},
         Msg::reader_unavailable, "the program that reads disk images and archives cannot be started",
         "lancement du programme qui lit les images disque et archives impossible"},
    };
    const std::atomic<bool> stop{false};
    for (const Case& c : cases) {
        const WalkResult r = reader_walk(file, stop, {}, c.reader);
        ASSERT_TRUE(r.failure) << c.what;
        EXPECT_EQ(r.failure->key, c.key) << c.what;
        EXPECT_EQ(r.lines, 0u) << c.what;
        EXPECT_TRUE(r.contents.empty()) << c.what;
        EXPECT_FALSE(r.stopped) << c.what;
        const QString us = walk_failure_text(*r.failure, Language::English),
                      fr = walk_failure_text(*r.failure, Language::French);
        EXPECT_TRUE(us.startsWith(QString::fromStdString(file) + QStringLiteral(": "))) << c.what;
        EXPECT_TRUE(us.contains(QString::fromUtf8(c.english))) << c.what << ": " << us.toStdString();
        EXPECT_TRUE(fr.contains(QString::fromUtf8(c.french))) << c.what << ": " << fr.toStdString();
    }
    // Asked for a medium's space or whether a file is a medium, the same readers fail the same way (neither
    // answer counts lines).
    for (const Case& c : cases) {
        if (c.reader.program.ends_with("miscount") || c.reader.program.ends_with("orphan")) continue;
        EXPECT_EQ(reader_space(file, c.reader), VolumeSpace{}) << c.what;
        const std::optional<WalkFailure> check = reader_check(file, c.reader);
        ASSERT_TRUE(check) << c.what;
        EXPECT_EQ(check->key, c.key) << c.what;
    }
}

// A reader stuck in one call (here a sleep, there a library call on a crafted image) is ended as soon as the
// walk is asked to stop: the walk ends stopped, and the reader is gone, not left behind.
TEST(ReaderProcess, StoppingEndsAStuckReaderAtOnceAndLeavesNoProcess) {
    TempDir dir;
    const QString seen = dir.file(QStringLiteral("seen"));
    // The reader writes its number and its process group's, then stays in one call.
    const Reader reader = script_reader(
        dir, "stuck",
        QStringLiteral("echo $$ $(cut -d' ' -f5 /proc/$$/stat) > '%1.tmp'; mv '%1.tmp' '%1'; exec sleep 600")
            .arg(seen));
    std::atomic<bool> stop{false};
    std::jthread asker([&] {
        while (!QFile::exists(seen))
            std::this_thread::sleep_for(10ms);
        stop = true;
    });
    const WalkResult r = reader_walk(dir.file(QStringLiteral("disk.img")).toStdString(), stop, {}, reader);
    asker.join();
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.lines, 0u);
    QFile f(seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> numbers = f.readAll().simplified().split(' ');
    ASSERT_EQ(numbers.size(), 2);
    const pid_t pid = numbers[0].toInt();
    ASSERT_GT(pid, 0);
    // A group of its own, which the terminal's Ctrl+C does not reach.
    EXPECT_EQ(numbers[1].toInt(), pid);
    // Ended and reaped: no such process any more, not even a zombie.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(errno, ESRCH);
}

// The real reader, held by a file in its first call (a named pipe nobody writes, as a crafted image holds the
// library), is ended by the watch on its silence.
TEST(ReaderProcess, TheReaderHeldByAFileIsEndedWhenItFallsSilent) {
    TempDir dir;
    const std::string fifo = dir.file(QStringLiteral("held.img")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::atomic<bool> stop{false};
    const WalkResult r = reader_walk(fifo, stop, {}, Reader{reader_program(), 300ms});
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->key, Msg::reader_silent);
    EXPECT_EQ(r.failure->path, fifo);
    EXPECT_EQ(r.lines, 0u);
}

} // namespace
} // namespace ktb::test
