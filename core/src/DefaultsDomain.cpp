// Change observation shared by every defaults domain.
#include "trevlin/DefaultsDomain.h"

#include <utility>

namespace trevlin {

struct DefaultsDomain::Observers {
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Observer> callback;
    };
    std::mutex mutex;
    std::uint64_t nextID = 1;
    std::vector<Entry> entries;
};

DefaultsDomain::DefaultsDomain() : observers_(std::make_shared<Observers>()) {}

bool DefaultsDomain::write(std::string key, PropertyValue value) {
    DefaultsChanges changes;
    changes.writes.emplace(std::move(key), std::move(value));
    return apply(std::move(changes));
}

bool DefaultsDomain::remove(std::string key) {
    DefaultsChanges changes;
    changes.removals.push_back(std::move(key));
    return apply(std::move(changes));
}

bool DefaultsDomain::apply(DefaultsChanges changes) {
    if (!store(changes)) return false;
    notify(changes);
    return true;
}

bool DefaultsDomain::update(const ChangeMaker& make) {
    DefaultsChanges made;
    if (!storeUpdate(make, made)) return false;
    notify(made);
    return true;
}

bool DefaultsDomain::storeUpdate(const ChangeMaker& make, DefaultsChanges& made) {
    // Serialises updates through this object; plain writes in between are not held off.
    static std::mutex updates;
    std::lock_guard lock(updates);
    made = make(readAll());
    return store(made);
}

void DefaultsDomain::notify(const DefaultsChanges& changes) {
    // Call a copy of the list without holding the lock, so observers can change registrations
    // or write again; an observer unregistered meanwhile is skipped.
    // The list is held by its own reference in case an observer destroys this domain.
    const std::shared_ptr<Observers> observers = observers_;
    std::vector<Observers::Entry> entries;
    {
        std::lock_guard lock(observers->mutex);
        entries = observers->entries;
    }
    auto stillRegistered = [&observers](std::uint64_t id) {
        std::lock_guard lock(observers->mutex);
        for (const auto& entry : observers->entries)
            if (entry.id == id) return true;
        return false;
    };
    auto notify = [&](const std::string& key) {
        for (const auto& entry : entries)
            if (stillRegistered(entry.id)) (*entry.callback)(key);
    };
    for (const auto& [key, value] : changes.writes)
        notify(key);
    for (const auto& key : changes.removals)
        if (!changes.writes.contains(key)) notify(key);
}

DefaultsObservation DefaultsDomain::observe(Observer observer) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(observers_->mutex);
        id = observers_->nextID++;
        observers_->entries.push_back({id, std::make_shared<Observer>(std::move(observer))});
    }
    std::weak_ptr<Observers> weak = observers_;
    return DefaultsObservation([weak, id] {
        const auto observers = weak.lock();
        if (!observers) return;
        std::lock_guard lock(observers->mutex);
        std::erase_if(observers->entries, [id](const auto& entry) { return entry.id == id; });
    });
}

} // namespace trevlin
