#pragma once
// An error whose text the person reads in the interface language: a message key, the thing it is about
// (a file, a typed text) and, where there is one, the system's own words.
#include "core/texts/messages.h"

#include <stdexcept>

namespace ktb {

// The system's reason for a failure, an errno value.
struct SystemCause {
    int error = 0;
};
// The reason in `lng` where the program has words for it (a full disk, a refused permission, a read-only
// disk, a file too large), else in the system's own words.
QString cause_text(int error, Language lng);

class LocalizedError : public std::runtime_error {
public:
    LocalizedError(Msg key, QString subject, QString detail = {});
    // The detail is the system's reason, said in the language of the text.
    LocalizedError(Msg key, QString subject, SystemCause cause);

    Msg key() const { return key_; }
    const QString& subject() const { return subject_; }
    // "<subject>: <message> (<detail>)"; a message that ends in ": " takes the subject after it.
    QString text(Language lng) const;

private:
    Msg key_;
    QString subject_, detail_;
    int error_ = 0;
};

// The text of any error as the error box shows it.
QString error_text(const std::exception& e, Language lng);

} // namespace ktb
