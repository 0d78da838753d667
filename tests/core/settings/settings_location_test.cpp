/*
 * Checks which folder gets the settings file: the program's own, or the user's configuration
 * folder when the program is installed or its folder cannot be written. Each test points the
 * environment at temporary folders through EnvVar, which restores the old values afterwards.
 */
#include "core/settings/cfg_location.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

// Sets an environment variable for its lifetime and puts back what was there.
class EnvVar {
public:
    EnvVar(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        // The members above have already saved the old state when this overwrites it. had_ tells
        // an unset variable from one set to nothing.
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
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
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
    EXPECT_EQ(cfg, config.file(QStringLiteral("Kartabel/ktb.cfg")));
    EXPECT_TRUE(QFileInfo(QFileInfo(cfg).path()).isDir()) << "the user's folder is made ready for writing";
}

TEST(SettingsLocation, AnInstalledProgramKeepsThemInTheUsersFolderEvenWhereItMayWrite) {
    TempDir prefix, config;
    const EnvVar xdg("XDG_CONFIG_HOME", config.path());
    const QString bin = prefix.file(QStringLiteral("bin/"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFileInfo(bin).isWritable());
    EXPECT_EQ(default_cfg_file(bin), bin + QStringLiteral("ktb.cfg")) << "nothing installed beside it yet";
    // This folder next to bin marks an installed program; from here on the answer changes although
    // bin is still writable.
    ASSERT_TRUE(QDir().mkpath(prefix.file(QStringLiteral("share/kartabel"))));
    EXPECT_EQ(default_cfg_file(bin), config.file(QStringLiteral("Kartabel/ktb.cfg")));
}

TEST(SettingsLocation, TheUsersFolderIsUnderTheHomeWithoutAnAbsoluteConfigHome) {
    TempDir home;
    const EnvVar homeVar("HOME", home.path());
    const QString fallback = home.file(QStringLiteral(".config/Kartabel"));
    for (const char* value : {"", "relative/config"}) {
        // An empty or relative value is ignored in favour of .config under HOME. Each pass
        // restores the variable before the next sets it.
        const EnvVar xdg("XDG_CONFIG_HOME", QString::fromLatin1(value));
        EXPECT_EQ(user_cfg_dir(), fallback) << "XDG_CONFIG_HOME=" << value;
    }
    const EnvVar xdg("XDG_CONFIG_HOME", home.file(QStringLiteral("elsewhere/")));
    EXPECT_EQ(user_cfg_dir(), home.file(QStringLiteral("elsewhere/Kartabel")));
}

} // namespace
} // namespace ktb::test
