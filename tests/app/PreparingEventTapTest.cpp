// The preparation runs once, on the first press of a modifier a switch can begin with, before
// that event is delivered; every other call and event passes through untouched.
#include "platform/PreparingEventTap.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trevlin {
namespace {

// The inner tap stores each callback passed to create and returns its position plus one as the id,
// so the first tap is 1. It logs every forwarded call. setIdleChords refuses the first chord with
// "wm", so the test can check the refusal comes back through the wrapper.
class RecordingTap final : public EventTap {
public:
    std::optional<Id> create(TapCallback c) override {
        callbacks.push_back(std::move(c));
        return callbacks.size();
    }
    void enable(Id, bool enabled) override { calls.push_back(enabled ? "enable" : "disable"); }
    bool isEnabled(Id) override { return true; }
    void invalidate(Id) override { calls.push_back("invalidate"); }
    std::vector<RefusedChord> setIdleChords(Id, const std::vector<TapChord>& chords) override {
        calls.push_back("chords " + std::to_string(chords.size()));
        return {{chords.front(), "wm"}};
    }
    void setCapturing(Id, bool capturing) override {
        calls.push_back(capturing ? "capture" : "release");
    }
    std::vector<TapCallback> callbacks;
    std::vector<std::string> calls;
};

// Builds a bare event of the given type, flags and key code.
TapEvent event(TapEventType type, std::uint64_t flags, VirtualKeyCode key = 0) {
    TapEvent e;
    e.type = type;
    e.flags = flags;
    e.keyCode = key;
    return e;
}

// The wrapper passes create through to the inner tap, wrapping each callback so the inner tap
// calls the wrapper first.
TEST(PreparingEventTap, TheFirstModifierPressPreparesOnceBeforeItIsDelivered) {
    RecordingTap inner;
    std::vector<std::string> log;
    PreparingEventTap tap(inner, [&] { log.push_back("prepare"); });
    const auto first = tap.create([&](const TapEvent& e) {
        log.push_back("event " + std::to_string(static_cast<int>(e.type)));
        return e.type == TapEventType::keyDown ? TapVerdict::swallow : TapVerdict::pass;
    });
    tap.create([&](const TapEvent&) {
        log.push_back("second tap");
        return TapVerdict::pass;
    });
    ASSERT_EQ(first, 1u);

    // A plain key, Caps Lock and Shift (typing) prepare nothing.
    EXPECT_EQ(inner.callbacks[0](event(TapEventType::keyDown, 0, 4)), TapVerdict::swallow);
    inner.callbacks[0](event(TapEventType::flagsChanged, eventFlags::alphaShift));
    inner.callbacks[0](event(TapEventType::flagsChanged, eventFlags::shift | 0x02));
    inner.callbacks[0](event(TapEventType::flagsChanged, eventFlags::option | 0x20));
    inner.callbacks[0](event(TapEventType::flagsChanged, 0));
    inner.callbacks[1](event(TapEventType::flagsChanged, eventFlags::command));
    inner.callbacks[0](event(TapEventType::flagsChanged, eventFlags::control));
    EXPECT_EQ(log, (std::vector<std::string>{"event 10", "event 12", "event 12", "prepare",
                                             "event 12", "event 12", "second tap", "event 12"}));

    // The remaining calls go to the inner tap in the same order.
    tap.enable(1, false);
    tap.setCapturing(1, true);
    EXPECT_EQ(tap.setIdleChords(1, {{48, eventFlags::option}}),
              (std::vector<RefusedChord>{{{48, eventFlags::option}, "wm"}}));
    tap.invalidate(1);
    EXPECT_EQ(inner.calls,
              (std::vector<std::string>{"disable", "capture", "chords 1", "invalidate"}));
}

} // namespace
} // namespace trevlin
