// Signal delivery through the real event loop: the signal only wakes the loop, and its handler
// runs on the loop's thread like any other work, where it may do what a signal handler may not.
#pragma once

#include "platform/RunLoopQueue.h"
#include "shell/ShellPorts.h"

namespace trevlin {

class RunLoopSignalSources final : public SignalSources {
public:
    explicit RunLoopSignalSources(RunLoopQueue& queue) : queue_(queue) {}
    bool watch(int signal, std::function<void()> handler) override {
        return queue_.watchSignal(signal, std::move(handler));
    }

private:
    RunLoopQueue& queue_;
};

} // namespace trevlin
