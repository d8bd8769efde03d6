// Arbitrary bytes as a preferences file and as the stored JSON texts of the typed keys: reading
// never throws or crashes, and whatever decodes survives re-encoding unchanged.
#include "trevlin/FileDefaults.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/SettingKeys.h"
#include "trevlin/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace trevlin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // As a whole domain file.
    if (const auto contents = FileDefaults::decodeDomain(bytes)) {
        (void)Settings::load(*contents);
        (void)SettingKeys::updateLastCheck.read(*contents);
        (void)SettingKeys::updateSkippedBuild.read(*contents);
        if (const auto encoded = FileDefaults::encodeDomain(*contents)) {
            const auto again = FileDefaults::decodeDomain(*encoded);
            if (!again || FileDefaults::encodeDomain(*again) != encoded) std::abort();
        }
    }

    // As the stored texts of each key holding JSON, and as a raw text or date.
    const PropertyValue text(bytes);
    const MemoryDefaults domain({
        {"switchers", PropertyValue::Array{text, text}},
        {"searchShortcut", text},
        {"fastSearchWindowChoices", PropertyValue::Dictionary{{"k", text}}},
        {"fastSearchKeys", PropertyValue::Array{text}},
        {"theme", text},
        {"textSize", text},
        {"panelScreen", text},
    });
    (void)Settings::load(domain);
    if (const auto date = parseISO8601(bytes)) {
        if (parseISO8601(formatISO8601(*date)) != date) std::abort();
    }
    return 0;
}
