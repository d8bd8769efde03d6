// Arbitrary bytes fed to every JSON decoder of the switcher model. Nothing may throw or crash,
// and whatever decodes must encode to text that decodes to an equal value.
#include "trevlin/FastSearchChoice.h"
#include "trevlin/Shortcut.h"
#include "trevlin/SwitcherConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

namespace {

template <typename T>
void roundTrip(std::string_view text) {
    auto decoded = T::fromJsonText(text);
    if (!decoded) return;
    auto again = T::fromJsonText(decoded->toJsonText());
    if (!again || !(*again == *decoded)) std::abort();
    // The object form must agree with the text form.
    auto viaObject = T::fromJson(decoded->toJson());
    if (!viaObject || !(*viaObject == *decoded)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip<trevlin::SwitcherConfig>(text);
    roundTrip<trevlin::Shortcut>(text);
    roundTrip<trevlin::FastSearchChoice>(text);
    return 0;
}
