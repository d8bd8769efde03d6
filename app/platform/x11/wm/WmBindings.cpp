// Window-manager bindings: detection, the record, openbox's rc file.
#include "platform/x11/wm/WmBindings.h"

#include "platform/x11/wm/AtomicFile.h"
#include "platform/x11/wm/OpenboxRc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace trevlin::x11 {

namespace {

using Json = nlohmann::json;

// Interns the name with only_if_exists set to 0, so the server creates the atom when it is
// missing. A failed request gives XCB_ATOM_NONE, and free releases the reply.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Asks for up to 4096 32-bit units of any type. Only 8-bit data is accepted, and its bytes are
// returned exactly as stored.
std::optional<std::string> stringProperty(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
            nullptr),
        &std::free);
    if (!reply || reply->format != 8) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t window,
                                           xcb_atom_t property) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // The property must hold at least one whole 32-bit window id.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

xcb_window_t rootOf(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    // This is the root of the first screen the connection reports.
    return xcb_setup_roots_iterator(setup).data->root;
}

// The record: {"windowManager": "openbox", "file": "...", "createdFrom": "...",
//              "removed": {"1": [{"text", "offset", "before", "after"}], ...}}
Json readRecord(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = AtomicFile::read(path);
    if (!bytes) return Json::object();
    Json record = Json::parse(*bytes, nullptr, false);
    if (!record.is_object()) return Json::object();
    return record;
}

bool writeRecord(const std::filesystem::path& path, const Json& record) {
    // A record that removes nothing is deleted rather than written. Deleting a file that does not
    // exist sets no error, so that counts as success.
    const bool empty = !record.contains("removed") || record["removed"].empty();
    if (empty) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return !ec;
    }
    // Values from a settings store are UTF-8 (D-Bus and GVariant text require it); should one
    // not be, the record is not written and so nothing is changed.
    try {
        return AtomicFile::write(path, record.dump());
    } catch (const Json::exception&) {
        return false;
    }
}

// Each byte becomes two lowercase hex digits. For example, '<' becomes "3c".
Json toJson(const OpenboxRc::Removal& r) {
    // The file's bytes are kept as hexadecimal text, so any byte (invalid UTF-8 included)
    // comes back exactly.
    Json j = Json::object();
    j["offset"] = r.offset;
    auto hex = [](const std::string& s) {
        static const char* digits = "0123456789abcdef";
        std::string out;
        out.reserve(s.size() * 2);
        for (unsigned char ch : s) {
            out.push_back(digits[ch >> 4]);
            out.push_back(digits[ch & 15]);
        }
        return out;
    };
    j["text"] = hex(r.text);
    j["before"] = hex(r.before);
    j["after"] = hex(r.after);
    return j;
}

// Accepts only lowercase hex of even length, and rejects any other character. The offset must be
// an unsigned integer. A missing text, before or after field reads as null and rejects the whole
// entry.
std::optional<OpenboxRc::Removal> fromJson(const Json& j) {
    auto unhex = [](const Json& value) -> std::optional<std::string> {
        if (!value.is_string()) return std::nullopt;
        const std::string& s = value.get_ref<const std::string&>();
        if (s.size() % 2) return std::nullopt;
        std::string out;
        for (std::size_t i = 0; i < s.size(); i += 2) {
            auto nibble = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                return -1;
            };
            const int hi = nibble(s[i]), lo = nibble(s[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
        }
        return out;
    };
    if (!j.is_object() || !j.contains("offset") || !j["offset"].is_number_unsigned())
        return std::nullopt;
    OpenboxRc::Removal r;
    r.offset = j["offset"].get<std::size_t>();
    auto text = unhex(j.value("text", Json()));
    auto before = unhex(j.value("before", Json()));
    auto after = unhex(j.value("after", Json()));
    if (!text || !before || !after) return std::nullopt;
    r.text = *text;
    r.before = *before;
    r.after = *after;
    return r;
}

// The test is purely lexical, so symlinks are not resolved. For example,
// "/home/u/.config/openbox/rc.xml" against "/home/u/.config" gives "openbox/rc.xml", which counts
// as inside. A path equal to the folder gives "." and counts as inside too.
bool inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    const auto relative = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// Only the user's own files are edited, never a system-wide one (not even when running as root).
bool isUsersOwn(const std::filesystem::path& file, const std::filesystem::path& configHome) {
    const char* home = std::getenv("HOME");
    // The file must lie under the config home or HOME, and the process must be able to write to
    // both the file and its folder.
    const bool users = inside(file, configHome) || (home && *home && inside(file, home));
    return users && ::access(file.c_str(), W_OK) == 0 &&
           ::access(file.parent_path().c_str(), W_OK) == 0;
}

} // namespace

WmBindings::WmBindings(xcb_connection_t* connection,
                       std::optional<std::filesystem::path> recordFolder,
                       std::filesystem::path configHome)
    : connection_(connection), recordFolder_(std::move(recordFolder)),
      configHome_(std::move(configHome)) {}

// With no record folder there is no record, so disable refuses and enable has nothing to do.
std::optional<std::filesystem::path> WmBindings::recordPath() const {
    if (!recordFolder_) return std::nullopt;
    return *recordFolder_ / "wm-bindings.json";
}

// Reads the name from the window that the root's _NET_SUPPORTING_WM_CHECK points to. It prefers
// _NET_WM_NAME and falls back to WM_NAME. It is empty when there is no connection or no such
// window.
std::string WmBindings::windowManagerName() {
    if (!connection_ || xcb_connection_has_error(connection_)) return {};
    const xcb_window_t root = rootOf(connection_);
    const auto check =
        windowProperty(connection_, root, atom(connection_, "_NET_SUPPORTING_WM_CHECK"));
    if (!check) return {};
    if (auto name = stringProperty(connection_, *check, atom(connection_, "_NET_WM_NAME")))
        return *name;
    if (auto name = stringProperty(connection_, *check, XCB_ATOM_WM_NAME)) return *name;
    return {};
}

// Answers only for a window manager named exactly "Openbox". It uses the file openbox names in
// _OB_CONFIG_FILE on the root when that file exists. Otherwise it tries the user's rc.xml, then
// the first XDG config dir that holds one, and finally the user's path even when it does not
// exist.
std::optional<std::filesystem::path> WmBindings::openboxConfigFile() {
    if (!connection_ || xcb_connection_has_error(connection_)) return std::nullopt;
    if (windowManagerName() != "Openbox") return std::nullopt;
    const xcb_window_t root = rootOf(connection_);
    std::error_code ec;
    if (auto file = stringProperty(connection_, root, atom(connection_, "_OB_CONFIG_FILE"));
        file && !file->empty() && std::filesystem::exists(*file, ec))
        return std::filesystem::path(*file);
    // An openbox that does not say: the file it would read, the user's first.
    const std::filesystem::path user = configHome_ / "openbox" / "rc.xml";
    if (std::filesystem::exists(user, ec)) return user;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    // The loop runs with `start <= size`, so the last entry is tried. `colon > start` skips empty
    // entries, as in "a::b". For example, "/etc/xdg:/opt/xdg" tries /etc/xdg/openbox/rc.xml before
    // /opt/xdg/openbox/rc.xml.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        const std::filesystem::path candidate =
            std::filesystem::path(list.substr(start, colon - start)) / "openbox" / "rc.xml";
        if (colon > start && std::filesystem::exists(candidate, ec)) return candidate;
        start = colon + 1;
    }
    return user;
}

void WmBindings::reloadWindowManager() {
    // Another window manager ignores openbox's message, and settings daemons apply at once.
    reconfigureOpenbox();
}

void WmBindings::reconfigureOpenbox() {
    if (!connection_ || xcb_connection_has_error(connection_)) return;
    // A client message to the root window of type _OB_CONTROL. The flush sends it at once instead
    // of leaving it in the output buffer.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = rootOf(connection_);
    message.type = atom(connection_, "_OB_CONTROL");
    message.data.data32[0] = 1; // reconfigure
    xcb_send_event(connection_, 0, message.window,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

// Matches the window manager's name without regard to case. Null leads callers down the openbox
// path, which does nothing for other window managers.
std::unique_ptr<SettingsBindings> WmBindings::settingsBackend() {
    const std::string name = windowManagerName();
    std::string lower;
    for (char ch : name)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    if (lower.find("xfwm") != std::string::npos) return xfwm4Bindings();
    if (lower.find("mutter") != std::string::npos || lower.find("metacity") != std::string::npos ||
        lower.find("gnome shell") != std::string::npos)
        return gnomeBindings();
    return nullptr;
}

bool WmBindings::bindsNow(SymbolicHotKeyId hotkey) {
    // Each public entry point takes the lock once. enable and disable take none, since disable
    // calls enable and restoreAll calls it in a loop.
    std::lock_guard lock(mutex_);
    if (auto backend = settingsBackend()) {
        const auto changes = backend->plan(hotkey);
        return changes && !changes->empty();
    }
    const auto file = openboxConfigFile();
    if (!file) return false;
    const auto rc = AtomicFile::read(*file);
    return rc && OpenboxRc::binds(*rc, hotkey);
}

std::optional<bool> WmBindings::isSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey) {
    std::lock_guard lock(mutex_);
    const auto path = recordPath();
    if (!path) return true;
    const Json record = readRecord(*path);
    const std::string key = std::to_string(hotkey);
    // The hotkey counts as enabled unless the record holds removals for it.
    return !(record.contains("removed") && record["removed"].contains(key));
}

bool WmBindings::setSymbolicHotKeyEnabled(SymbolicHotKeyId hotkey, bool enabled) {
    std::lock_guard lock(mutex_);
    return enabled ? enable(hotkey) : disable(hotkey);
}

bool WmBindings::disable(SymbolicHotKeyId hotkey) {
    const auto path = recordPath();
    if (!path) return false; // nothing could bring it back
    {
        // A record left by another window manager (the user changed desktops) goes back first.
        const Json record = readRecord(*path);
        const std::string key = std::to_string(hotkey);
        // The hotkey is already off. Planning again would replace the recorded values before with
        // the ones in force now.
        if (record.contains("removed") && record["removed"].contains(key)) return true; // off
        // When the record was written by another kind of backend than the current one, with a
        // missing kind counting as openbox, every hotkey is put back through that backend first.
        if (record.contains("removed") && !record["removed"].empty())
            if (auto backend = settingsBackend();
                record.value("windowManager", std::string("openbox")) !=
                (backend ? backend->kind() : std::string("openbox")))
                for (SymbolicHotKeyId other : {6, 2, 1})
                    enable(other);
    }
    if (auto backend = settingsBackend()) return disableSettings(hotkey, *backend, *path);
    return disableOpenbox(hotkey, *path);
}

bool WmBindings::disableSettings(SymbolicHotKeyId hotkey, SettingsBindings& backend,
                                 const std::filesystem::path& recordFile) {
    // plan failing means the store cannot be read, so nothing is recorded or changed.
    const auto changes = backend.plan(hotkey);
    if (!changes) return false;
    if (changes->empty()) return true; // nothing binds the chord
    Json record = readRecord(recordFile);
    Json list = Json::array();
    for (const SettingChange& change : *changes) {
        Json j = Json::object();
        j["key"] = change.key;
        // An unset value is stored as JSON null, and enableSettings reads null back as no value.
        j["before"] = change.before ? Json(*change.before) : Json();
        j["after"] = change.after ? Json(*change.after) : Json();
        list.push_back(j);
    }
    record["windowManager"] = backend.kind();
    record["removed"][std::to_string(hotkey)] = list;
    // The record first: whatever happens next, the values before can be put back.
    if (!writeRecord(recordFile, record)) return false;
    bool ok = true;
    for (const SettingChange& change : *changes)
        ok = backend.apply(change) && ok;
    return ok;
}

bool WmBindings::disableOpenbox(SymbolicHotKeyId hotkey, const std::filesystem::path& recordFile) {
    const std::optional<std::filesystem::path> configured = openboxConfigFile();
    // When openbox is not running, nothing is removed and this counts as success.
    if (!configured) return true; // a window manager that binds nothing of ours

    Json record = readRecord(recordFile);
    const std::string key = std::to_string(hotkey);

    // A system-wide file is not ours to edit: the user gets a copy, which is what openbox reads
    // from then on, and which goes again once it matches the original.
    std::filesystem::path file = record.contains("file") && record["file"].is_string()
                                     ? std::filesystem::path(record["file"].get<std::string>())
                                     : *configured;
    std::optional<std::string> rc = AtomicFile::read(file);
    if (!rc) return false;
    // The chord is not bound, so no record is written.
    if (!OpenboxRc::binds(*rc, hotkey)) return true;
    if (!isUsersOwn(file, configHome_)) {
        const std::filesystem::path copy = configHome_ / "openbox" / "rc.xml";
        // The copy would be the same file that is not writable, so the hotkey cannot be released.
        if (copy == file) return false;
        record["createdFrom"] = file.string();
        file = copy;
    }

    // When a copy is made, its text is the system file with the bindings removed.
    std::string changed = *rc;
    const std::vector<OpenboxRc::Removal> removals = OpenboxRc::remove(changed, hotkey);
    Json list = Json::array();
    for (const auto& r : removals)
        list.push_back(toJson(r));
    record["windowManager"] = "openbox";
    record["file"] = file.string();
    // The list replaces any earlier entry for this hotkey.
    record["removed"][key] = list;
    // The record first: a crash between the two writes leaves a record of a binding still in
    // place, which putting back recognises and skips.
    if (!writeRecord(recordFile, record)) return false;
    if (!AtomicFile::write(file, changed)) return false;
    // openbox reads the rc again and drops the removed bindings.
    reconfigureOpenbox();
    return true;
}

bool WmBindings::enable(SymbolicHotKeyId hotkey) {
    const auto path = recordPath();
    if (!path) return true;
    const Json record = readRecord(*path);
    const std::string key = std::to_string(hotkey);
    if (!record.contains("removed") || !record["removed"].contains(key)) return true;
    // The backend comes from the record, not from the window manager running now, so the store
    // that was edited is the one restored. An unknown or absent kind goes to the openbox path.
    if (auto backend = settingsBindingsOfKind(record.value("windowManager", std::string())))
        return enableSettings(hotkey, *backend, *path);
    return enableOpenbox(hotkey, *path);
}

bool WmBindings::enableSettings(SymbolicHotKeyId hotkey, SettingsBindings& backend,
                                const std::filesystem::path& recordFile) {
    Json record = readRecord(recordFile);
    const std::string key = std::to_string(hotkey);
    bool ok = true;
    // Malformed entries are skipped rather than failing the whole restore.
    for (const Json& j : record["removed"][key]) {
        if (!j.is_object() || !j.contains("key") || !j["key"].is_string()) continue;
        SettingChange change;
        change.key = j["key"].get<std::string>();
        if (j.contains("before") && j["before"].is_string())
            change.before = j["before"].get<std::string>();
        if (j.contains("after") && j["after"].is_string())
            change.after = j["after"].get<std::string>();
        // restore comes first in the expression, so every setting is tried even after one fails.
        ok = backend.restore(change) && ok;
    }
    // A setting that could not be put back stays in the record, for the next try.
    if (!ok) return false;
    record["removed"].erase(key);
    // Once nothing is removed, the whole record is cleared, and writeRecord then deletes the file.
    if (record["removed"].empty()) record = Json::object();
    return writeRecord(recordFile, record);
}

bool WmBindings::enableOpenbox(SymbolicHotKeyId hotkey, const std::filesystem::path& recordFile) {
    Json record = readRecord(recordFile);
    const std::string key = std::to_string(hotkey);
    if (!record.contains("file") || !record["file"].is_string()) return false;
    const std::filesystem::path file(record["file"].get<std::string>());

    const bool created = record.contains("createdFrom") && record["createdFrom"].is_string();
    std::optional<std::string> rc = AtomicFile::read(file);
    // If the copy is gone, the system file it was made from is the text to restore into.
    if (!rc && created) rc = AtomicFile::read(record["createdFrom"].get<std::string>());
    if (!rc) return false;

    const Json& list = record["removed"][key];
    bool changed = false;
    // Reverse order of removal, so neighbouring bindings regain their own order.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (auto removal = fromJson(*it)) changed = OpenboxRc::reinsert(*rc, *removal) || changed;

    // From here on the record no longer lists this hotkey, so the record write below drops it.
    record["removed"].erase(key);
    bool ok = true;
    // The copy's last hotkey has gone back, so it may now match the system file.
    if (created && record["removed"].empty()) {
        // Our copy of the system file goes when it says nothing more than the original.
        const auto original = AtomicFile::read(record["createdFrom"].get<std::string>());
        if (original && *original == *rc) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            // The copy is deleted rather than written, and the reconfigure makes openbox read the
            // system file again.
            changed = false;
            reconfigureOpenbox();
        }
    }
    if (changed) ok = AtomicFile::write(file, *rc);
    if (!ok) return false;
    if (record["removed"].empty()) record = Json::object();
    if (!writeRecord(recordFile, record)) return false;
    // Reconfigures only after both the rc and the record are written.
    if (changed) reconfigureOpenbox();
    return true;
}

void WmBindings::restoreAll() {
    std::lock_guard lock(mutex_);
    // Each hotkey is tried on its own, and failures are ignored. One that cannot be restored keeps
    // its entry in the record.
    for (SymbolicHotKeyId hotkey : {6, 2, 1})
        enable(hotkey);
}

} // namespace trevlin::x11
