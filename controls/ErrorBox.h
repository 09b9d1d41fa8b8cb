#pragma once
// The application's default error box: a failure that ends a handler is shown
// with its message and the program runs on.
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QMessageBox;

namespace bildfang {

void showErrorBox(const QString& message);
// The box showErrorBox shows, not yet shown.
std::unique_ptr<QMessageBox> newErrorBox(const QString& message);
// The message with a place to break after every path separator and inside
// any long unbroken run, so the box wraps a long path instead of cutting it
// or growing past the screen. Only invisible characters are added.
QString wrappableText(const QString& message);
// Tests catch the box instead of showing it; an empty function restores it.
void setErrorBoxSink(std::function<void(const QString&)> sink);
// The message of the exception being handled, for the box.
QString describeCurrentException();

// Runs a handler; whatever it throws goes to the error box.
template <typename F> void runGuarded(F&& handler) {
    try {
        handler();
    } catch (...) {
        showErrorBox(describeCurrentException());
    }
}

// Calls `handler` with the arguments, or without any when it takes none.
template <typename F, typename... Args> void callWithWhatItTakes(const F& handler, Args&&... args) {
    if constexpr (std::is_invocable_v<const F&, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}

// A slot for connect(): whatever `handler` throws goes to the error box
// instead of into Qt's signal delivery, which must not see an exception. A
// handler that takes none of the signal's arguments is called without them.
template <typename F> auto guarded(F handler) {
    return [handler = std::move(handler)](auto&&... args) {
        runGuarded([&] { callWithWhatItTakes(handler, std::forward<decltype(args)>(args)...); });
    };
}

} // namespace bildfang
