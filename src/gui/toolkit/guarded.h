#pragma once
// Runs a handler so that an escaping error reaches the person as the standard error box and the program goes
// on.
#include "gui/toolkit/dialogs.h"

#include <exception>
#include <functional>

namespace ktb {

class Guard {
public:
    // `describe` gives the text of an error as the box shows it (in the interface language).
    using Describe = std::function<QString(const std::exception&)>;
    Guard(Dialogs& dialogs, Describe describe) : dialogs_(dialogs), describe_(std::move(describe)) {}

    // Returns true when the handler ran to its end.
    bool run(const std::function<void()>& handler) const noexcept;
    Dialogs& dialogs() const { return dialogs_; }

private:
    Dialogs& dialogs_;
    Describe describe_;
};

} // namespace ktb
