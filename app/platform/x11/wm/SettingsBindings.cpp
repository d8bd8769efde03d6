// The xfconf and GSettings backends over their command-line tools.
#include "platform/x11/wm/SettingsBindings.h"

#include "platform/x11/wm/Accelerators.h"
#include "platform/x11/wm/Command.h"

#include <algorithm>
#include <map>

namespace trevlin::x11 {

namespace {

// Strips spaces, tabs, CRs and LFs from both ends, such as the newline the tools print after a
// value.
std::string trimmed(std::string text) {
    const auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && space(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

// A command that could not be run at all counts as a failure, the same as a nonzero exit code.
bool succeeded(const std::optional<Command::Result>& result) {
    return result && result->exitCode == 0;
}

// --- xfwm4 ------------------------------------------------------------------------------------

class Xfwm4Bindings final : public SettingsBindings {
public:
    std::string kind() const override { return "xfwm4"; }

    // Lists the channel with its values and keeps each property under the prefix whose remaining
    // text is the hotkey's chord. It then reads each of those values on its own. It gives nothing
    // when a tool cannot run or the store does not answer, so the caller records nothing.
    std::optional<std::vector<SettingChange>> plan(SymbolicHotKeyId hotkey) override {
        const auto listed = Command::run({"xfconf-query", "-c", channel, "-l", "-v"});
        if (!listed) return std::nullopt;
        // An empty channel is an error to xfconf-query, and says nothing either way: look again
        // at one property to tell a store that answers from one that does not.
        if (listed->exitCode != 0 && !succeeded(Command::run({"xfconf-query", "-l"})))
            return std::nullopt;
        std::vector<SettingChange> changes;
        std::size_t start = 0;
        const std::string& text = listed->output;
        while (start < text.size()) {
            // Taking the minimum with the size also covers a last line that has no newline, where
            // find returns npos.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            // The property name is the text up to the first space or tab, or the whole line when
            // there is neither.
            const std::size_t gap = line.find_first_of(" \t");
            const std::string property = line.substr(0, gap);
            if (!property.starts_with(prefix)) continue;
            const std::string accelerator = property.substr(prefix.size());
            if (!Accelerators::isChordOf(accelerator, hotkey)) continue;
            // The exact value, read alone (the listing pads and trims).
            const auto value = Command::run({"xfconf-query", "-c", channel, "-p", property});
            if (!succeeded(value)) return std::nullopt;
            std::string exact = value->output;
            // Only the newline the tool adds is dropped, so other whitespace in the value
            // survives.
            if (exact.ends_with('\n')) exact.pop_back();
            // With no value after, this change means removing the property. The exact value read
            // above is what restore recreates.
            changes.push_back({property, exact, std::nullopt});
        }
        return changes;
    }

    bool apply(const SettingChange& change) override {
        if (change.after) return false; // only removals are ever planned here
        return succeeded(Command::run({"xfconf-query", "-c", channel, "-p", change.key, "-r"}));
    }

    // A property that exists again means the chord is bound by the user's own value, which stays.
    // Otherwise the removed property is recreated as a string with its old value.
    bool restore(const SettingChange& change) override {
        if (!change.before) return true;
        const auto now = Command::run({"xfconf-query", "-c", channel, "-p", change.key});
        if (!now) return false;
        if (now->exitCode == 0) return true; // the user bound the chord again meanwhile
        return succeeded(Command::run({"xfconf-query", "-c", channel, "-p", change.key, "-n",
                                       "-t", "string", "-s", *change.before}));
    }

private:
    static constexpr const char* channel = "xfce4-keyboard-shortcuts";
    static inline const std::string prefix = "/xfwm4/custom/";
};

// --- GNOME: Mutter, Metacity -------------------------------------------------------------------

class GnomeBindings final : public SettingsBindings {
public:
    std::string kind() const override { return "gnome"; }

    // Reads every key in force, then takes the chord out of each "switch-" or "cycle-" list that
    // holds it. The schema's defaults are read on the first change only, and at most once per
    // plan.
    std::optional<std::vector<SettingChange>> plan(SymbolicHotKeyId hotkey) override {
        const auto values = all(false);
        if (!values) return std::nullopt;
        std::optional<std::map<std::string, std::string>> defaults;
        std::vector<SettingChange> changes;
        for (const auto& [key, value] : *values) {
            if (!key.starts_with("switch-") && !key.starts_with("cycle-")) continue;
            const auto list = Accelerators::parseStringList(value);
            if (!list) continue; // not a list of bindings: not ours to touch
            std::vector<std::string> kept;
            std::copy_if(list->begin(), list->end(), std::back_inserter(kept),
                         [&](const std::string& a) { return !Accelerators::isChordOf(a, hotkey); });
            // Nothing in this list matched, so the key is not touched.
            if (kept.size() == list->size()) continue;
            // A value equal to the default is the default in force: it is reset, not pinned.
            if (!defaults) defaults = all(true);
            // Parsed lists are compared, so a default printed differently still counts. When the
            // defaults cannot be read, the old value is recorded and later set rather than reset.
            const bool isDefault = defaults && defaults->contains(key) &&
                                   Accelerators::parseStringList(defaults->at(key)) == list;
            changes.push_back({key, isDefault ? std::nullopt : std::optional(value),
                               Accelerators::printStringList(kept)});
        }
        return changes;
    }

    bool apply(const SettingChange& change) override {
        if (!change.after) return false;
        return set(change.key, *change.after);
    }

    // When the list still equals what was written, the old state comes back exactly, by reset or
    // by setting the old value. Otherwise the user's list is kept and the removed entries are
    // appended. For example, before ['a','b'], written ['b'] and now ['b','c'] becomes
    // ['b','c','a'].
    bool restore(const SettingChange& change) override {
        const std::optional<std::string> now = get(change.key, false);
        if (!now) return false;
        const auto current = Accelerators::parseStringList(*now);
        const auto written =
            change.after ? Accelerators::parseStringList(*change.after) : std::nullopt;
        if (current && written && *current == *written) {
            if (!change.before)
                return succeeded(Command::run({"gsettings", "reset", schema, change.key}));
            return set(change.key, *change.before);
        }
        // The user changed the list meanwhile: theirs stays, with our removals added back.
        const std::optional<std::string> original =
            change.before ? change.before : get(change.key, true);
        const auto was = original ? Accelerators::parseStringList(*original) : std::nullopt;
        // A list that cannot be parsed is left as it is, and this counts as success.
        if (!current || !was) return true;
        std::vector<std::string> merged = *current;
        for (const std::string& a : *was) {
            const bool removed =
                written && std::find(written->begin(), written->end(), a) == written->end();
            if (removed && std::find(merged.begin(), merged.end(), a) == merged.end())
                merged.push_back(a);
        }
        // When nothing was missing, nothing is written.
        if (merged == *current) return true;
        return set(change.key, Accelerators::printStringList(merged));
    }

private:
    // The value in force, or the schema's default (read through the memory backend, which holds
    // nothing of the user's).
    static std::optional<std::string> get(const std::string& key, bool standard) {
        std::map<std::string, std::string> environment;
        // Reading through the memory backend gives the schema's default instead of the user's
        // value.
        if (standard) environment["GSETTINGS_BACKEND"] = "memory";
        const auto result = Command::run({"gsettings", "get", schema, key}, environment);
        if (!succeeded(result)) return std::nullopt;
        return trimmed(result->output);
    }
    // Every key of the schema with its value in force (or its default), in one run.
    static std::optional<std::map<std::string, std::string>> all(bool standard) {
        std::map<std::string, std::string> environment;
        if (standard) environment["GSETTINGS_BACKEND"] = "memory";
        const auto result = Command::run({"gsettings", "list-recursively", schema}, environment);
        if (!succeeded(result)) return std::nullopt;
        std::map<std::string, std::string> values;
        const std::string& text = result->output;
        // Each line is the schema, the key and the value, separated by single spaces. The value is
        // the rest of the line, trimmed.
        const std::string lead = std::string(schema) + " ";
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            if (!line.starts_with(lead)) continue;
            const std::size_t gap = line.find(' ', lead.size());
            if (gap == std::string::npos) continue;
            values[line.substr(lead.size(), gap - lead.size())] = trimmed(line.substr(gap + 1));
        }
        // An empty listing is treated as a missing schema, so plan reads nothing.
        if (values.empty()) return std::nullopt; // no such schema here
        return values;
    }
    static bool set(const std::string& key, const std::string& value) {
        // The value goes to gsettings as a single argument, in the text form it was read in.
        return succeeded(Command::run({"gsettings", "set", schema, key, value}));
    }

    static constexpr const char* schema = "org.gnome.desktop.wm.keybindings";
};

} // namespace

std::unique_ptr<SettingsBindings> xfwm4Bindings() {
    return std::make_unique<Xfwm4Bindings>();
}

std::unique_ptr<SettingsBindings> gnomeBindings() {
    return std::make_unique<GnomeBindings>();
}

// The strings match what each backend's kind() returns, so a record names the backend that wrote
// it. Any other kind, openbox included, gives null.
std::unique_ptr<SettingsBindings> settingsBindingsOfKind(const std::string& kind) {
    if (kind == "xfwm4") return xfwm4Bindings();
    if (kind == "gnome") return gnomeBindings();
    return nullptr;
}

} // namespace trevlin::x11
