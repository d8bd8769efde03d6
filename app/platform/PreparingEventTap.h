// An event tap that runs a preparation once, the first time Control, Option or Command goes down
// (not Shift), before that event reaches the tap's callback; otherwise it is the tap it wraps.
//
// The program uses it to load the panel's fonts and glyph caches: a switch always begins with a
// modifier held a moment before the key that opens the panel, so the first panel shows as fast
// as every later one, and a session that never switches never pays for them.
#pragma once

#include "platform/EventTap.h"

#include <functional>
#include <memory>

namespace trevlin {

class PreparingEventTap final : public EventTap {
public:
    PreparingEventTap(EventTap& tap, std::function<void()> prepare);

    std::optional<Id> create(TapCallback callback) override;
    void enable(Id tap, bool enabled) override { tap_.enable(tap, enabled); }
    bool isEnabled(Id tap) override { return tap_.isEnabled(tap); }
    void invalidate(Id tap) override { tap_.invalidate(tap); }
    std::vector<RefusedChord> setIdleChords(Id tap, const std::vector<TapChord>& chords) override {
        return tap_.setIdleChords(tap, chords);
    }
    void setCapturing(Id tap, bool capturing) override { tap_.setCapturing(tap, capturing); }

private:
    EventTap& tap_;
    // Shared by every tap's callback: the preparation runs once in all.
    std::shared_ptr<std::function<void()>> prepare_;
};

} // namespace trevlin
