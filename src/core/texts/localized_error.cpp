/*
 * Builds an error's text from a message, a subject and a detail. The constructors compose it in
 * English for what(); text composes it anew from the parts kept, in the language asked for.
 * error_text uses text for a LocalizedError and what() for other exceptions.
 */
#include "core/texts/localized_error.h"

#include <cerrno>
#include <cstring>

namespace ktb {

namespace {
QString compose(Msg key, const QString& subject, const QString& detail, Language lng) {
    const QString msg = message(key, lng);
    // not_found about "x" gives "Not found: x"; no_such_file about "x" gives "x: this file does
    // not exist".
    QString out =
        msg.endsWith(QLatin1String(": ")) || subject.isEmpty() ? msg + subject : subject + ": " + msg;
    if (!detail.isEmpty()) out += QStringLiteral(" (%1)").arg(detail);
    return out;
}
} // namespace

QString cause_text(int error, Language lng) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return message(Msg::disk_full, lng);
    case EACCES:
    case EPERM:
        return message(Msg::permission_denied, lng);
    case EROFS:
        return message(Msg::read_only_disk, lng);
    case EFBIG:
        return message(Msg::file_too_large, lng);
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// The base is built before the members, so compose reads subject and detail before they are moved
// from.
LocalizedError::LocalizedError(Msg key, QString subject, QString detail)
    : std::runtime_error(compose(key, subject, detail, Language::English).toStdString()), key_(key),
      subject_(std::move(subject)), detail_(std::move(detail)) {}

LocalizedError::LocalizedError(Msg key, QString subject, SystemCause cause)
    : std::runtime_error(
          compose(key, subject, cause_text(cause.error, Language::English), Language::English).toStdString()),
      key_(key), subject_(std::move(subject)), error_(cause.error) {}

QString LocalizedError::text(Language lng) const {
    // error_ stays 0 unless a SystemCause set it; the cause is worded here, so it follows lng.
    return compose(key_, subject_, error_ != 0 ? cause_text(error_, lng) : detail_, lng);
}

QString error_text(const std::exception& e, Language lng) {
    if (const auto* l = dynamic_cast<const LocalizedError*>(&e)) return l->text(lng);
    return QString::fromUtf8(e.what());
}

} // namespace ktb
