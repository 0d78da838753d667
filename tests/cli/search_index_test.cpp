// The search index as other programs leave it: a catalogue that sqlite3 changes is searched right at once;
// one whose index was dropped or left out of step by hand is still searched right where ktb can tell,
// ktb check says what is wrong with the index, and --repair makes it anew.
#include "support/cli_run.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Runs the sqlite3 shell as a separate process with the whole SQL text as one argument. None of
// ktb's code takes part in the change, so the index can keep up only through the triggers stored
// in the catalogue itself.
CliRun sqlite3(const QString& path, const QString& sql) {
    return run_program(QStringLiteral("sqlite3"), {path, sql}, cli_environment());
}

CliRun ktb(const QStringList& args) {
    return run_ktb(args);
}

// The tests address contents by id and expect the same number in the output of find, so the
// records are numbered 1 to 3 in this order. Record 3 has no lines, which leaves its id free for
// the plain INSERT of the first step.
const std::vector<RecordSpec> kRecords = {
    rec(1, "One", {}, "photos\\beach.jpg\r\nphotos\\dunes.jpg\r\n"),
    rec(2, "Two", {}, "music\\song.mp3\r\n"),
    rec(3, "Three"),
};

TEST(IndexElsewhere, ACatalogueChangedBySqlite3IsSearchedRightAtOnce) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("disks.db"));
    make_catalogue(path, kRecords);
    struct Step {
        const char* sql;
        const char* text;
        const char* found;
    };
    // The steps build on one another, so their order matters. Step 2 turns beach into seaside in
    // record 1, step 3 brings beach back through record 2, and step 4 must make it vanish again.
    // That one is a REPLACE, for which SQLite runs delete triggers only when recursive_triggers is
    // on. The last step reuses the id freed before it and is found although its capitals differ
    // from the text searched.
    const Step steps[] = {
        {"INSERT INTO contents VALUES (3, 'scans\\page_0001.png')", "page_0", "3\tscans\\page_0001.png\n"},
        {"UPDATE contents SET DSC = 'photos\\seaside.jpg' WHERE id = 1", "beach", ""},
        {"UPDATE contents SET DSC = DSC || char(13, 10) || 'music\\Beach Boys.mp3' WHERE id = 2", "beach",
         "2\tmusic\\Beach Boys.mp3\n"},
        {"INSERT OR REPLACE INTO contents VALUES (2, 'tunes\\other.ogg')", "beach", ""},
        {"DELETE FROM contents WHERE id = 3", "page_0", ""},
        {"DELETE FROM contents WHERE id = 1", "seaside", ""},
        {"INSERT INTO contents VALUES (1, 'SEASIDE\\again.JPG')", "seaside", "1\tSEASIDE\\again.JPG\n"},
    };
    for (const Step& s : steps) {
        const CliRun changed = sqlite3(path, QString::fromUtf8(s.sql));
        ASSERT_EQ(changed.status, 0) << s.sql << ": " << changed.err.toStdString();
        const CliRun r = ktb({QStringLiteral("find"), path, QString::fromUtf8(s.text)});
        EXPECT_EQ(r.out, QByteArray(s.found)) << s.sql;
        // find ends with 1 when nothing matches, so an empty expected output also means status 1.
        EXPECT_EQ(r.status, *s.found ? 0 : 1) << s.sql;
    }
    // The searches above ask only for a few words; check compares the index with the contents as a
    // whole.
    EXPECT_EQ(ktb({QStringLiteral("check"), path}).status, 0);
}

TEST(IndexElsewhere, AnIndexDroppedOrOutOfStepIsToldByCheckAndMadeAnewByRepair) {
    struct Case {
        const char* what;
        const char* before; // the hand's work before the contents are changed
        const char* after;  // and after, {SQL} standing for the trigger's own statement
        const char* fault;
        bool searched_right; // before the repair: the index is not whole, so it is not used
    };
    // In the second case the trigger goes along with the table, since the update would otherwise
    // fire a trigger that writes to a missing index. For the same reason the last case drops its
    // table only after the update. In the third case every part is present again, but the index
    // missed the update and still holds beach for record 1; only the comparison made by check
    // reveals that.
    const Case cases[] = {
        {"a trigger dropped", "DROP TRIGGER contents_index_updated", "",
         "the search index is missing or incomplete, so searches read every record; ktb check --repair "
         "rebuilds it (contents_index_updated)",
         true},
        {"the index dropped", "DROP TABLE contents_index; DROP TRIGGER contents_index_updated", "",
         "the search index is missing or incomplete, so searches read every record; ktb check --repair "
         "rebuilds it (contents_index, contents_index_updated)",
         true},
        {"a trigger dropped, then made again", "DROP TRIGGER contents_index_updated", "{SQL}",
         "the search index does not match the contents; ktb check --repair rebuilds it", false},
        {"a table of the index dropped", "", "DROP TABLE contents_index_data",
         "the search index is missing or incomplete, so searches read every record; ktb check --repair "
         "rebuilds it (contents_index_data)",
         true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString path = dir.file(QStringLiteral("disks.db"));
        make_catalogue(path, kRecords);
        // Read while the trigger still exists, since dropping it removes its row from
        // sqlite_master. The third case puts this very statement back in place of {SQL}.
        const QString trigger = QString::fromUtf8(
            stored_bytes(path, "SELECT sql FROM sqlite_master WHERE name = 'contents_index_updated'"));
        ASSERT_FALSE(trigger.isEmpty());
        if (*c.before) {
            ASSERT_EQ(sqlite3(path, QString::fromUtf8(c.before)).status, 0) << c.what;
        }
        ASSERT_EQ(
            sqlite3(path, QStringLiteral("UPDATE contents SET DSC = 'photos\\seaside.jpg' WHERE id = 1"))
                .status,
            0)
            << c.what;
        if (*c.after) {
            const QString after = QString::fromUtf8(c.after).replace(QStringLiteral("{SQL}"), trigger);
            ASSERT_EQ(sqlite3(path, after).status, 0) << c.what;
        }
        const QStringList find{QStringLiteral("find"), path, QStringLiteral("seaside")};
        const QByteArray right = "1\tphotos\\seaside.jpg\n";
        // An index that is complete but stale is used as it stands, so no result is asserted for
        // it before the repair.
        if (c.searched_right) {
            EXPECT_EQ(ktb(find).out, right) << c.what;
        }

        const QString fault = path + QStringLiteral(": ") + QString::fromUtf8(c.fault) + u'\n';
        const CliRun checked = ktb({QStringLiteral("check"), path});
        EXPECT_EQ(QString::fromUtf8(checked.out), fault) << c.what;
        EXPECT_EQ(checked.status, 1) << c.what;

        // The repair first reports the same fault as the plain check, then the rebuilding, and
        // ends with 0 because the fault is gone.
        const CliRun repaired = ktb({QStringLiteral("check"), path, QStringLiteral("--repair")});
        EXPECT_EQ(QString::fromUtf8(repaired.out),
                  fault + path + QStringLiteral(": the search index was rebuilt\n"))
            << c.what;
        EXPECT_EQ(repaired.status, 0) << c.what;
        EXPECT_TRUE(repaired.err.isEmpty()) << c.what << repaired.err.toStdString();
        EXPECT_EQ(ktb({QStringLiteral("check"), path}).out, (path + ": the catalogue is sound\n").toUtf8())
            << c.what;
        EXPECT_EQ(ktb(find).out, right) << c.what;
        // The update replaced the only line holding beach, so a match here would come from old
        // text left in the index.
        EXPECT_EQ(ktb({QStringLiteral("find"), path, QStringLiteral("beach")}).status, 1) << c.what;
        // The index follows the contents again.
        ASSERT_EQ(sqlite3(path, QStringLiteral("UPDATE contents SET DSC = 'photos\\beach.jpg' WHERE id = 1"))
                      .status,
                  0);
        // This change came from sqlite3 too, so it is found only if the repair restored the
        // triggers as well as the indexed text.
        EXPECT_EQ(ktb({QStringLiteral("find"), path, QStringLiteral("beach")}).out,
                  QByteArray("1\tphotos\\beach.jpg\n"))
            << c.what;
        EXPECT_EQ(ktb({QStringLiteral("check"), path}).status, 0) << c.what;
    }
}

} // namespace
} // namespace ktb::test
