#include "platform/PreparingEventTap.h"

namespace trevlin {

namespace {

// The modifiers a switch or a Fast Search begins with. Shift alone begins neither, and is pressed
// all day while typing.
constexpr std::uint64_t modifierMask =
    eventFlags::control | eventFlags::option | eventFlags::command;

} // namespace

PreparingEventTap::PreparingEventTap(EventTap& tap, std::function<void()> prepare)
    : ForwardingEventTap(tap),
      prepare_(std::make_shared<std::function<void()>>(std::move(prepare))) {}

std::optional<EventTap::Id> PreparingEventTap::create(TapCallback callback) {
    return inner().create([prepare = prepare_,
                           callback = std::move(callback)](const TapEvent& event) {
        if (*prepare && event.type == TapEventType::flagsChanged && (event.flags & modifierMask)) {
            const std::function<void()> once = std::move(*prepare);
            *prepare = nullptr;
            once();
        }
        return callback(event);
    });
}

} // namespace trevlin
