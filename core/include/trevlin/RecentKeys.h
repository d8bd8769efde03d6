// Which keys pressed during a switch cancel it.
#pragma once

#include <cstdint>

namespace trevlin::RecentKeys {

// Escape always cancels; Period cancels only while no search text is typed; nothing else does.
bool cancels(std::uint16_t keyCode, bool queryIsEmpty);

} // namespace trevlin::RecentKeys
