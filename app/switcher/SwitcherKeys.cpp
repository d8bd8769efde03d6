// The key router of the switcher controller: which events start or drive a switcher, which are
// swallowed and which pass on to the frontmost app, plus shortcut recording.
#include "keyboard/FastSearchKeyHold.h"
#include "keyboard/KeyNames.h"
#include "keyboard/TypedText.h"
#include "switcher/SwitcherController.h"
#include "trevlin/KeyCode.h"
#include "trevlin/TextServices.h"

namespace trevlin {

namespace {

// Key codes handled by position, whatever the layout types for them.
constexpr std::uint16_t keyReturn = KeyCode::returnKey;
constexpr std::uint16_t keyTab = KeyCode::tab;
constexpr std::uint16_t keyComma = KeyCode::comma;
constexpr std::uint16_t keyPeriod = KeyCode::period;
constexpr std::uint16_t keyDelete = KeyCode::deleteKey;
constexpr std::uint16_t keyEscape = KeyCode::escape;
constexpr std::uint16_t keyDown = KeyCode::down;
constexpr std::uint16_t keyUp = KeyCode::up;
constexpr std::uint16_t keyPageUp = KeyCode::pageUp;
constexpr std::uint16_t keyPageDown = KeyCode::pageDown;
constexpr std::uint16_t keyForwardDelete = KeyCode::forwardDelete;

Modifiers withoutShift(Modifiers modifiers) {
    modifiers.remove(Modifiers::shift);
    return modifiers;
}

} // namespace

std::optional<std::string> SwitcherController::printable(std::uint16_t keyCode, bool shift) {
    return KeyNames::printable(platform_.keyboardLayout, keyCode, shift);
}

std::optional<std::string> SwitcherController::fastSearchCharacter(std::uint16_t keyCode) {
    return TypedText::fastSearchCharacter(platform_.keyboardLayout, keyCode);
}

bool SwitcherController::handle(TapEventType type, const TapEvent& event) {
    const std::uint16_t keyCode = event.keyCode;
    const Modifiers modifiers = Modifiers::fromEventFlags(event.flags);

    switch (type) {
    case TapEventType::keyDown: {
        keyIsRepeat_ = event.isAutoRepeat;
        if (recording_) {
            recordKey(keyCode, modifiers);
            return true;
        }
        if (isPaused_) return false;
        // The switcher's modifier is up, yet no release was seen: the tap was off when it came
        // (a timeout, say). Switch as the release would have, then treat the key as typed with
        // nothing open, so a plain letter reaches the app instead of acting on the panel.
        if (switcherModifierReleased(modifiers)) commit();
        if (mode_) {
            switch (mode_->kind()) {
            case Mode::Kind::recent: {
                // A copy: the handler may close the switcher, which drops the mode's config.
                const SwitcherConfig config = *mode_->config();
                recentKey(keyCode, modifiers, config);
                return true;
            }
            case Mode::Kind::search:
                searchKey(keyCode, modifiers);
                return true;
            case Mode::Kind::fast:
                return fastKey(keyCode, modifiers);
            }
        }
        if (globalKey(keyCode, modifiers)) return true;
        if (armedFastKey_) {
            if (auto character = fastSearchCharacter(keyCode)) {
                beginFastSearch(*character);
                return true;
            }
        }
        return false;
    }

    case TapEventType::flagsChanged: {
        const std::optional<FastSearchKey> held = FastSearchKeyHold::heldAlone(event.flags);
        armedFastKey_ = held && settings_.fastSearchKeys.contains(*held) ? held : std::nullopt;
        if (mode_ && mode_->kind() == Mode::Kind::fast && !armedFastKey_) {
            // Released, or another modifier joined it: the commit rule decides whether to switch.
            commit();
        } else if (!mode_ && armedFastKey_ && !recording_ && !isPaused_) {
            beginFastSearch("");
        }
        // Letting go of the switcher's modifier switches; Shift may come and go.
        if (switcherModifierReleased(modifiers)) commit();
        return false;
    }

    case TapEventType::tapDisabledByTimeout:
    case TapEventType::tapDisabledByUserInput:
        // The tap was off for a while and may have missed the release; the report carries the
        // modifiers held now.
        if (switcherModifierReleased(modifiers)) commit();
        return false;

    case TapEventType::scrollWheel:
        if (mode_ && panel_->isVisible() && settings_.scrollSelects) {
            scroll(event);
            return true;
        }
        return false;

    default:
        return false;
    }
}

bool SwitcherController::switcherModifierReleased(Modifiers modifiers) const {
    if (!mode_ || mode_->kind() != Mode::Kind::recent || !mode_->config()->next) return false;
    // A `next` without a modifier other than Shift never ends by release.
    return !modifiers.contains(withoutShift(mode_->config()->next->modifiers));
}

void SwitcherController::recordKey(std::uint16_t keyCode, Modifiers modifiers) {
    if (modifiers.isEmpty()) {
        if (keyCode == keyDelete)
            finishRecording(RecordResult::clear());
        else if (keyCode == keyEscape)
            finishRecording(RecordResult::cancel());
        return; // any other plain key: keep recording
    }
    // Shift alone makes no shortcut.
    if (withoutShift(modifiers).isEmpty()) return;
    finishRecording(RecordResult::set(Shortcut{keyCode, modifiers}));
}

bool SwitcherController::globalKey(std::uint16_t keyCode, Modifiers modifiers) {
    if (const auto& search = settings_.searchShortcut;
        search && search->keyCode == keyCode && search->modifiers == modifiers) {
        beginSearch();
        return true;
    }

    // Answers true even when the list turns out empty.
    if (const auto opening = switcherOpenedBy(keyCode, modifiers)) {
        beginRecent(opening->config, opening->backwards);
        return true;
    }

    const std::optional<int> digit = KeyCode::digit(keyCode);
    if (!digit) return false;
    for (const Modifiers& number : settings_.numberModifiers)
        if (number == modifiers) return switchToNumber(*digit);
    return false;
}

std::optional<SwitcherController::SwitcherOpening>
SwitcherController::switcherOpenedBy(std::uint16_t keyCode, Modifiers modifiers) const {
    // A switcher's `previous` never opens it; only `next`, exactly or with Shift added.
    const auto candidate = [keyCode](const SwitcherConfig& config) {
        return config.enabled && config.next && config.next->keyCode == keyCode;
    };
    for (const SwitcherConfig& config : settings_.switchers)
        if (candidate(config) && config.next->modifiers == modifiers)
            return SwitcherOpening{config, false}; // a copy: beginRecent may not alias settings
    for (const SwitcherConfig& config : settings_.switchers)
        if (candidate(config) && (config.next->modifiers | Modifiers::shift) == modifiers)
            return SwitcherOpening{config, true};
    return std::nullopt;
}

void SwitcherController::recentKey(std::uint16_t keyCode, Modifiers modifiers,
                                   const SwitcherConfig& config) {
    const bool shiftHeld = modifiers.contains(Modifiers::shift);
    // The switcher's own modifiers are held throughout and are not tested.
    if (config.next && config.next->keyCode == keyCode) {
        step(shiftHeld ? -1 : +1);
        return;
    }
    if (config.previous && config.previous->keyCode == keyCode) {
        step(-1);
        return;
    }
    const bool queryEmpty = model().query().empty();
    switch (keyCode) {
    case keyReturn:
        commit();
        return;
    case keyComma:
        close();
        openPreferences();
        return;
    case keyPeriod:
        if (queryEmpty) {
            close();
            return;
        }
        break; // with typed text a period is typed
    case keyDelete:
        deleteFromQuery();
        return;
    case keyEscape:
        close();
        return;
    case keyDown:
        step(+1);
        return;
    case keyUp:
        step(-1);
        return;
    default:
        break;
    }

    const std::optional<std::string> ch = printable(keyCode, shiftHeld);
    if (!ch) return;
    const bool typeToSearch = settings_.typeToSearch;
    if (queryEmpty) {
        // Panel actions and vi-style steps exist only before anything is typed, so a search
        // cannot begin with these letters.
        const std::string lower = TextServices::lowercased(*ch);
        if (lower == "q") return perform(ItemAction::quit);
        if (lower == "w") return perform(ItemAction::close);
        if (lower == "m") return perform(ItemAction::toggleMinimized);
        if (lower == "h") return perform(ItemAction::toggleHidden);
        if (!typeToSearch && (lower == "j" || lower == "n")) return step(+1);
        if (!typeToSearch && (lower == "k" || lower == "p")) return step(-1);
    }
    if (typeToSearch) append(*ch);
}

void SwitcherController::searchKey(std::uint16_t keyCode, Modifiers modifiers) {
    if (const auto& search = settings_.searchShortcut;
        search && search->keyCode == keyCode && search->modifiers == modifiers) {
        close(); // the shortcut toggles the search panel
        return;
    }
    switch (keyCode) {
    case keyUp:
        return step(-1);
    case keyDown:
        return step(+1);
    case keyEscape:
        return close();
    case keyReturn:
        return commit();
    case keyDelete:
        return deleteFromQuery();
    default:
        break;
    }
    const std::optional<std::string> ch = printable(keyCode, modifiers.contains(Modifiers::shift));
    if (modifiers.contains(Modifiers::command)) {
        if (keyCode == keyComma) {
            close();
            openPreferences();
        }
        return;
    }
    if (modifiers.contains(Modifiers::control)) {
        if (ch == "n")
            step(+1);
        else if (ch == "p")
            step(-1);
        return;
    }
    if (ch) append(*ch);
}

bool SwitcherController::fastKey(std::uint16_t keyCode, Modifiers modifiers) {
    // The Fast Search key itself is held throughout and not tested: while it is held, its
    // letter and digit combinations search instead of reaching the app.
    if (!model().query().empty()) {
        switch (keyCode) {
        case keyReturn:
            commit();
            break;
        case keyTab:
        case keyPageDown:
        case keyDown:
            step(+1);
            break;
        case keyPageUp:
        case keyUp:
            step(-1);
            break;
        case keyDelete:
        case keyForwardDelete:
            deleteFromQuery();
            break;
        case keyEscape:
            close();
            break;
        default:
            if (auto ch = printable(keyCode, modifiers.contains(Modifiers::shift))) append(*ch);
            break;
        }
        return true;
    }

    if (keyCode == keyEscape) {
        close();
        return true;
    }
    // The Fast Search key may also be a switcher's modifier (Left Command with Command-Tab).
    // The system's own switcher is off for that shortcut, so passing it on would do nothing.
    if (const auto opening = switcherOpenedBy(keyCode, modifiers)) {
        close();
        beginRecent(opening->config, opening->backwards);
        return true;
    }
    if (auto ch = fastSearchCharacter(keyCode)) {
        append(*ch);
        return true;
    }
    // Tab, an arrow, Return, punctuation: as if no Fast Search had been running.
    close();
    return false;
}

} // namespace trevlin
