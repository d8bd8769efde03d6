// Which Fast Search key, if any, the modifier flags of an event show held by itself.
#pragma once

#include "trevlin/SettingValues.h"

#include <cstdint>
#include <optional>

namespace trevlin::FastSearchKeyHold {

/// The Fast Search key held alone under these event flags. Shift never matters. Fn counts when
/// no Command, Option or Control is down; a Command or Option key counts when it is the only
/// modifier of its kind and the device bits show exactly one of its two physical keys (so both
/// Option keys together, or Command with Option, arm nothing).
std::optional<FastSearchKey> heldAlone(std::uint64_t flags);

} // namespace trevlin::FastSearchKeyHold
