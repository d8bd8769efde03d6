// The identity key of a running app, stable across launches: what Fast Search remembers an app
// by and what switcher items carry as appID.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevlin::AppIdentity {

// The bundle identifier when it is non-empty; else "exe:" + executable path (+ "#" + name when
// the name is non-empty); else "name:" + name; else "".
std::string key(std::optional<std::string_view> bundleID,
                std::optional<std::string_view> executablePath,
                std::optional<std::string_view> name);

} // namespace trevlin::AppIdentity
