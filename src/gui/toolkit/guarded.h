#pragma once
// Runs a handler so that an escaping error reaches the person as the standard error box and the program goes
// on.
#include "gui/toolkit/dialogs.h"

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>

namespace ktb {

class Guard {
public:
    // `describe` gives the text of an error as the box shows it (in the interface language).
    using Describe = std::function<QString(const std::exception&)>;
    Guard(Dialogs& dialogs, Describe describe) : dialogs_(dialogs), describe_(std::move(describe)) {}

    // Returns true when the handler ran to its end.
    bool run(const std::function<void()>& handler) const noexcept;
    Dialogs& dialogs() const { return dialogs_; }
    // True while a handler runs, a box it shows included.
    bool running() const { return depth_ > 0; }

private:
    Dialogs& dialogs_;
    Describe describe_;
    mutable int depth_ = 0; // handlers running, one inside another's box included
};

namespace guarded_detail {

// Calls a handler with the signal's arguments when it takes them, with none otherwise; a member function on
// `receiver`. It stands outside the connection's generic lambda, where clang 14 chose the wrong branch.
template <typename Receiver, typename Handler, typename... Args>
void call(Receiver* receiver, const Handler& handler, const Args&... args) {
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<const Handler&, Receiver*, const Args&...>)
            std::invoke(handler, receiver, args...);
        else
            std::invoke(handler, receiver);
    } else if constexpr (std::is_invocable_v<const Handler&, const Args&...>) {
        std::invoke(handler, args...);
    } else {
        std::invoke(handler);
    }
}

} // namespace guarded_detail

// Connects `signal` of `sender` to `handler`, run through `guard` whenever the signal comes: a member
// function of `receiver` or a callable, given the signal's arguments when it takes them, nothing otherwise.
// The connection ends with the receiver.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connect_guarded(const Guard& guard, Sender* sender, Signal signal, Receiver* receiver,
                                        Handler handler) {
    return QObject::connect(sender, signal, receiver, [&guard, receiver, handler](const auto&... args) {
        guard.run([&] { guarded_detail::call(receiver, handler, args...); });
    });
}

} // namespace ktb
