// Constructing the X11 desktop.
#include "platform/x11/X11Desktop.h"

namespace trevlin::x11 {

namespace {
// Function-local static holding the message from the latest failed connect; a successful connect
// leaves it as it was.
std::string& errorText() {
    static std::string text;
    return text;
}
} // namespace

const std::string& X11Desktop::lastError() {
    return errorText();
}

std::unique_ptr<X11Desktop> X11Desktop::connect(MainQueue& queue, Log& log, Processes& processes,
                                                HotKeyControl& hotKeys, const Options& options) {
    X11Session::Options sessionOptions;
    sessionOptions.display = options.display;
    sessionOptions.ownPid = processes.ownPid();
    // `value_or` evaluates its argument first, so the standard folders are worked out even when
    // options supply their own.
    sessionOptions.applicationFolders =
        options.applicationFolders.value_or(standardApplicationFolders());
    sessionOptions.iconFolders = options.iconFolders.value_or(standardIconFolders());
    sessionOptions.quitGracePeriod = options.quitGracePeriod;
    // Holds `processes` by reference, which is why it must outlive the desktop; a pid of zero or
    // below never reaches `kill`.
    sessionOptions.signalProcess = [&processes](Pid pid, int signal) {
        return pid > 0 && processes.kill(pid, signal);
    };
    std::string error;
    auto session = X11Session::connect(queue, log, std::move(sessionOptions), &error);
    if (!session) {
        errorText() = error;
        return nullptr;
    }
    // `new` is used because the constructor is private and `make_unique` cannot reach it.
    return std::unique_ptr<X11Desktop>(
        new X11Desktop(std::move(session), queue, hotKeys, processes.ownPid()));
}

X11Desktop::X11Desktop(std::shared_ptr<X11Session> session, MainQueue& queue,
                       HotKeyControl& hotKeys, Pid ownPid)
    : session_(std::move(session)), accessibility_(session_, queue),
      windowServer_(session_, hotKeys), workspace_(session_, ownPid), screens_(session_),
      pointer_(session_) {}

} // namespace trevlin::x11
