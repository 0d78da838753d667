// Find all over several catalogues: each searched in turn through a read-only connection of its own, those
// that cannot be read named and passed over, the matches handed over at once and then in batches, the limit,
// and a stop that ends even a wait for a busy catalogue.
#include "core/base/background_work.h"
#include "core/catalogue/engine_error.h"
#include "core/records/find_all.h"
#include "core/records/kept_catalogues.h"
#include "core/settings/cfg_file.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace ktb::test {
namespace {

// A found row reduced to values, so that whole result lists can be compared with one ==.
struct Row {
    int place;
    QString number, bas;
    // Used as an index into kFieldNames when printed, so it must be a real field such as BAS, CAT
    // or DSC.
    int field;
    // Counted from 0 within the contents; the rows expected for BAS and CAT carry 0.
    std::int64_t line;
    QString text;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.place << '/' << r.number.toStdString() << '/' << kFieldNames[static_cast<std::size_t>(r.field)]
        << '/' << r.line << '/' << r.text.toStdString();
}

// Rethrows the stored exception to get at its type. Anything but a LocalizedError gives
// Msg::Count, which no test expects, so a foreign exception shows up as a mismatch. The pointer
// must not be null, as rethrowing a null one is undefined.
Msg key_of(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const LocalizedError& l) {
        return l.key();
    } catch (...) {
    }
    return Msg::Count;
}

struct Result {
    std::vector<std::vector<Row>> batches;
    std::vector<std::pair<int, Msg>> skipped;
    FindAllEnd end = FindAllEnd::Whole;

    std::vector<Row> rows() const {
        std::vector<Row> all;
        for (const auto& b : batches)
            all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

// Runs one search to its end on the calling thread and gathers all that it hands over. Errors of
// skipped places are turned into message keys here, since exception pointers cannot be compared by
// what they hold.
Result search(const std::vector<SearchPlace>& places, const QString& text, FindAllOptions options = {},
              const std::atomic<bool>* stop_flag = nullptr) {
    Result r;
    // Stands in when the caller gives no flag. Both arms of the conditional below are const
    // atomics, so it yields a reference; an atomic cannot be copied.
    const std::atomic<bool> never{false};
    r.end = find_all(
        places, text,
        [&](FoundBatch&& b) {
            std::vector<Row> rows;
            for (const FoundRow& f : b.rows)
                rows.push_back({f.place, f.number, f.bas, f.field, f.line, f.text});
            // A batch may bring skipped places and no rows. Leaving those out keeps batches.size()
            // a count of the times rows were handed over.
            if (!rows.empty()) r.batches.push_back(rows);
            for (const SkippedPlace& s : b.skipped)
                r.skipped.emplace_back(s.place, key_of(s.error));
        },
        stop_flag ? *stop_flag : never, options);
    return r;
}

// A failed ASSERT returns from this function only; the caller goes on with the test already marked
// as failed.
void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class FindAll : public ::testing::Test {
protected:
    void SetUp() override {
        make_catalogue(first, {rec(9, "Old Disks", "img", "photos\\disk.jpg\r\nnotes.txt\r\n", 1),
                               rec(2, "Letters", "disk", "a\rb\rDISK\r", 0)});
        make_catalogue(second, {rec(1, "Music", "mp3", "disk\\one.mp3\ndisk\\two.mp3\n", 1)});
        // A copy of a catalogue cut short, as a copy that did not end leaves it.
        QFile whole(first);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        // Two pages at least, so that the half written to the cut file still holds the first page
        // whole. That file is expected to be reported as damaged, the plain text file as not a
        // catalogue.
        ASSERT_GE(bytes.size(), 2 * kPageSize);
        put_file(cut, bytes.left(bytes.size() / 2));
        put_file(text_file, "not a catalogue\n");
    }
    // Must stay above the paths: members are initialised in order of declaration, and each path is
    // made from dir.
    TempDir dir;
    QString first = dir.file(QStringLiteral("first.db")), second = dir.file(QStringLiteral("second.db")),
            cut = dir.file(QStringLiteral("cut.db")), missing = dir.file(QStringLiteral("missing.db")),
            text_file = dir.file(QStringLiteral("notes.db"));
};

TEST_F(FindAll, SearchesEachCatalogueInTurnAndNamesThoseItCannotRead) {
    // A row's place is its index in this list, so the same file at 1 and 5 gives rows told apart
    // by place.
    const std::vector<SearchPlace> places{
        {missing}, {first}, {cut}, {second, ViewKind::Selection}, {text_file}, {first, ViewKind::Selection}};
    const Result r = search(places, QStringLiteral("disk"));
    const std::vector<Row> want{
        {1, "2", "Letters", CAT, 0, "disk"},        {1, "2", "Letters", DSC, 2, "DISK"},
        {1, "9", "Old Disks", BAS, 0, "Old Disks"}, {1, "9", "Old Disks", DSC, 0, "photos\\disk.jpg"},
        {3, "1", "Music", DSC, 0, "disk\\one.mp3"}, {3, "1", "Music", DSC, 1, "disk\\two.mp3"},
        {5, "9", "Old Disks", BAS, 0, "Old Disks"}, {5, "9", "Old Disks", DSC, 0, "photos\\disk.jpg"},
    };
    EXPECT_EQ(r.rows(), want);
    const std::vector<std::pair<int, Msg>> skipped{
        {0, Msg::no_such_file}, {2, Msg::damaged}, {4, Msg::not_catalogue}};
    EXPECT_EQ(r.skipped, skipped);
    // Skipped places do not change the end: the search still counts as whole.
    EXPECT_EQ(r.end, FindAllEnd::Whole);
    // Nothing found anywhere is a whole search too.
    const Result none = search({{first}, {second}}, QStringLiteral("zq"));
    EXPECT_TRUE(none.rows().empty());
    EXPECT_EQ(none.end, FindAllEnd::Whole);
}

TEST_F(FindAll, TheFirstMatchIsHandedOverAtOnceTheRestInBatches) {
    FindAllOptions options;
    // An interval that cannot run out during the test, so time never causes a batch in between.
    options.hand_every = std::chrono::hours(1);
    const Result r = search({{first}, {second}}, QStringLiteral("disk"), options);
    // Fatal on a mismatch, because the lines below index both batches.
    ASSERT_EQ(r.batches.size(), 2u);
    // The first record found, whole; then everything else at the end.
    EXPECT_EQ(r.batches[0].size(), 2u);
    EXPECT_EQ(r.batches[0][0].number, QStringLiteral("2"));
    // Two rows of record 9 and two of the second catalogue.
    EXPECT_EQ(r.batches[1].size(), 4u);
}

TEST_F(FindAll, StopsAtTheLimitOnlyWhenAnotherMatchIsThere) {
    struct Case {
        // Counts rows, not records: 1 cuts record 2 between its two matches. The limit runs across
        // catalogues: 4 uses up the first one exactly, and the end is Limit only because the
        // second holds more. At 6 no seventh match exists, so the end is Whole.
        std::int64_t limit;
        std::size_t rows;
        FindAllEnd end;
    };
    // Six matches in all, over two catalogues.
    const Case cases[] = {{1, 1, FindAllEnd::Limit}, {3, 3, FindAllEnd::Limit}, {4, 4, FindAllEnd::Limit},
                          {5, 5, FindAllEnd::Limit}, {6, 6, FindAllEnd::Whole}, {7, 6, FindAllEnd::Whole}};
    for (const Case& c : cases) {
        FindAllOptions options;
        options.limit = c.limit;
        const Result r = search({{first}, {second}}, QStringLiteral("disk"), options);
        EXPECT_EQ(r.rows().size(), c.rows) << c.limit;
        EXPECT_EQ(r.end, c.end) << c.limit;
    }
}

// Another program holds the catalogue locked while it writes.
class Locked {
public:
    explicit Locked(const QString& path) : db_(path.toStdString(), sql::Database::Mode::ReadWrite) {
        // Setting SEL to itself makes a real write inside the exclusive transaction without
        // altering a value.
        db_.exec("BEGIN EXCLUSIVE; UPDATE record SET SEL = SEL;");
    }
    // Runs before db_ is destroyed, so the transaction is undone while the connection is still
    // open.
    ~Locked() { db_.exec("ROLLBACK"); }

private:
    sql::Database db_;
};

TEST_F(FindAll, ABusyCatalogueIsPassedOverAfterAWaitAStopEndsTheWait) {
    const Locked lock(first);
    FindAllOptions options;
    options.busy_ms = 50;
    const Result r = search({{first}, {second}}, QStringLiteral("disk"), options);
    EXPECT_EQ(r.rows().size(), 2u);
    EXPECT_EQ(r.skipped, (std::vector<std::pair<int, Msg>>{{0, Msg::busy}}));

    // Told to stop while waiting for the lock: no wait to its end, and nothing skipped.
    options.busy_ms = 600'000;
    std::atomic<bool> stop{false};
    // The flag goes up after 100 ms, by which time place 0 must have been searched for the two
    // rows expected below. The thread refers to stop, so it is joined before stop goes out of
    // scope.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    // Place 0 gives its two rows, place 1 waits on the lock for up to ten minutes, and the stop
    // ends that wait. Had place 2 been searched as well, there would be four rows.
    const Result stopped = search({{second}, {first}, {second}}, QStringLiteral("disk"), options, &stop);
    stopper.join();
    EXPECT_EQ(stopped.end, FindAllEnd::Stopped);
    EXPECT_EQ(stopped.rows().size(), 2u);
    EXPECT_TRUE(stopped.skipped.empty());
}

// Kept open from one search to the next, as the window keeps them while the person types: each search
// answers as a search that opens them, after another program's change and after a file replaced.
TEST_F(FindAll, CataloguesKeptOpenAnswerAsOpenedOnesAfterAChangeAndAFileReplaced) {
    KeptCatalogues kept;
    FindAllOptions keeping;
    keeping.kept = &kept;
    const std::vector<SearchPlace> places{{first}, {second}, {missing}};
    // Searches with freshly opened catalogues, then with the kept ones, and expects equal rows and
    // skipped places. It returns the fresh rows, so that callers can check that a change really
    // altered the answer.
    const auto same = [&](const char* when) {
        const Result opened = search(places, QStringLiteral("disk"));
        const Result reused = search(places, QStringLiteral("disk"), keeping);
        EXPECT_EQ(reused.rows(), opened.rows()) << when;
        EXPECT_EQ(reused.skipped, opened.skipped) << when;
        return opened.rows();
    };
    const std::vector<Row> before = same("at first");
    // The first call filled the kept set; this is the first one that can reuse it.
    same("kept");
    exec_sql(first, "UPDATE record SET BAS = 'Disk box' WHERE NUM = 2");
    const std::vector<Row> changed = same("after a change");
    // Record 2 now matches by name too. Without this check, two answers that both missed the
    // change would pass as equal.
    EXPECT_NE(changed, before);
    const QString other = dir.file(QStringLiteral("other.db"));
    make_catalogue(other, {rec(4, "Tapes", "wav", "disk\\side a.wav\r\n", 0)});
    // Removed first, because QFile::rename does not overwrite an existing file.
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(QFile::rename(other, second));
    const std::vector<Row> replaced = same("after the file was replaced");
    EXPECT_TRUE(std::any_of(replaced.begin(), replaced.end(), [](const Row& r) { return r.bas == "Tapes"; }));
    kept.clear();
    same("cleared");
}

TEST_F(FindAll, AReadOnlyConnectionChangesNothing) {
    const auto catalogue = Catalogue::open(first, Catalogue::Access::ReadOnly);
    try {
        // Only an EngineError is caught, so any other exception fails the test as well.
        catalogue->insert({});
        ADD_FAILURE() << "a read-only connection wrote";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.key(), Msg::read_only);
    }
    EXPECT_EQ(count_rows(first, "record"), 2);
}

TEST_F(FindAll, EveryCatalogueIsEachFileTheSettingsListOnceWithTheOpenOne) {
    Settings s;
    // The third path is another spelling of the first and the fourth is empty; neither appears in
    // the lists expected below. The missing file stays, as being listed does not depend on being
    // there.
    for (const QString& p : {first, missing, dir.path() + QStringLiteral("./first.db"), QString(), second})
        s.cfg_entries.push_back(CfgEntry{p});
    using Places = std::vector<SearchPlace>;
    // An open catalogue that is already listed keeps its place; one that is not listed, as in the
    // last case, comes first.
    EXPECT_EQ(every_catalogue(s, second), (Places{{first}, {missing}, {second}}));
    EXPECT_EQ(every_catalogue(s, QString()), (Places{{first}, {missing}, {second}}));
    const QString other = dir.file(QStringLiteral("other.db"));
    make_catalogue(other, {});
    EXPECT_EQ(every_catalogue(s, other), (Places{{other}, {first}, {missing}, {second}}));
}

TEST_F(FindAll, TheSearchAwayFromTheWindowHandsOverOnItsThreadAndANewSearchReplacesTheOld) {
    using Search = BackgroundWork<FoundBatch, FindAllEnd>;
    Search search;
    std::vector<QString> texts;
    std::optional<FindAllEnd> end;
    const Qt::HANDLE here = QThread::currentThreadId();
    const auto searching = [](std::vector<SearchPlace> places, QString text) {
        // Places and text are captured by value, because the work runs after this call has
        // returned.
        return [places, text](Search::Out& out) {
            return find_all(
                places, text, [&](FoundBatch&& b) { out.put(std::move(b)); }, out.stop_flag());
        };
    };
    const auto found = [&](const QString& search) {
        // The label is copied, since the parameter ends with the call; texts and here are referred
        // to and outlive the wait below.
        return [&, search](std::vector<FoundBatch>&& batches) {
            EXPECT_EQ(QThread::currentThreadId(), here);
            for (const FoundBatch& b : batches)
                for (const FoundRow& f : b.rows)
                    texts.push_back(search + u':' + f.text);
        };
    };
    // The first search is replaced before its answers are heard.
    search.start(searching({{first}}, QStringLiteral("disk")),
                 {.results = found(QStringLiteral("old")),
                  .done = [&](FindAllEnd) { ADD_FAILURE() << "a replaced search ended"; }});
    search.start(searching({{second}}, QStringLiteral("two")),
                 {.results = found(QStringLiteral("new")), .done = [&](FindAllEnd e) { end = e; }});
    EXPECT_TRUE(search.running());
    QElapsedTimer waited;
    waited.start();
    // Answers arrive through this thread's event loop, so events must be processed here. If none
    // comes in time, end stays empty and the comparison after the loop fails.
    while (!end && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(end, FindAllEnd::Whole);
    EXPECT_FALSE(search.running());
    // One row with the new label: "two" is in one line of the second catalogue, and nothing of the
    // replaced search got through.
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("new:disk\\two.mp3")});
}

} // namespace
} // namespace ktb::test
