// The identity key of a running app.
#include "trevlin/AppIdentity.h"

namespace trevlin::AppIdentity {

std::string key(std::optional<std::string_view> bundleID,
                std::optional<std::string_view> executablePath,
                std::optional<std::string_view> name) {
    if (bundleID && !bundleID->empty()) return std::string(*bundleID);
    const bool hasName = name && !name->empty();
    if (executablePath && !executablePath->empty()) {
        // Apps without a bundle identifier (command-line tools, scripts) are told apart by
        // where they run from; the name separates several apps behind one interpreter.
        std::string result = "exe:";
        result += *executablePath;
        if (hasName) {
            result += '#';
            result += *name;
        }
        return result;
    }
    if (hasName) return "name:" + std::string(*name);
    return {};
}

} // namespace trevlin::AppIdentity
