// Main-queue port: the one thread everything in the application runs on, with its clock.
#pragma once

#include "platform/Cancellable.h"
#include "platform/Identifiers.h"

#include <functional>

namespace trevlin {

class MainQueue {
public:
    virtual ~MainQueue() = default;

    /// The current wall-clock time.
    virtual Seconds now() const = 0;
    /// Runs `work` on the main queue after what is already queued.
    virtual void async(std::function<void()> work) = 0;
    /// Runs `work` once, `delay` seconds from now (a negative delay counts as 0).
    virtual Cancellable asyncAfter(Seconds delay, std::function<void()> work) = 0;
    /// Runs `work` every `interval` seconds, the first time one interval from now, until cancelled.
    virtual Cancellable repeating(Seconds interval, std::function<void()> work) = 0;
    /// Runs `onReadable` on the main queue each time `fd` has something to read (or has hung up
    /// or failed), until cancelled. The descriptor stays the caller's: cancel before closing it.
    /// The handler must drain what it can read, or it is called again at once.
    virtual Cancellable watchReadable(int fd, std::function<void()> onReadable) = 0;
};

} // namespace trevlin
