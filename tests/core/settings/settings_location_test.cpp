#include "core/settings/cfg_location.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Sets an environment variable for its lifetime and puts back what was there.
class EnvVar {
public:
    EnvVar(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name_, value.toLocal8Bit());
    }
    ~EnvVar() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(SettingsLocation, BesideAWritableProgramElseInTheUsersFolder) {
    TempDir exe, config;
    const EnvVar xdg("XDG_CONFIG_HOME", config.path());
    EXPECT_EQ(default_cfg_file(exe.path()), exe.file(QStringLiteral("ktb.cfg")));

    // A folder that does not exist cannot be written, even by root.
    const QString cfg = default_cfg_file(exe.file(QStringLiteral("gone/")));
    EXPECT_TRUE(cfg.startsWith(config.path())) << cfg.toStdString();
    EXPECT_EQ(QFileInfo(cfg).fileName(), QStringLiteral("ktb.cfg"));
    EXPECT_TRUE(QFileInfo(QFileInfo(cfg).path()).isDir()) << "the user's folder is made ready for writing";
}

} // namespace
} // namespace ktb::test
