// Identity and hashing of switcher items.
#include "trevlin/SwitcherItem.h"

#include <utility>

namespace trevlin {

namespace {

// A window item gets "w" plus its window number and a windowless item gets "a" plus its process
// id, e.g. window 42 gives "w42" and pid 731 with no window gives "a731"; the letter keeps a
// window number from matching an equal process id.
std::string makeID(std::optional<std::uint32_t> windowID, std::int32_t pid) {
    return windowID ? "w" + std::to_string(*windowID) : "a" + std::to_string(pid);
}

} // namespace

// Both constructors derive id_ from windowID and pid rather than taking it as an argument, so it
// always agrees with those two fields.
SwitcherItem::SwitcherItem(Fields f)
    : windowID(f.windowID), pid(f.pid), appID(std::move(f.appID)), appName(std::move(f.appName)),
      title(std::move(f.title)), isMinimized(f.isMinimized), isAppHidden(f.isAppHidden),
      isOnVisibleSpace(f.isOnVisibleSpace), isActiveApp(f.isActiveApp), lastUsed(f.lastUsed),
      appOrder(f.appOrder), order(f.order), number(f.number), id_(makeID(f.windowID, f.pid)) {}

SwitcherItem::SwitcherItem(std::optional<std::uint32_t> windowID, std::int32_t pid,
                           std::string appID, std::string appName, std::string title,
                           bool isMinimized, bool isAppHidden, bool isOnVisibleSpace,
                           bool isActiveApp, std::int64_t lastUsed, std::int64_t appOrder,
                           std::int64_t order, std::optional<int> number)
    : windowID(windowID), pid(pid), appID(std::move(appID)), appName(std::move(appName)),
      title(std::move(title)), isMinimized(isMinimized), isAppHidden(isAppHidden),
      isOnVisibleSpace(isOnVisibleSpace), isActiveApp(isActiveApp), lastUsed(lastUsed),
      appOrder(appOrder), order(order), number(number), id_(makeID(windowID, pid)) {}

// Every field, id_ included, is mixed in a fixed order, so two items with the same identity but a
// different title or lastUsed stamp hash differently.
std::size_t SwitcherItem::hashValue() const {
    HashCombine h;
    h.add(std::string_view(id_));
    h.add(windowID);
    h.add(pid);
    h.add(std::string_view(appID));
    h.add(std::string_view(appName));
    h.add(std::string_view(title));
    h.add(isMinimized);
    h.add(isAppHidden);
    h.add(isOnVisibleSpace);
    h.add(isActiveApp);
    h.add(lastUsed);
    h.add(appOrder);
    h.add(order);
    h.add(number);
    return h.value();
}

} // namespace trevlin
