// Defaults domains kept in memory: for tests and the simulated desktop.
#pragma once

#include "trevlin/DefaultsDomain.h"

#include <map>

namespace trevlin {

class MemoryDefaults final : public DefaultsDomain {
public:
    MemoryDefaults() = default;
    explicit MemoryDefaults(PropertyValue::Dictionary contents) : contents_(std::move(contents)) {}

    std::optional<PropertyValue> read(std::string_view key) const override;
    PropertyValue::Dictionary readAll() const override;

    // Makes every later change fail, as a full disk would.
    void setFailsWrites(bool fails);

protected:
    bool store(const DefaultsChanges& changes) override;
    bool storeUpdate(const ChangeMaker& make, DefaultsChanges& made) override;

private:
    bool storeLocked(const DefaultsChanges& changes);

    mutable std::mutex mutex_;
    PropertyValue::Dictionary contents_;
    bool failsWrites_ = false;
};

class MemoryDefaultsStore final : public DefaultsStore {
public:
    std::shared_ptr<DefaultsDomain> domain(std::string_view bundleID) override;
    PropertyValue::Dictionary persistentDomain(std::string_view bundleID) const override;

    // The domain of `bundleID` with its concrete type, created empty when missing.
    std::shared_ptr<MemoryDefaults> memoryDomain(std::string_view bundleID);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<MemoryDefaults>, std::less<>> domains_;
};

} // namespace trevlin
