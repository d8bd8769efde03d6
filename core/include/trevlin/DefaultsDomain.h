// A preferences domain (the settings of one bundle identifier): read, write, remove and observe
// keys holding property-list values. Implementations: MemoryDefaults (tests, simulated desktop)
// and FileDefaults (one JSON document per domain on disk).
#pragma once

#include "trevlin/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevlin {

// Keeps an observer registered; destroying (or resetting) it unregisters the observer. Safe to
// keep after the domain is gone.
class DefaultsObservation {
public:
    DefaultsObservation() = default;
    explicit DefaultsObservation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    DefaultsObservation(DefaultsObservation&& other) noexcept : cancel_(std::move(other.cancel_)) {
        other.cancel_ = nullptr;
    }
    DefaultsObservation& operator=(DefaultsObservation&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = nullptr;
        }
        return *this;
    }
    DefaultsObservation(const DefaultsObservation&) = delete;
    DefaultsObservation& operator=(const DefaultsObservation&) = delete;
    ~DefaultsObservation() { reset(); }

    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

// Several key changes applied together, so another process never sees half of them. Removals
// are applied first, so a key both removed and written ends up written.
struct DefaultsChanges {
    PropertyValue::Dictionary writes;
    std::vector<std::string> removals;
};

// Receives one log line about the store (a damaged file kept aside, say).
using Notice = std::function<void(const std::string& line)>;

class DefaultsDomain {
public:
    using Observer = std::function<void(const std::string& key)>;

    virtual ~DefaultsDomain() = default;

    // The value stored under `key`, or nothing.
    virtual std::optional<PropertyValue> read(std::string_view key) const = 0;
    // Every key of the domain.
    virtual PropertyValue::Dictionary readAll() const = 0;
    // True when the domain's stored form exists but cannot be read (it then reads as empty, and
    // the first change keeps the damaged form aside instead of overwriting it).
    virtual bool isDamaged() const { return false; }

    // Works out a change from the domain's contents as stored at that moment.
    using ChangeMaker = std::function<DefaultsChanges(const PropertyValue::Dictionary& current)>;

    // Each returns false when the change could not be stored (the domain keeps its former
    // contents); observers hear only about stored changes.
    bool write(std::string key, PropertyValue value);
    bool remove(std::string key);
    bool apply(DefaultsChanges changes);
    // Read-modify-write in one step: `make` is called with the current contents under the
    // domain's lock (for a file, the lock other processes take too), and its change is stored
    // before anyone else can write. So two writers that each add an entry to the same dictionary
    // keep both entries. `make` must not touch the domain itself.
    bool update(const ChangeMaker& make);

    // The observer is called after every stored write or removal with the key that changed (once
    // per key for a batch, after the whole batch is stored), on the thread that made the change.
    // Observers may read, write and unregister from inside the call.
    [[nodiscard]] DefaultsObservation observe(Observer observer);

protected:
    DefaultsDomain();
    virtual bool store(const DefaultsChanges& changes) = 0;
    // Stores make(current contents) atomically and reports the change made in `made`. This
    // default is atomic only against writers that go through this object; a domain shared with
    // other processes overrides it.
    virtual bool storeUpdate(const ChangeMaker& make, DefaultsChanges& made);

private:
    void notify(const DefaultsChanges& changes);

    struct Observers;
    std::shared_ptr<Observers> observers_;
};

// The user's defaults: one domain per bundle identifier.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;
    // The live domain of `bundleID`; the same object for the same name, so all its observers hear
    // every change made in this process. Null when the name cannot name a domain.
    virtual std::shared_ptr<DefaultsDomain> domain(std::string_view bundleID) = 0;
    // A snapshot of a whole domain, read without opening it for writing; empty when missing.
    virtual PropertyValue::Dictionary persistentDomain(std::string_view bundleID) const = 0;
    // Where the store reports what the user should be able to find in the log; a store with
    // nothing to report ignores it.
    virtual void setNotice(Notice) {}
};

} // namespace trevlin
