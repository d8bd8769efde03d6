// The keyboard event tap: one active tap where the user's key, modifier and scroll-wheel events
// enter the session. Every event goes to `handler`, which decides whether it is swallowed; the
// window server's reports that it switched the tap off go to `onDisabled`, later, on the main
// queue, so that the health monitor never runs inside the tap callback.
//
// Whether the tap should exist, and when to re-enable or recreate it, is the tap health monitor's
// decision; this object only carries it out.
#pragma once

#include "platform/EventTap.h"
#include "platform/MainQueue.h"

#include <functional>
#include <memory>
#include <optional>

namespace trevlin {

class KeyboardTap : public std::enable_shared_from_this<KeyboardTap> {
    struct Token {};

public:
    /// True swallows the event; false passes it on unchanged.
    using Handler = std::function<bool(TapEventType type, const TapEvent& event)>;
    using OnDisabled = std::function<void(TapEventType type)>;

    /// The tap's callback holds the object weakly, hence the shared pointer. Both services
    /// outlive the object.
    static std::shared_ptr<KeyboardTap> create(EventTap& eventTap, MainQueue& queue);
    KeyboardTap(Token, EventTap& eventTap, MainQueue& queue);
    /// Stops the tap.
    ~KeyboardTap();
    KeyboardTap(const KeyboardTap&) = delete;
    KeyboardTap& operator=(const KeyboardTap&) = delete;

    /// Decides per event; answers false (pass) until someone sets it. Disabling reports reach it
    /// as well and are passed whatever it answers.
    Handler handler = [](TapEventType, const TapEvent&) { return false; };
    /// Receives each disabling report, one call per report, on the main queue.
    OnDisabled onDisabled = [](TapEventType) {};

    /// Creates and enables the tap. True when the tap exists afterwards, also when it already
    /// existed; false when the system refused it (no Accessibility permission, for instance).
    bool start();
    /// Disables and removes the tap; nothing when there is none.
    void stop();

    /// The tap's port, present while the tap exists.
    const std::optional<EventTap::Id>& port() const { return port_; }
    bool exists() const { return port_.has_value(); }
    /// The tap exists and the window server reports it enabled.
    bool isEnabled() const;
    /// Switches an existing tap on or off again (the health monitor's re-enable).
    void setEnabled(bool enabled);

    /// The tap callback: what to do with one event as it arrives.
    TapVerdict callback(const TapEvent& event);

private:
    void disabled(TapEventType type);

    EventTap& eventTap_;
    MainQueue& queue_;
    std::optional<EventTap::Id> port_;
};

} // namespace trevlin
