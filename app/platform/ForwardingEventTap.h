// An event tap that hands every call to another tap: the base of taps that watch or change one
// part of the traffic and leave the rest as it is.
#pragma once

#include "platform/EventTap.h"

#include <utility>

namespace trevlin {

class ForwardingEventTap : public EventTap {
public:
    explicit ForwardingEventTap(EventTap& inner) : inner_(inner) {}

    std::optional<Id> create(TapCallback callback) override {
        return inner_.create(std::move(callback));
    }
    void enable(Id tap, bool enabled) override { inner_.enable(tap, enabled); }
    bool isEnabled(Id tap) override { return inner_.isEnabled(tap); }
    void invalidate(Id tap) override { inner_.invalidate(tap); }
    std::vector<RefusedChord> setIdleChords(Id tap, const std::vector<TapChord>& chords) override {
        return inner_.setIdleChords(tap, chords);
    }
    void setCapturing(Id tap, bool capturing) override { inner_.setCapturing(tap, capturing); }

protected:
    EventTap& inner() { return inner_; }

private:
    EventTap& inner_;
};

} // namespace trevlin
