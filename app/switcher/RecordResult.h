// The outcome of recording a shortcut for the preferences.
#pragma once

#include "trevlin/Shortcut.h"

#include <optional>

namespace trevlin {

class RecordResult {
public:
    enum class Kind {
        set,    // the user pressed a combination with Command, Option or Control: store it
        clear,  // plain Delete: remove the shortcut
        cancel, // plain Escape, another recording, or the tap stopped: leave it as it was
    };

    static RecordResult set(Shortcut shortcut) { return RecordResult(Kind::set, shortcut); }
    static RecordResult clear() { return RecordResult(Kind::clear, std::nullopt); }
    static RecordResult cancel() { return RecordResult(Kind::cancel, std::nullopt); }

    Kind kind() const { return kind_; }
    /// The recorded shortcut of a `set`; absent otherwise.
    const std::optional<Shortcut>& shortcut() const { return shortcut_; }

    friend bool operator==(const RecordResult&, const RecordResult&) = default;

private:
    RecordResult(Kind kind, std::optional<Shortcut> shortcut) : kind_(kind), shortcut_(shortcut) {}

    Kind kind_;
    std::optional<Shortcut> shortcut_;
};

} // namespace trevlin
