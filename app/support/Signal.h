// A minimal synchronous signal: observers connect a callback and get a subscription; `emit`
// calls every connected callback at once, in connection order, on the caller's thread.
//
//     Signal<int> changed;
//     Subscription s = changed.connect([](int value) { ... });
//     changed.emit(3);   // runs the callback now
//     s.cancel();        // or let `s` go out of scope
//
// Observable models use it to tell their views about each change right after it happens.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Qt defines `emit`, `signals` and `slots` as macros unless QT_NO_KEYWORDS is set; they are put
// aside here so this header also compiles in files that include Qt first.
#pragma push_macro("emit")
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef emit
#undef signals
#undef slots

namespace trevlin {

namespace detail {

/// What a subscription needs to take its callback out again, whatever the signal's arguments.
class SignalSlots {
public:
    virtual ~SignalSlots() = default;
    virtual void disconnect(std::uint64_t id) = 0;
};

} // namespace detail

/// Keeps one callback connected while it lives. Moving transfers the connection; destroying or
/// cancelling disconnects. Outliving the signal is harmless.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::SignalSlots> slots, std::uint64_t id)
        : slots_(std::move(slots)), id_(id) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : slots_(std::move(other.slots_)), id_(std::exchange(other.id_, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            slots_ = std::move(other.slots_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    ~Subscription() { cancel(); }

    void cancel() {
        if (auto slots = slots_.lock()) slots->disconnect(id_);
        slots_.reset();
        id_ = 0;
    }
    bool isConnected() const { return id_ != 0 && !slots_.expired(); }

private:
    std::weak_ptr<detail::SignalSlots> slots_;
    std::uint64_t id_ = 0;
};

template <typename... Args>
class Signal {
public:
    using Callback = std::function<void(const Args&...)>;

    Signal() : slots_(std::make_shared<Slots>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    /// Connects `callback` until the returned subscription is cancelled or destroyed.
    [[nodiscard]] Subscription connect(Callback callback) {
        const std::uint64_t id = ++slots_->lastId;
        if (!callback) callback = [](const Args&...) {};
        slots_->entries.push_back({id, std::make_shared<Callback>(std::move(callback))});
        return Subscription(slots_, id);
    }

    /// Calls the callbacks connected now. A callback may connect or disconnect others (itself
    /// included) while it runs: one connected during the emission is first called by the next
    /// emission, one disconnected during it is not called any more.
    void emit(const Args&... args) const {
        if (slots_->entries.empty()) return;
        // Keep the state alive in case a callback destroys the signal's owner.
        const std::shared_ptr<Slots> slots = slots_;
        const std::uint64_t lastBefore = slots->lastId;
        ++slots->emitting;
        // Entries are only appended while emitting (disconnection just clears them), so the
        // indices stay valid; the entry is copied because appending may move the vector.
        for (std::size_t i = 0; i < slots->entries.size(); ++i) {
            const Entry entry = slots->entries[i];
            if (entry.id > lastBefore) break;
            if (entry.callback) (*entry.callback)(args...);
        }
        if (--slots->emitting == 0) slots->sweep();
    }

    std::size_t connectionCount() const {
        std::size_t count = 0;
        for (const auto& e : slots_->entries)
            if (e.callback) ++count;
        return count;
    }

private:
    struct Entry {
        std::uint64_t id = 0;
        std::shared_ptr<Callback> callback;
    };
    struct Slots final : detail::SignalSlots {
        std::vector<Entry> entries;
        std::uint64_t lastId = 0;
        int emitting = 0;
        void disconnect(std::uint64_t id) override {
            for (auto& e : entries)
                if (e.id == id) e.callback.reset();
            if (emitting == 0) sweep();
        }
        void sweep() {
            std::erase_if(entries, [](const Entry& e) { return !e.callback; });
        }
    };
    std::shared_ptr<Slots> slots_;
};

} // namespace trevlin

#pragma pop_macro("slots")
#pragma pop_macro("signals")
#pragma pop_macro("emit")
