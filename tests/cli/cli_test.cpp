// ktb run as a program: each command's output and exit status on a small catalogue, and the bad input a
// person or a script may give it.
#include "core/base/integer.h"
#include "core/texts/version.h"
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ktb::test {
namespace {

// Makes the parent folders first, so a name such as folder/sub/x.dat needs no preparation, and an
// omitted second argument gives an empty file. The ASSERT checks return from this helper alone: a
// failure marks the test as failed, but the caller goes on to its next line.
void put_file(const QString& path, const QByteArray& bytes = {}) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A catalogue stored out of number order, records 3 and 7 selected; beside it a copy cut short, a copy
// damaged inside, a text file, and a folder to verify.
class Cli : public ::testing::Test {
protected:
    // Runs anew before each test, so a test may add files or damage a catalogue without touching
    // what another one sees. A fatal failure raised directly here also keeps the body of the test
    // from running.
    void SetUp() override {
        // Record 12 is given first so that output in number order differs from the order of
        // storing. Record 7 has no category, sizes or contents, which shows how each command
        // prints missing values. Record 3 mixes a bare name with paths, so a file can match on the
        // part after the last backslash.
        make_catalogue(catalogue,
                       {full(12, "Old Disks", "img", 1440, 0, "DISK1.IMG\r\nnotes, \"old\".txt\r\n", 0),
                        full(3, "Letters 1998", "doc", 1424, 356,
                             "readme.txt\r\nletters\\[1998]\r\nletters\\1998\\jean.doc\r\n", 1),
                        full(7, QString::fromUtf8("Été"), {}, std::nullopt, std::nullopt, {}, 1)});
        const QByteArray whole = file_bytes(catalogue);
        // Both damaged copies count on this size. With at least 196608 bytes, the half kept in
        // cut.db is 98304 bytes or more, and the stretch from 65536 to 69535 overwritten in bad.db
        // lies well inside the file.
        ASSERT_GE(whole.size(), 3 * 65536);
        put_file(dir.file(QStringLiteral("cut.db")), whole.left(whole.size() / 2));
        QByteArray inside = whole;
        // As many bytes go in as come out, so the length stays right and only the inner bytes are
        // wrong. This keeps the case apart from cut.db, whose damage is reported as a file cut
        // short.
        inside.replace(65536, 4000, QByteArray(4000, '\xff'));
        put_file(dir.file(QStringLiteral("bad.db")), inside);
        put_file(dir.file(QStringLiteral("notes.txt")), "not a catalogue\n");
        put_file(dir.file(QStringLiteral("old.KTF")), "old");
        // README.TXT differs from the catalogue's readme.txt in case only, jean.doc is stored
        // behind a path, and other.bin is in no record. The file in sub and the hidden one appear
        // in neither expected list of verify, so a command that started to report them would fail
        // here. The folder saved holds only a file that is found, for the case with status 0.
        for (const char* f : {"folder/README.TXT", "folder/jean.doc", "folder/other.bin", "folder/sub/x.dat",
                              "folder/.hidden", "saved/README.TXT"})
            put_file(dir.file(QString::fromLatin1(f)));
    }

    // The text with {D} standing for the folder (ending with '/') and {C} for the catalogue.
    QString placed(const QString& text) const {
        // The copy is needed because replace changes the string it is called on. Arguments,
        // expected output and expected errors all pass through here, since the temporary folder's
        // path is known only at run time.
        return QString(text)
            .replace(QStringLiteral("{C}"), catalogue)
            .replace(QStringLiteral("{D}"), dir.path());
    }

    TempDir dir;
    // Members are initialised in the order of their declaration, so dir has to stay above this
    // one, which takes its path from it.
    QString catalogue = dir.file(QStringLiteral("disks.db"));
};

// An aggregate filled by position: a row that sets a later member has to spell out those before
// it, which is why the prefix rows carry an empty err and env. A row that leaves err out still
// demands an empty error output.
struct Case {
    QStringList args;
    const char* out;
    int status;
    const char* err = "";
    std::map<QString, QString> env = {};
    bool out_prefix = false; // the output begins with `out`
};

// The rows come in number order 3, 7, 12, and the last line counts the records and adds up their
// sizes: 1424 + 0 + 1440 = 2864 and 356 + 0 + 0 = 356. The missing sizes of record 7 print as 0
// here, while show and export leave them empty or null.
const char* const kListing =
    "{D}disks\n\n\n"
    "  Nb  Files                          Types          Capacity       Available\n\n"
    "    3 Letters 1998                   doc                1424\t         356\n"
    "    7 Été                                                  0\t           0\n"
    "   12 Old Disks                      img                1440\t           0\n\n"
    "    3 ****************************** **********         2864\t         356\n";

const char* const kFound =
    "The list of the files found in the database + number of the diskette where they are\n";
const char* const kNotFound = "These files are NOT saved on the diskettes seated on the database\n";

TEST_F(Cli, EachCommandPrintsItsAnswerAndTellsItByItsStatus) {
    // The names come out in lower case and sorted, so jean.doc precedes readme.txt although record
    // 3 holds them the other way round. The 3 after each is the number of the record that holds
    // the file.
    const std::string verify_both = std::string("{D}disks\n\n\n") + kFound +
                                    "\njean.doc - 3\nreadme.txt - 3\n\n\n" + kNotFound + "\nother.bin\n";
    const std::string verify_found =
        std::string("{D}disks\n\n\n") + kFound + "\njean.doc - 3\nreadme.txt - 3\n\n\n";
    const std::string verify_missing = std::string("{D}disks\n\n\n") + kNotFound + "\nother.bin\n";
    // With nothing missing, the second heading is still printed, with an empty list below it, and
    // the status becomes 0. These four strings are named variables because the table keeps only
    // pointers into them; a temporary would be gone before the loop reads it.
    const std::string verify_saved =
        std::string("{D}disks\n\n\n") + kFound + "\nreadme.txt - 3\n\n\n" + kNotFound + "\n";
    // The rows run in order on one shared catalogue and folder, so a row that changed the
    // catalogue would upset those after it. In the find rows, disk is held twice by record 12, in
    // its title and in DISK1.IMG, hence two lines; with --selection the same text gives nothing,
    // because only 3 and 7 are selected. DOC is held by record 3 in its category and in its last
    // line, yet the expected count is 1. The small été misses the title Été, since accented
    // letters are not folded.
    const Case cases[] = {
        // Find: each field or line that holds the text, as Find folds it; grep's statuses.
        {{"find", "{C}", "disk"}, "12\tOld Disks\n12\tDISK1.IMG\n", 0},
        {{"find", "{C}", "DOC", "--count"}, "1\n", 0},
        {{"find", "--selection", "{C}", "disk"}, "", 1},
        {{"find", "{C}", "été"}, "", 1},
        {{"find", "{C}", "Été"}, "7\tÉté\n", 0},
        {{"find", "{C}", "zq", "--count"}, "0\n", 1},
        {{"find", "{C}", "--", "-x"}, "", 1},
        // Show: the fields, then the contents after an empty line.
        {{"show", "{C}", "3"},
         "NUM\t3\nBAS\tLetters 1998\nCAT\tdoc\nCAP\t1424\nDSP\t356\nSEL\t1\n\n"
         "readme.txt\nletters\\[1998]\nletters\\1998\\jean.doc\n",
         0},
        {{"show", "{C}", "7"}, "NUM\t7\nBAS\tÉté\nCAT\t\nCAP\t\nDSP\t\nSEL\t1\n", 0},
        // List: the listing's text, its lines ended as on a terminal or as in the file.
        {{"list", "{C}"}, kListing, 0},
        {{"list", "{C}", "--detailed", "--selection", "--crlf"},
         "{D}disks\r\n\r\n\r\n"
         "  Nb  Files                          Types          Capacity       Available\r\n\r\n"
         "    3 Letters 1998                   doc                1424\t         356\r\n"
         "\treadme.txt\r\n\tletters\\[1998]\r\n\tletters\\1998\\jean.doc\r\n\r\n"
         "    7 Été                                                  0\t           0\r\n\r\n"
         "    2 ****************************** **********         1424\t         356\r\n",
         0},
        // Verify: both lists under their headings; 1 while a file is not saved.
        {{"verify", "{C}", "{D}folder"}, verify_both.c_str(), 1},
        {{"verify", "{C}", "{D}folder", "--found"}, verify_found.c_str(), 1},
        {{"verify", "{C}", "{D}folder", "--not-found"}, verify_missing.c_str(), 1},
        {{"verify", "{C}", "{D}saved"}, verify_saved.c_str(), 0},
        // Export.
        {{"export", "{C}", "--format", "csv"},
         "NUM,BAS,CAT,CAP,DSP,DSC,SEL\r\n"
         "3,Letters 1998,doc,1424,356,\"readme.txt\nletters\\[1998]\nletters\\1998\\jean.doc\",1\r\n"
         "7,Été,,,,,1\r\n"
         "12,Old Disks,img,1440,0,\"DISK1.IMG\nnotes, \"\"old\"\".txt\",0\r\n",
         0},
        {{"export", "{C}", "--format=json"},
         "{\"BAS\":\"Letters "
         "1998\",\"CAP\":1424,\"CAT\":\"doc\",\"DSC\":[\"readme.txt\",\"letters\\\\[1998]\","
         "\"letters\\\\1998\\\\jean.doc\"],\"DSP\":356,\"NUM\":3,\"SEL\":1,\"medium\":null}\n"
         "{\"BAS\":\"Été\",\"CAP\":null,\"CAT\":\"\",\"DSC\":[],\"DSP\":null,\"NUM\":7,\"SEL\":1,\"medium\":"
         "null}\n"
         "{\"BAS\":\"Old Disks\",\"CAP\":1440,\"CAT\":\"img\",\"DSC\":[\"DISK1.IMG\",\"notes, "
         "\\\"old\\\".txt\"],"
         "\"DSP\":0,\"NUM\":12,\"SEL\":0,\"medium\":null}\n",
         0},
        // Check: what is wrong with the file on the standard output, 1; a file it cannot check, 2.
        {{"check", "{C}"}, "{C}: the catalogue is sound\n", 0},
        {{"check", "{D}notes.txt"}, "{D}notes.txt: this file is not a Kartabel catalogue\n", 1},
        {{"check", "{D}cut.db"}, "{D}cut.db: this catalogue file is damaged (file cut short)\n", 1},
        {{"check", "{D}old.KTF"}, "{D}old.KTF: Cannot treat old .KTF files\n", 1},
        {{"check", "{D}none.db"}, "", 2, "ktb: {D}none.db: this file does not exist\n"},
        // New.
        {{"new", "{D}made"}, "{D}made.db\n", 0},
        {{"new", "{C}"}, "", 2, "ktb: {C}: Cannot overwrite existing file, please choose a new name\n"},
        {{"new", "{D}nowhere/disks"},
         "",
         2,
         "ktb: {D}nowhere/disks.db: the folder of this file does not exist\n"},
        {{"new", "{D}notes.txt/disks"},
         "",
         2,
         "ktb: {D}notes.txt/disks.db: the folder of this file is not a folder\n"},
        // Files a command cannot use: an error that names the file, status 2.
        {{"find", "{D}none.db", "x"}, "", 2, "ktb: {D}none.db: this file does not exist\n"},
        {{"list", "{D}notes.txt"}, "", 2, "ktb: {D}notes.txt: this file is not a Kartabel catalogue\n"},
        {{"show", "{D}cut.db", "3"},
         "",
         2,
         "ktb: {D}cut.db: this catalogue file is damaged (file cut short)\n"},
        {{"export", "{D}old.KTF", "--format", "csv"},
         "",
         2,
         "ktb: {D}old.KTF: Cannot treat old .KTF files\n"},
        {{"show", "{C}", "99"}, "", 2, "ktb: {C}: no record carries this number (99)\n"},
        {{"verify", "{C}", "{D}nowhere"},
         "",
         2,
         "ktb: {D}nowhere: this folder cannot be read (No such file or directory)\n"},
        // Bad command lines: what is wrong, the usage, status 2.
        {{},
         "",
         2,
         "ktb: a command is missing\nUsage: ktb COMMAND CATALOGUE [ARGUMENT...] [OPTION...]\n"
         "Try 'ktb --help' for more information.\n"},
        {{"frobnicate", "{C}"},
         "",
         2,
         "ktb: unknown command: frobnicate\nUsage: ktb COMMAND CATALOGUE [ARGUMENT...] [OPTION...]\n"
         "Try 'ktb --help' for more information.\n"},
        {{"find", "{C}"},
         "",
         2,
         "ktb: missing argument: TEXT\nUsage: ktb find CATALOGUE TEXT [--count] [--selection]\n"
         "Try 'ktb find --help' for more information.\n"},
        {{"show"},
         "",
         2,
         "ktb: missing argument: CATALOGUE\nUsage: ktb show CATALOGUE NUM [--long [--hash]]\n"
         "Try 'ktb show --help' for more information.\n"},
        // An empty argument names nothing and holds nothing to search.
        {{"find", "{C}", ""},
         "",
         2,
         "ktb: empty argument: TEXT\nUsage: ktb find CATALOGUE TEXT [--count] [--selection]\n"
         "Try 'ktb find --help' for more information.\n"},
        {{"new", ""},
         "",
         2,
         "ktb: empty argument: CATALOGUE\nUsage: ktb new CATALOGUE\nTry 'ktb new --help' for more "
         "information.\n"},
        {{"verify", "{C}", ""},
         "",
         2,
         "ktb: empty argument: FOLDER\nUsage: ktb verify CATALOGUE FOLDER [--found | --not-found] "
         "[--selection]\n"
         "Try 'ktb verify --help' for more information.\n"},
        {{"scan", "{C}", "--new", "{D}folder", ""},
         "",
         2,
         "ktb: empty argument: PATH\nUsage: ktb scan CATALOGUE NUM PATH [OPTION...]\n"
         "       ktb scan CATALOGUE --new PATH... [OPTION...]\nTry 'ktb scan --help' for more "
         "information.\n"},
        {{"scan", "{C}", "12", "{D}folder", "--settings="},
         "",
         2,
         "ktb: this option needs a value: --settings\nUsage: ktb scan CATALOGUE NUM PATH [OPTION...]\n"
         "       ktb scan CATALOGUE --new PATH... [OPTION...]\nTry 'ktb scan --help' for more "
         "information.\n"},
        {{"show", "{C}", "3", "4"},
         "",
         2,
         "ktb: unexpected argument: 4\nUsage: ktb show CATALOGUE NUM [--long [--hash]]\nTry 'ktb show "
         "--help' for more "
         "information.\n"},
        {{"show", "{C}", "three"},
         "",
         2,
         "ktb: Not a valid integer value: three\nUsage: ktb show CATALOGUE NUM [--long [--hash]]\n"
         "Try 'ktb show --help' for more information.\n"},
        {{"list", "{C}", "--wide"},
         "",
         2,
         "ktb: unknown option: --wide\nUsage: ktb list CATALOGUE [--detailed] [--selection] [--crlf]\n"
         "Try 'ktb list --help' for more information.\n"},
        {{"export", "{C}"},
         "",
         2,
         "ktb: missing option: --format\nUsage: ktb export CATALOGUE --format csv|json [--entries]\n"
         "Try 'ktb export --help' for more information.\n"},
        {{"export", "{C}", "--format", "xml"},
         "",
         2,
         "ktb: not a valid value: xml\nUsage: ktb export CATALOGUE --format csv|json [--entries]\n"
         "Try 'ktb export --help' for more information.\n"},
        {{"scan", "{C}", "12", "{D}folder", "--unit"},
         "",
         2,
         "ktb: this option needs a value: --unit\nUsage: ktb scan CATALOGUE NUM PATH [OPTION...]\n"
         "       ktb scan CATALOGUE --new PATH... [OPTION...]\nTry 'ktb scan --help' for more "
         "information.\n"},
        {{"scan", "{C}", "12", "{D}folder", "--unit", "1000"},
         "",
         2,
         "ktb: not a valid value: 1000\nUsage: ktb scan CATALOGUE NUM PATH [OPTION...]\n"
         "       ktb scan CATALOGUE --new PATH... [OPTION...]\nTry 'ktb scan --help' for more "
         "information.\n"},
        {{"scan", "{C}", "--new"},
         "",
         2,
         "ktb: missing argument: PATH\nUsage: ktb scan CATALOGUE NUM PATH [OPTION...]\n"
         "       ktb scan CATALOGUE --new PATH... [OPTION...]\nTry 'ktb scan --help' for more "
         "information.\n"},
        // Help and version on the standard output.
        {{"--version"}, "ktb (Kartabel) " KTB_VERSION "\n", 0, "", {}, true},
        {{"--help"}, "Usage: ktb COMMAND CATALOGUE", 0, "", {}, true},
        {{"find", "--help"}, "Usage: ktb find CATALOGUE TEXT", 0, "", {}, true},
        // The messages follow the locale: French for French, whatever LC_ALL sets above LANG.
        {{"show", "{C}", "99"},
         "",
         2,
         "ktb: {C}: aucun enregistrement ne porte ce numéro (99)\n",
         {{"LANG", "fr_FR.UTF-8"}}},
        {{"--help"}, "Usage: ktb COMMANDE CATALOGUE", 0, "", {{"LANG", "fr_BE.UTF-8"}}, true},
        {{"list", "{C}"}, "{D}disks\n\n\n  N°  Fichiers", 0, "", {{"LC_ALL", "fr_FR.UTF-8"}}, true},
        {{"show", "{C}", "99"},
         "",
         2,
         "ktb: {C}: no record carries this number (99)\n",
         {{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "C"}}},
    };
    // The checks in this loop are EXPECT ones, so a failing row does not hide the results of the
    // rows after it.
    for (const Case& c : cases) {
        QStringList args;
        for (const QString& a : c.args)
            args << placed(a);
        // The full command line goes into each failure message, as the source position is the same
        // for every row and would not tell which one failed.
        const std::string where = args.join(u' ').toStdString();
        const CliRun r = run_ktb(args, cli_environment(c.env));
        const QString want = placed(QString::fromUtf8(c.out));
        // Rows for help, version and the French heading give only the start of the output, so the
        // rest of those texts can change freely. Their error output and status are still compared
        // in full.
        if (c.out_prefix)
            EXPECT_TRUE(QString::fromUtf8(r.out).startsWith(want)) << where << "\n" << r.out.toStdString();
        else
            EXPECT_EQ(QString::fromUtf8(r.out), want) << where;
        EXPECT_EQ(QString::fromUtf8(r.err), placed(QString::fromUtf8(c.err))) << where;
        EXPECT_EQ(r.status, c.status) << where;
    }
    // New made a catalogue the other commands read; the empty name made none, the bad command lines
    // scanned nothing.
    EXPECT_EQ(run_ktb({QStringLiteral("check"), dir.file(QStringLiteral("made.db"))}).status, 0);
    // This is the name that an empty argument with the extension added would give. It is relative,
    // so it is looked up in the working directory of the test.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".db")));
    // The numbers are expected in the order SetUp gave them, not sorted. A scan that ran in spite
    // of its bad command line with --new would show as a further number.
    EXPECT_EQ(stored_numbers(catalogue), (std::vector<std::int64_t>{12, 3, 7}));
}

// For check, damage is the answer and not an error: it goes to the standard output with status 1
// and leaves the error output empty. The commands that need to read the records report damage on
// the error output with status 2 instead.
TEST_F(Cli, ACatalogueDamagedInsideIsToldByCheck) {
    const CliRun r = run_ktb({QStringLiteral("check"), dir.file(QStringLiteral("bad.db"))});
    EXPECT_EQ(r.status, 1);
    // Only the fixed part of the message is compared, as the detail after it depends on where the
    // damage is met.
    EXPECT_TRUE(r.out.contains("bad.db: this catalogue file is damaged")) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_F(Cli, NewInAFolderThatMayNotBeWrittenSaysSo) {
    // Permission bits do not stop the super-user, so the command would succeed and the
    // expectations below would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "the super-user writes in any folder";
    const QString locked = dir.file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    // Read and execute stay on, so the folder can still be entered and listed; the missing write
    // permission is the one thing left to refuse the new file.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const CliRun r = run_ktb({QStringLiteral("new"), locked + QStringLiteral("/disks")});
    EXPECT_EQ(r.status, 2);
    // The name was given without an extension, and the message shows it with the .db that would
    // have been added.
    EXPECT_EQ(QString::fromUtf8(r.err),
              "ktb: " + locked +
                  "/disks.db: the folder of this file cannot be written (permission denied)\n");
}

// A page whose ids no longer rise: each command that walks it stops with the error, never with part of the
// answer as if whole.
TEST_F(Cli, ACommandThatMeetsADamagedPageSaysSo) {
    // Every record has a line holding file and none holds zq, so the searches below cover both a
    // text found throughout and one found nowhere.
    std::vector<RecordSpec> records;
    for (int i = 1; i <= 100; ++i)
        records.push_back(
            rec(i, QStringLiteral("disk %1").arg(i), {}, QStringLiteral("docs\\file%1.txt").arg(i)));
    const QString garbled = dir.file(QStringLiteral("garbled.db"));
    make_catalogue(garbled, records);
    garble_ids(garbled, "contents", {{40, 90}});
    // The quiet cases matter most. A search for zq cut short would look like an honest no match
    // with status 1, and a partial count would look like any other number; both have to end with
    // status 2.
    const QStringList commands[] = {
        {"find", garbled, "file"},
        {"find", garbled, "file", "--count"},
        {"find", garbled, "zq"},
        {"list", garbled, "--detailed"},
        {"export", garbled, "--format", "csv"},
        {"verify", garbled, dir.file(QStringLiteral("folder"))},
    };
    for (const QStringList& args : commands) {
        const CliRun r = run_ktb(args);
        const std::string where = args.join(u' ').toStdString();
        // Status 2 sets the error apart from status 1, which find uses for no match and verify for
        // a file that is not saved.
        EXPECT_EQ(r.status, 2) << where;
        EXPECT_TRUE(r.err.startsWith(("ktb: " + garbled + ": this catalogue file is damaged").toUtf8()))
            << where << ": " << r.err.toStdString();
    }
}

// A file name is bytes, UTF-8 or not: a catalogue named in another code page is made, read and named back
// under its own name.
TEST_F(Cli, AFileNameThatIsNotUtf8KeepsItsBytes) {
    // The octal 351 is the single byte E9, which is not valid UTF-8 before an s. The shell makes
    // the name itself, so the byte never has to pass through a QString. The && chain stops at the
    // first command that fails and hands on its status, and the output of scan is dropped so that
    // only the lines of new and find remain.
    const QString script =
        QStringLiteral("cd \"$1\" && name=$(printf 'disk\\351s.db') && \"$2\" new \"$name\" && "
                       "\"$2\" scan --new \"$name\" saved >/dev/null && \"$2\" find \"$name\" readme");
    // After the script, bash takes the next argument as $0, so the folder becomes $1 and the
    // program $2.
    const CliRun r = run_program(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), script, QStringLiteral("bash"), dir.path(), QStringLiteral(KTB_CLI)},
        cli_environment());
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Compared as bytes, because decoding to a QString would replace the E9 and lose the
    // difference under test. The 1 is the number the scan gave to the first record of the empty
    // catalogue, and README.TXT from the folder saved is found as readme.txt.
    EXPECT_EQ(r.out, QByteArray("disk\xe9s.db\n1\treadme.txt\n"));
    // The standard library hands the bytes of the path to the system as they are, so this looks
    // for the exact name on the disk and not for a converted one.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path().toStdString() + "/disk\xe9s.db"));
}

} // namespace
} // namespace ktb::test
