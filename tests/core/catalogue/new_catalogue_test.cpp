// New, in the window and on the command line: a file that cannot be created for its folder says why.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/engine_error.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ktb::test {
namespace {

TEST(NewCatalogue, AFolderThatCannotTakeTheFileIsToldWithTheFile) {
    TempDir dir;
    {
        QFile f(dir.file("notes.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(dir.file("locked")));
    ASSERT_TRUE(QFile::setPermissions(dir.file("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case {
        const char* name;
        Msg why;
    };
    std::vector<Case> cases = {
        {"none/x.db", Msg::no_such_folder},
        {"none/deeper/x.db", Msg::no_such_folder},
        {"notes.txt/x.db", Msg::not_a_folder},
        {"notes.txt/deeper/x.db", Msg::no_such_folder},
    };
    // The super-user writes in any folder.
    if (::geteuid() != 0) cases.push_back({"locked/x.db", Msg::folder_not_writable});
    for (const Case& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        try {
            Catalogue::create(path);
            ADD_FAILURE() << c.name << " was made";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.key(), c.why) << c.name << ": " << e.what();
            EXPECT_EQ(e.subject(), path) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
    }
    // The folder given with the name holds the file.
    EXPECT_NO_THROW(Catalogue::create(dir.file("made.db")));
}

} // namespace
} // namespace ktb::test
