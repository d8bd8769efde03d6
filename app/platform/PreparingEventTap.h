// An event tap that runs a preparation once, the first time Control, Option or Command goes down
// (not Shift), before that event reaches the tap's callback; otherwise it is the tap it wraps.
//
// The program uses it to load the panel's fonts and glyph caches: a switch always begins with a
// modifier held a moment before the key that opens the panel, so the first panel shows as fast
// as every later one, and a session that never switches never pays for them.
#pragma once

#include "platform/ForwardingEventTap.h"

#include <functional>
#include <memory>

namespace trevlin {

class PreparingEventTap final : public ForwardingEventTap {
public:
    PreparingEventTap(EventTap& tap, std::function<void()> prepare);

    std::optional<Id> create(TapCallback callback) override;

private:
    // Shared by every tap's callback: the preparation runs once in all.
    std::shared_ptr<std::function<void()>> prepare_;
};

} // namespace trevlin
