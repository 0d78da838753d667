#include "gui/session/session.h"

#include "core/texts/localized_error.h"

namespace ktb {

Session::Session(Dialogs& dialogs, SessionOptions options)
    : dialogs_(dialogs),
      guard_(dialogs, [this](const std::exception& e) { return error_text(e, language()); }),
      options_(std::move(options)), settings_(read_cfg(options_.cfg_file)), catalogue_(options_.busy_ms) {
    if (settings_.lng_code.isEmpty()) settings_.lng_code = QStringLiteral("US");
    // The view keeps still under a command that is showing a box, and catches up once the command ends.
    catalogue_.set_busy_test([this] { return guard_.running(); });
}

void Session::terminate(int status) const {
    if (options_.terminate) options_.terminate(status);
}

void Session::set_language(const QString& code) {
    // Stored before the signal goes out, so a receiver calling msg() already gets the new
    // language.
    settings_.lng_code = code.isEmpty() ? QStringLiteral("US") : code;
    emit languageChanged(language());
}

} // namespace ktb
