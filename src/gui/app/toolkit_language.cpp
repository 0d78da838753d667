/*
 * Keeps one translator in step with the session's language: the constructor applies the current
 * language, then follows each change, and `installed_` records whether the application holds the
 * translator.
 */
#include "gui/app/toolkit_language.h"

#include "gui/session/session.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace ktb {

bool load_toolkit_translations(QTranslator& translator, const QLocale& locale) {
    return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

ToolkitLanguage::ToolkitLanguage(Session& session) {
    follow(session.language());
    connect(&session, &Session::languageChanged, this, &ToolkitLanguage::follow);
}

ToolkitLanguage::~ToolkitLanguage() {
    if (installed_) QCoreApplication::removeTranslator(&translator_);
}

void ToolkitLanguage::follow(Language lng) {
    // The same translator object is loaded again below, so it is taken out first; this also covers
    // the change to English, which installs nothing.
    if (installed_) QCoreApplication::removeTranslator(&translator_);
    installed_ = false;
    // The toolkit speaks English by itself; a language code of neither kind leaves it the system's.
    const QLocale locale = lng == Language::French  ? QLocale(QLocale::French, QLocale::France)
                           : lng == Language::Other ? QLocale::system()
                                                    : QLocale(QLocale::English);
    // When the load fails, `installed_` stays false and there is nothing to remove later.
    if (lng != Language::English && load_toolkit_translations(translator_, locale))
        installed_ = QCoreApplication::installTranslator(&translator_);
}

} // namespace ktb
