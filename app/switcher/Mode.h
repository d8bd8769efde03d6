// Which kind of switcher is open.
#pragma once

#include "trevlin/SwitcherConfig.h"

#include <optional>

namespace trevlin {

class Mode {
public:
    enum class Kind {
        recent, // a most-recently-used switcher, started by a switcher's shortcut
        search, // the search panel, started by the search shortcut
        fast,   // a Fast Search, started by holding a Fast Search key
    };

    /// A recent switcher keeps its own copy of the config that started it, so that a change of
    /// the settings while it is open does not alter it.
    static Mode recent(SwitcherConfig config) { return Mode(Kind::recent, std::move(config)); }
    static Mode search() { return Mode(Kind::search, std::nullopt); }
    static Mode fast() { return Mode(Kind::fast, std::nullopt); }

    Kind kind() const { return kind_; }
    /// The config of a recent switcher; null in the other modes.
    const SwitcherConfig* config() const { return config_ ? &*config_ : nullptr; }

    friend bool operator==(const Mode&, const Mode&) = default;

private:
    Mode(Kind kind, std::optional<SwitcherConfig> config)
        : kind_(kind), config_(std::move(config)) {}

    Kind kind_;
    std::optional<SwitcherConfig> config_;
};

} // namespace trevlin
