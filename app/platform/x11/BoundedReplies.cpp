// Bounded waits on the X connection.
#include "platform/x11/BoundedReplies.h"

#include <poll.h>

#include <algorithm>

namespace trevlin::x11 {

namespace {

using Clock = std::chrono::steady_clock;

// Whether the connection's descriptor turned readable before `deadline`.
bool readableBefore(xcb_connection_t* c, Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) > 0;
}

} // namespace

bool BoundedReplies::stalled() {
    if (!stalledOn_) return false;
    if (!c_ || xcb_connection_has_error(c_)) {
        stalledOn_.reset(); // nothing will come; every reply is null from here on anyway
        return false;
    }
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // xcb_poll_for_reply also reads what the socket holds, without blocking.
    if (xcb_poll_for_reply(c_, *stalledOn_, &reply, &error) == 0) return true;
    std::free(reply);
    std::free(error);
    stalledOn_.reset();
    return false;
}

BoundedReplies::Outcome BoundedReplies::wait(unsigned int sequence) {
    Outcome outcome;
    if (!c_ || xcb_connection_has_error(c_)) return outcome;
    xcb_flush(c_);
    const auto deadline = Clock::now() + (stalled() ? Duration::zero() : limit_);
    while (true) {
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c_, sequence, &outcome.reply, &error) != 0) {
            std::free(error); // an X error is no information, like a missing reply
            return outcome;
        }
        if (xcb_connection_has_error(c_)) return outcome;
        if (Clock::now() >= deadline || !readableBefore(c_, deadline)) break;
    }
    // One last look: the answer may have come with the data that woke us.
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(c_, sequence, &outcome.reply, &error) != 0) {
        std::free(error);
        return outcome;
    }
    outcome.timedOut = true;
    if (!stalledOn_) {
        stalledOn_ = sequence; // kept to learn when the server answers again
    } else {
        xcb_discard_reply(c_, sequence);
    }
    return outcome;
}

bool BoundedReplies::waitReadable() {
    if (!c_ || xcb_connection_has_error(c_)) return false;
    xcb_flush(c_);
    if (stalled()) return false;
    return readableBefore(c_, Clock::now() + limit_);
}

} // namespace trevlin::x11
