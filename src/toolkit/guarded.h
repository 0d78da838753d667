#pragma once
// Runs a handler so that an escaping error reaches the person as the standard error box and the program goes
// on.
#include "toolkit/dialogs.h"

#include <functional>

namespace ktb {

class Guard {
public:
    explicit Guard(Dialogs& dialogs) : dialogs_(dialogs) {}
    // Returns true when the handler ran to its end.
    bool run(const std::function<void()>& handler) const noexcept;
    Dialogs& dialogs() const { return dialogs_; }

private:
    Dialogs& dialogs_;
};

} // namespace ktb
