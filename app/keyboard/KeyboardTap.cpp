// The keyboard event tap over the event-tap port.
#include "keyboard/KeyboardTap.h"

#include <utility>

namespace trevlin {

std::shared_ptr<KeyboardTap> KeyboardTap::create(EventTap& eventTap, MainQueue& queue) {
    return std::make_shared<KeyboardTap>(Token{}, eventTap, queue);
}

KeyboardTap::KeyboardTap(Token, EventTap& eventTap, MainQueue& queue)
    : eventTap_(eventTap), queue_(queue) {}

KeyboardTap::~KeyboardTap() {
    stop();
}

bool KeyboardTap::start() {
    if (port_) return true;
    // The callback must not keep the tap alive: an event that arrives after the object is gone
    // simply passes.
    std::weak_ptr<KeyboardTap> weak = weak_from_this();
    auto created = eventTap_.create([weak](const TapEvent& event) {
        auto self = weak.lock();
        return self ? self->callback(event) : TapVerdict::pass;
    });
    if (!created) return false;
    port_ = *created;
    eventTap_.enable(*port_, true);
    return true;
}

void KeyboardTap::stop() {
    if (!port_) return;
    const EventTap::Id port = *std::exchange(port_, std::nullopt);
    eventTap_.enable(port, false);
    eventTap_.invalidate(port);
}

bool KeyboardTap::isEnabled() const {
    return port_ && eventTap_.isEnabled(*port_);
}

void KeyboardTap::setEnabled(bool enabled) {
    if (port_) eventTap_.enable(*port_, enabled);
}

TapVerdict KeyboardTap::callback(const TapEvent& event) {
    if (event.type == TapEventType::tapDisabledByTimeout ||
        event.type == TapEventType::tapDisabledByUserInput) {
        // Handled outside the callback: the health monitor may recreate this very tap. The
        // handler sees the report too (its answer does not matter): the modifiers it carries
        // tell whether a release went by while the tap was off.
        disabled(event.type);
        handler(event.type, event);
        return TapVerdict::pass;
    }
    return handler(event.type, event) ? TapVerdict::swallow : TapVerdict::pass;
}

void KeyboardTap::disabled(TapEventType type) {
    std::weak_ptr<KeyboardTap> weak = weak_from_this();
    queue_.async([weak, type] {
        if (auto self = weak.lock()) self->onDisabled(type);
    });
}

} // namespace trevlin
