// New, in the window and on the command line: a folder that cannot take the new file is named, with why.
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

TEST(NewCatalogue, AFolderThatCannotTakeTheFileIsNamedWithWhy) {
    TempDir dir;
    {
        QFile f(dir.file("notes.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(dir.file("locked")));
    ASSERT_TRUE(QFile::setPermissions(dir.file("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    struct Case {
        const char* name;
        const char* folder;
        Msg why;
    };
    std::vector<Case> cases = {
        {"none/x.db", "none", Msg::no_such_folder},
        {"none/deeper/x.db", "none/deeper", Msg::no_such_folder},
        {"notes.txt/x.db", "notes.txt", Msg::not_a_folder},
        {"notes.txt/deeper/x.db", "notes.txt/deeper", Msg::no_such_folder},
    };
    // The super-user writes in any folder.
    if (::geteuid() != 0) cases.push_back({"locked/x.db", "locked", Msg::folder_not_writable});
    for (const Case& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        try {
            Catalogue::create(path);
            ADD_FAILURE() << c.name << " was made";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.key(), c.why) << c.name << ": " << e.what();
            EXPECT_EQ(e.subject(), QDir::cleanPath(dir.file(QString::fromLatin1(c.folder)))) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
    }
    // The folder given with the name holds the file.
    EXPECT_NO_THROW(Catalogue::create(dir.file("made.db")));
}

} // namespace
} // namespace ktb::test
