// Defaults domains kept in memory.
#include "trevlin/MemoryDefaults.h"

namespace trevlin {

// Returns a copy of the stored value, taken under the lock; a missing key gives nullopt.
std::optional<PropertyValue> MemoryDefaults::read(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto found = contents_.find(key);
    if (found == contents_.end()) return std::nullopt;
    return found->second;
}

// The whole dictionary is copied under the lock, so the caller gets a consistent snapshot that
// later writes do not touch.
PropertyValue::Dictionary MemoryDefaults::readAll() const {
    std::lock_guard lock(mutex_);
    return contents_;
}

// While set, store and storeUpdate return false and leave the contents unchanged.
void MemoryDefaults::setFailsWrites(bool fails) {
    std::lock_guard lock(mutex_);
    failsWrites_ = fails;
}

bool MemoryDefaults::store(const DefaultsChanges& changes) {
    std::lock_guard lock(mutex_);
    return storeLocked(changes);
}

// make reads the contents under the same lock as the write, so no other store can come between
// them; made is filled in even when the write then fails.
bool MemoryDefaults::storeUpdate(const ChangeMaker& make, DefaultsChanges& made) {
    std::lock_guard lock(mutex_);
    made = make(contents_);
    return storeLocked(made);
}

// The caller must hold mutex_. Removals go first, so a key listed in both removals and writes ends
// up written.
bool MemoryDefaults::storeLocked(const DefaultsChanges& changes) {
    if (failsWrites_) return false;
    for (const auto& key : changes.removals)
        contents_.erase(key);
    for (const auto& [key, value] : changes.writes)
        contents_.insert_or_assign(key, value);
    return true;
}

std::shared_ptr<DefaultsDomain> MemoryDefaultsStore::domain(std::string_view bundleID) {
    return memoryDomain(bundleID);
}

// The first request for a bundle ID creates an empty domain; later requests for the same ID get
// that same shared object.
std::shared_ptr<MemoryDefaults> MemoryDefaultsStore::memoryDomain(std::string_view bundleID) {
    std::lock_guard lock(mutex_);
    auto found = domains_.find(bundleID);
    if (found == domains_.end())
        found = domains_.emplace(std::string(bundleID), std::make_shared<MemoryDefaults>()).first;
    return found->second;
}

// Unlike memoryDomain, this never creates a domain: an unknown ID gives an empty dictionary. The
// store's lock is held while readAll takes the domain's lock.
PropertyValue::Dictionary MemoryDefaultsStore::persistentDomain(std::string_view bundleID) const {
    std::lock_guard lock(mutex_);
    const auto found = domains_.find(bundleID);
    if (found == domains_.end()) return {};
    return found->second->readAll();
}

} // namespace trevlin
