// Waiting for X replies without ever waiting forever. Another client may grab the server
// (XGrabServer) and keep it for as long as it likes; while it does, the server answers no one
// else, and a plain xcb_*_reply on the main thread would freeze the panel and the keyboard with
// it. Each wait here gives up after a short limit; once one has given up, the server counts as
// stalled and later waits do not block at all, until the reply that timed out finally arrives.
// A wait that gives up is "no information" to its caller, who keeps what it knew and asks again
// later.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdlib>
#include <optional>

namespace trevlin::x11 {

class BoundedReplies {
public:
    using Duration = std::chrono::steady_clock::duration;

    explicit BoundedReplies(Duration limit = std::chrono::milliseconds(200)) : limit_(limit) {}
    BoundedReplies(const BoundedReplies&) = delete;
    BoundedReplies& operator=(const BoundedReplies&) = delete;

    void setConnection(xcb_connection_t* c) { c_ = c; }

    struct Outcome {
        void* reply = nullptr; // malloc'd by xcb, or null (an X error, or no answer in time)
        bool timedOut = false;
    };
    /// The reply to request `sequence` (its answer discarded when it comes too late).
    Outcome wait(unsigned int sequence);

    /// Typed: `R` is the reply type of the cookie's request. Null for errors and timeouts;
    /// `timedOut` (when given) says which.
    template <class R, class Cookie>
    R* get(Cookie cookie, bool* timedOut = nullptr) {
        const Outcome outcome = wait(cookie.sequence);
        if (timedOut) *timedOut = outcome.timedOut;
        return static_cast<R*>(outcome.reply);
    }

    /// Whether the server is still not answering (checks, without waiting).
    bool stalled();
    /// Waits until the connection is readable, at most the limit (none while stalled). For
    /// waits on events rather than replies.
    bool waitReadable();

private:
    xcb_connection_t* c_ = nullptr;
    Duration limit_;
    // The first request that went unanswered: while it stays unanswered, the server is stalled.
    std::optional<unsigned int> stalledOn_;
};

} // namespace trevlin::x11
