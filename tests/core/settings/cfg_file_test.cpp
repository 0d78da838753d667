/*
 * Checks how settings are read from a file, written back and searched. The first line of the file
 * is the language code and each later line is an entry: a path, a unit and a threshold, parted by
 * blanks. Reading is lenient and falls back to defaults, while writing either replaces the whole
 * file or throws and leaves the old one. Entries are numbered from 1 in file order, with 0 for
 * none, so several tests check that a bad line still takes up its number.
 */
#include "core/settings/cfg_file.h"

#include "core/base/native_path.h"
#include "core/texts/localized_error.h"

#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <stdexcept>

namespace ktb {
// gtest finds this by the namespace of CfgEntry, so it must stay in ktb and outside the unnamed
// namespace. Without it a failed comparison would not print the fields by name or value in a
// readable form.
static void PrintTo(const CfgEntry& e, std::ostream* os) {
    *os << "(\"" << e.cfg_base.toStdString() << "\", " << e.cfg_unit << ", " << e.cfg_round << ")";
}
} // namespace ktb

namespace ktb {
namespace {

using test::FileSizeCap;
using test::TempDir;

void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The marker keeps a file that cannot be opened from passing for an empty one.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll();
}

// ---- read_cfg ---------------------------------------------------------------------------------------

struct LineCase {
    QByteArray line; // as stored, without its line end
    QByteArray end;  // "\r\n", "\n" or "" for a last line without one
    CfgEntry want;
};

TEST(ReadCfg, ReadsEveryKindOfEntryLine) {
    const QByteArray zeros79(79, '0');
    // A line is read from its end: threshold, unit, and the rest is the path, so '/home/me/My
    // Disks/mine.db 1024 50' keeps its blank. If that fails, the path stops at the first blank:
    // '/a b/c.db x 5' gives '/a', 1, 0. A bad unit, one below 1 or one past 2147483647 becomes 1,
    // and a bad threshold becomes 0, but a negative threshold is kept. In the case with 79 zeros,
    // the 5 is the 80th character and the x after it is not looked at.
    const std::vector<LineCase> cases = {
        {"C:\\DISKS\\MINE.DB 1024 50", "\r\n", {"C:\\DISKS\\MINE.DB", 1024, 50}},
        {"c:\\disks\\lower.db 1 0", "\n", {"c:\\disks\\lower.db", 1, 0}},
        {"D:\\ARCH\\DISKS.DB 1000 5", "\r\n", {"D:\\ARCH\\DISKS.DB", 1000, 5}},
        {"p abc 5", "\n", {"p", 1, 5}},         // a unit that is no number
        {"p 1024 12x", "\r\n", {"p", 1024, 0}}, // a threshold that is no number
        {"/home/me/My Disks/mine.db 1024 50", "\n", {"/home/me/My Disks/mine.db", 1024, 50}},
        {"", "\r\n", {}},                      // an empty line is an entry of its own
        {"onlypath", "\n", {}},                // no blank: an empty entry
        {"path 1024", "\r\n", {"path", 1, 0}}, // a path and one number
        {" disk 1 2", "\n", {" disk", 1, 2}},  // read from the end, the leading blank is the path's
        {" disk", "\r\n", {}},                 // the only blank is the first character
        {" 1 2", "\n", {}},                    // numbers but no path
        {"p 1  5", "\r\n", {"p", 1, 5}},       // two blanks before the threshold
        {"/a b/c.db x 5", "\n", {"/a", 1, 0}}, // from the end fails, so the path stops at its first blank
        {"p 2147483648 6", "\r\n", {"p", 1, 6}},
        {"p -3 -4", "\n", {"p", 1, -4}}, // no unit below 1: capacities are divided by it
        {"p 0 4", "\r\n", {"p", 1, 4}},
        {"/a b/c.db 1024 50  ", "\n", {"/a b/c.db", 1024, 50}}, // trailing blanks cut no path
        {"p 1024 50 ", "\r\n", {"p", 1024, 50}},
        {"p 7 " + zeros79 + "5x", "\r\n", {"p", 7, 5}}, // the threshold is read from 80 characters only
        {"\xc3\xa9t\xc3\xa9.db 2 3", "\n", {QString::fromUtf8("\xc3\xa9t\xc3\xa9.db"), 2, 3}},
        {"last.db 4 8", "", {"last.db", 4, 8}}, // the final line has no line end
    };
    // The cases share one file, so a line miscounted in one shifts all the entries after it. The
    // case without a line end must stay last, or it would join the next one.
    QByteArray bytes = "fr\r\n";
    for (const LineCase& c : cases)
        bytes += c.line + c.end;
    TempDir dir;
    put_file(dir.file("ktb.cfg"), bytes);

    const Settings s = read_cfg(dir.file("ktb.cfg"));

    EXPECT_EQ(s.lng_code, "fr");
    EXPECT_EQ(s.cfg_current, 0);
    ASSERT_EQ(s.cfg_count(), int(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(s.cfg_entries[i], cases[i].want)
            << "entry " << i + 1 << ": \"" << cases[i].line.data() << '"';
}

TEST(ReadCfg, CountsLinesByTheirEnds) {
    struct Case {
        QByteArray bytes;
        QString lng;
        int count;
    };
    // CR LF is one line end, and a CR or LF alone is one too. In the last case LF ends 'US', CR
    // ends an empty line, LF ends 'a 1 2' and the final CR ends another empty line: 3 entries.
    // Text after the last end counts as a line, but nothing after it does not. An empty file gives
    // an empty code, not 'US'.
    const Case cases[] = {
        {"US\r\n", "US", 0},
        {"US", "US", 0},
        {"us\n", "us", 0},
        {"", "", 0},
        {"\r\n", "", 0},
        {"US\r\n\r\n", "US", 1},
        {"US\r\n\n\n", "US", 2},
        {"US\r\np 1 2", "US", 1},
        {"US\r\np 1 2\r\n", "US", 1},
        {"GB\rx\r\n", "GB", 1}, // a CR alone ends a line too
        {"US\r\ra 1 2\r", "US", 2},
        {"US\n\ra 1 2\n\r", "US", 3}, // LF then CR are two line ends
    };
    TempDir dir;
    for (const Case& c : cases) {
        put_file(dir.file("ktb.cfg"), c.bytes);
        const Settings s = read_cfg(dir.file("ktb.cfg"));
        EXPECT_EQ(s.lng_code, c.lng) << c.bytes.toStdString();
        EXPECT_EQ(s.cfg_count(), c.count) << c.bytes.toStdString();
    }
}

TEST(ReadCfg, ALineLongerThanAnyPathIsPassedOverAndCountsAsOne) {
    const QByteArray huge(24 * 1024 * 1024, 'x');
    const QByteArray path_line =
        "/" + QByteArray(4000, 'p') + " 1024 5"; // a path as long as the system takes
    struct Case {
        const char* name;
        QByteArray bytes;
        QString lng;
        std::vector<CfgEntry> entries;
    };
    // An overlong language line falls back to 'US', and an overlong entry becomes an empty one, so
    // 'b' stays the third entry. The path of 4,001 bytes is still read in full.
    const Case cases[] = {
        {"the language line", "F" + huge + "\rp 1 2", "US", {{"p", 1, 2}}},
        {"an entry line", "FR\r\na 1 2\r\n" + huge + " 3 4\r\nb 5 6", "FR", {{"a", 1, 2}, {}, {"b", 5, 6}}},
        {"the last line, without its end", "FR\r\na 1 2\n" + huge, "FR", {{"a", 1, 2}, {}}},
        {"a long path",
         "FR\r\n" + path_line + "\r\n",
         "FR",
         {{QString::fromLatin1(path_line.first(4001)), 1024, 5}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        put_file(dir.file("ktb.cfg"), c.bytes);
        const Settings s = read_cfg(dir.file("ktb.cfg"));
        EXPECT_EQ(s.lng_code, c.lng) << c.name;
        EXPECT_EQ(s.cfg_entries, c.entries) << c.name;
    }
}

TEST(ReadCfg, APathThatIsNotUtf8IsWrittenBackAsItsBytes) {
    TempDir dir;
    // These bytes are not valid UTF-8, so a plain decoding to QString would lose them. The
    // no-break blank belongs to the path and must not part the fields.
    const QByteArray latin1 = "/media/disques/\xe9t\xe9 \xa0 1998.db"; // é, a no-break blank, in Latin-1
    const QByteArray bytes = "FR\r\n" + latin1 + " 1024 5\r\n/media/ok.db 1 0\r\n";
    put_file(dir.file("ktb.cfg"), bytes);
    Settings s = read_cfg(dir.file("ktb.cfg"));
    ASSERT_EQ(s.cfg_count(), 2);
    EXPECT_EQ(native_path(s.cfg_entries[0].cfg_base), latin1);
    EXPECT_EQ(s.cfg_entries[0].cfg_unit, 1024);
    EXPECT_EQ(find_cfg_entry(s, path_from_native("/MEDIA/disques/\xe9t\xe9 \xa0 1998.DB")), 1);
    write_cfg(dir.file("ktb.cfg"), s);
    EXPECT_EQ(file_bytes(dir.file("ktb.cfg")), bytes);
}

TEST(ReadCfg, KeepsTheNumberingAfterAnEmptyLine) {
    TempDir dir;
    put_file(dir.file("ktb.cfg"), "US\r\na 1 2\r\n\r\nb 3 4\r\n");
    const Settings s = read_cfg(dir.file("ktb.cfg"));
    ASSERT_EQ(s.cfg_count(), 3);
    EXPECT_EQ(s.cfg_entries[1], CfgEntry{});
    EXPECT_EQ(s.cfg_entries[2], (CfgEntry{"b", 3, 4}));
    EXPECT_EQ(find_cfg_entry(s, "B"), 3);
}

TEST(ReadCfg, NoFileGivesUsAndNoEntries) {
    TempDir dir;
    // A missing file, a missing folder and a folder in place of the file all give the defaults
    // without an exception.
    for (const QString& path : {dir.file("missing.cfg"), dir.file("no/such/dir/ktb.cfg"), dir.path()}) {
        const Settings s = read_cfg(path);
        EXPECT_EQ(s.lng_code, "US") << path.toStdString();
        EXPECT_EQ(s.cfg_count(), 0) << path.toStdString();
    }
}

// Gives `data` up to byte `fail_at`, then fails every read.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray data, qint64 fail_at) : data_(std::move(data)), fail_at_(fail_at) {}
    // A sequential device has no size or position to seek to, so the reader learns of the end only
    // from readData.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override {
        // Hands out what is left before fail_at_, then reports an error with -1. With fail_at_ 10
        // and 8 bytes given, a request for 100 gets 2 and the next gets -1. fail_at_ must not
        // exceed the size of data_, or the copy would run past it.
        const qint64 n = std::min(max, fail_at_ - pos_);
        if (n <= 0) return -1;
        std::copy_n(data_.constData() + pos_, n, out);
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 fail_at_;
    qint64 pos_ = 0;
};

TEST(ReadCfg, AReadErrorKeepsTheLinesReadBeforeIt) {
    const QByteArray bytes = "fr\r\na 1 2\r\nb 3 4\r\nc 5 60\r\nd 7 8\r\n";
    struct Case {
        qint64 fail_at;
        QString lng;
        std::vector<CfgEntry> entries;
    };
    // A line cut by an error is dropped even if it parses: 'c 5 6' would pass for a threshold of 6
    // where the file has 60. A last line without an end is kept only when the file really ends
    // there.
    const Case cases[] = {
        {bytes.indexOf("c 5 60") + 5, "fr", {{"a", 1, 2}, {"b", 3, 4}}}, // "c 5 6" is cut, not kept
        {bytes.indexOf("c 5 60"), "fr", {{"a", 1, 2}, {"b", 3, 4}}},
        {bytes.indexOf("a 1 2"), "fr", {}},
        {1, "US", {}}, // the language line itself is cut
        {0, "US", {}},
    };
    for (const Case& c : cases) {
        FailingDevice dev(bytes, c.fail_at);
        // Unbuffered stops QIODevice from reading ahead into a buffer of its own.
        ASSERT_TRUE(dev.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const Settings s = read_cfg(dev);
        EXPECT_EQ(s.lng_code, c.lng) << "failing at " << c.fail_at;
        EXPECT_EQ(s.cfg_entries, c.entries) << "failing at " << c.fail_at;
    }
}

// ---- write_cfg --------------------------------------------------------------------------------------

TEST(WriteCfg, RoundTripsAndSkipsEmptyEntries) {
    Settings s;
    s.lng_code = "fr";
    // Entries without a path are left out whatever their numbers, so those after them move up: the
    // third here is the second when read back. The largest unit and the smallest threshold must
    // survive the trip.
    s.cfg_entries = {
        {"C:\\DISKS\\MINE.DB", 1024, 50},
        {"", 7, 9},
        {"/home/me/My Disks/mine.db", 1, 0},
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9.db"), 1048576, std::numeric_limits<std::int32_t>::min()},
        {"", 1, 0},
        {" disk", 2147483647, 12},
    };
    TempDir dir;
    const QString path = dir.file("ktb.cfg");
    put_file(path, QByteArray(4000, 'x')); // an older, longer file is replaced whole

    write_cfg(path, s);

    EXPECT_EQ(file_bytes(path), QByteArray("fr\r\n"
                                           "C:\\DISKS\\MINE.DB 1024 50\r\n"
                                           "/home/me/My Disks/mine.db 1 0\r\n"
                                           "\xc3\xa9t\xc3\xa9.db 1048576 -2147483648\r\n"
                                           " disk 2147483647 12\r\n"));
    const Settings back = read_cfg(path);
    EXPECT_EQ(back.lng_code, "fr");
    const std::vector<CfgEntry> kept = {s.cfg_entries[0], s.cfg_entries[2], s.cfg_entries[3],
                                        s.cfg_entries[5]};
    EXPECT_EQ(back.cfg_entries, kept);
}

TEST(WriteCfg, WritesTheLanguageLineAlone) {
    TempDir dir;
    const QString path = dir.file("ktb.cfg");
    Settings s;
    s.cfg_entries = {{"", 5, 5}};
    write_cfg(path, s);
    // The empty code still gets its line, and it reads back as empty, not as the 'US' of a missing
    // file.
    EXPECT_EQ(file_bytes(path), QByteArray("\r\n"));
    const Settings back = read_cfg(path);
    EXPECT_EQ(back.lng_code, "");
    EXPECT_EQ(back.cfg_count(), 0);
}

TEST(WriteCfg, FailureThrowsNamingTheFile) {
    TempDir dir;
    Settings s;
    s.lng_code = "US";
    s.cfg_entries = {{"a.db", 1, 0}};
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    put_file(dir.file("taken/inside"), "keep");

    // One path lacks its parent folders, which write_cfg must not create; the other is taken by a
    // folder, which must keep its contents.
    for (const QString& path : {dir.file("no/such/dir/ktb.cfg"), dir.file("taken")}) {
        try {
            write_cfg(path, s);
            ADD_FAILURE() << "no error writing " << path.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file("no")));
    EXPECT_TRUE(QFileInfo(dir.file("taken")).isDir());
    EXPECT_EQ(file_bytes(dir.file("taken/inside")), "keep");
}

TEST(WriteCfg, TheErrorSpeaksTheInterfaceLanguageCauseIncluded) {
    TempDir dir;
    const QString path = dir.file("ktb.cfg");
    Settings s;
    s.lng_code = "FR";
    // With the language line this makes 4,010 bytes, well past the cap of 1,024 set next.
    s.cfg_entries.push_back({QString(4000, u'a'), 1, 0});
    FileSizeCap cap(1024);
    ASSERT_TRUE(cap.ok());
    try {
        write_cfg(path, s);
        ADD_FAILURE() << "a file larger than the system allows was written";
    } catch (const LocalizedError& e) {
        // The language is chosen when the text is asked for, so one error gives both versions,
        // cause included.
        EXPECT_EQ(
            e.text(Language::French),
            path + QString::fromUtf8(": ce fichier ne peut pas être écrit (le fichier est trop grand pour ce "
                                     "disque)"));
        EXPECT_EQ(e.text(Language::English),
                  path +
                      QStringLiteral(": this file cannot be written (the file is too large for this disk)"));
    }
}

TEST(WriteCfg, AWriteFailingPartWayLeavesTheOldFileWhole) {
    TempDir dir;
    const QString path = dir.file("ktb.cfg");
    const QByteArray old = "US\r\nold.db 1 0\r\n";
    put_file(path, old);
    Settings s;
    s.lng_code = "fr";
    // Each line takes at least 37 bytes, some 7,700 in all, so the write fails after part of the
    // data.
    for (int i = 0; i < 200; ++i)
        s.cfg_entries.push_back({QStringLiteral("/media/disks/catalogue-%1.db").arg(i), 1024, 50});

    {
        // The inner block ends the cap before the checks below.
        FileSizeCap cap(1024);
        ASSERT_TRUE(cap.ok());
        EXPECT_THROW(write_cfg(path, s), std::runtime_error);
    }
    EXPECT_EQ(file_bytes(path), old);
    // Hidden files are listed too, so a temporary file left behind would show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ktb.cfg"});
}

// ---- find_cfg_entry and the current entry ------------------------------------------------------------

TEST(FindCfgEntry, MatchesAsciiCaseOnlyAndTakesTheLast) {
    Settings s;
    s.cfg_entries = {
        {"C:\\DISKS\\MINE.DB", 1, 0},                      // 1
        {QString::fromUtf8("\xc3\xa9t\xc3\xa9.db"), 1, 0}, // 2: été.db
        {"d:\\other.db", 1, 0},                            // 3
        {"c:\\disks\\mine.db", 1, 0},                      // 4
        {"", 1, 0},                                        // 5
        {"first.db", 1, 0},                                // 6
        {"E:\\LAST.DB", 1, 0},                             // 7
    };
    struct Case {
        const char* path;
        int want;
    };
    // Paths are compared whole and untrimmed: a trailing blank or a mere leading part finds
    // nothing. Entries 1 and 4 differ only in ASCII case, so each spelling of that path gives 4,
    // the later one.
    const Case cases[] = {
        {"c:\\disks\\mine.db", 4},
        {"C:\\DISKS\\MINE.DB", 4},
        {"C:\\Disks\\Mine.db", 4},
        {"D:\\OTHER.DB", 3},
        {"\xc3\xa9t\xc3\xa9.DB", 2}, // été.DB
        {"\xc3\x89T\xc3\x89.db", 0}, // ÉTÉ.db: accents are not folded
        {"e:\\last.db", 7},          // the last entry is compared too
        {"FIRST.DB", 6},
        {"c:\\disks\\mine.db ", 0},
        {"c:\\disks", 0},
        {"nowhere.db", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_cfg_entry(s, QString::fromUtf8(c.path)), c.want) << c.path;

    EXPECT_EQ(find_cfg_entry(Settings{}, "C:\\DISKS\\MINE.DB"), 0);
}

TEST(SettingsCurrent, GivesTheNumberedEntryOrThrows) {
    Settings s;
    s.cfg_entries = {{"a.db", 1, 0}, {"b.db", 2, 0}};
    // No entry is chosen yet, so the number is 0 and current() throws, as it does for 3 with two
    // entries. For 2 it gives a reference to cfg_entries[1], so the change below reaches the list.
    EXPECT_THROW(s.current(), std::logic_error);
    s.cfg_current = 3;
    EXPECT_THROW(s.current(), std::logic_error);
    s.cfg_current = 2;
    s.current().cfg_round = 40;
    EXPECT_EQ(s.cfg_entries[1], (CfgEntry{"b.db", 2, 40}));
    EXPECT_EQ(s.cfg_entries[0], (CfgEntry{"a.db", 1, 0}));
}

} // namespace
} // namespace ktb
