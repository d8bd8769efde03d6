// The identity key of a running app, stable across launches: what Fast Search remembers an app
// by and what switcher items carry as appID.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trevlin::AppIdentity {

// The bundle identifier when it is non-empty; else "exe:" + executable path (+ "#" + name when
// the name is non-empty); else "name:" + name; else "".
//
// The key is always well-formed UTF-8, because it is stored in the preferences (a JSON
// document): a key that is not (an executable path is any bytes on Linux), or that contains '%',
// is percent-escaped ('%' and each byte of an ill-formed sequence become "%XX"). The escaping is
// lossless: different identities never share a key.
std::string key(std::optional<std::string_view> bundleID,
                std::optional<std::string_view> executablePath,
                std::optional<std::string_view> name);

} // namespace trevlin::AppIdentity
