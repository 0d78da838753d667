/*
 * Loads the toolkit's own translations for French and looks up one standard button; for a language
 * that has none, the loader has to return false.
 */
#include "gui/app/program.h"

#include <QLocale>
#include <QTranslator>
#include <gtest/gtest.h>

namespace ktb::test {
namespace {

TEST(ToolkitTranslations, TheStandardButtonsSpeakTheSystemLanguage) {
    QTranslator french;
    ASSERT_TRUE(load_toolkit_translations(french, QLocale(QStringLiteral("fr_FR"))));
    EXPECT_EQ(french.translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    QTranslator none;
    EXPECT_FALSE(load_toolkit_translations(none, QLocale(QStringLiteral("tlh"))));
}

} // namespace
} // namespace ktb::test
