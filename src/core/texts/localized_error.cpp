#include "core/texts/localized_error.h"

namespace ktb {

namespace {
QString compose(Msg key, const QString& subject, const QString& detail, Language lng) {
    const QString msg = message(key, lng);
    QString out =
        msg.endsWith(QLatin1String(": ")) || subject.isEmpty() ? msg + subject : subject + ": " + msg;
    if (!detail.isEmpty()) out += QStringLiteral(" (%1)").arg(detail);
    return out;
}
} // namespace

LocalizedError::LocalizedError(Msg key, QString subject, QString detail)
    : std::runtime_error(compose(key, subject, detail, Language::English).toStdString()), key_(key),
      subject_(std::move(subject)), detail_(std::move(detail)) {}

QString LocalizedError::text(Language lng) const {
    return compose(key_, subject_, detail_, lng);
}

QString error_text(const std::exception& e, Language lng) {
    if (const auto* l = dynamic_cast<const LocalizedError*>(&e)) return l->text(lng);
    return QString::fromUtf8(e.what());
}

} // namespace ktb
