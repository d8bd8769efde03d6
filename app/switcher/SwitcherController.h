// The switcher's state machine: everything between the first press of a switcher shortcut and
// the switch to the chosen window, plus the key router that the keyboard tap hands every event
// to, the search modes, the panel actions, the number shortcuts, the pause switch and the
// suppression of the system's own switcher hotkeys.
//
// One controller per process, created by the application delegate, which sets `openPreferences`
// and `onSwitch`, starts the tap (`startTap`) when the tap health check asks for it, and calls
// `setPaused` from its pause menu item. The controller owns the panel controller, the keyboard
// tap and the hotkey reconciler; it shares the window tracker with the delegate.
//
// Main thread only. Everything here runs inside the tap callback and returns quickly: delays
// (showing the panel, reloading after an action) are scheduled on the main queue, never waited
// for. Callbacks that can outlive the controller (row clicks and hovers, delayed work, the
// settings observer, the tap handler, the reconciler's watchdog start) hold it weakly and do
// nothing once it is gone, which is why it lives in a shared pointer.
//
// Interface for the application shell:
//   create(...)             the controller, with its settings loaded and its observers installed
//   openPreferences, onSwitch   outward callbacks (default: do nothing)
//   startTap() / stopTap()  tap lifecycle (the health actions createTap / destroyTap)
//   tap()                   the keyboard tap: exists(), isEnabled(), setEnabled() for the health
//                           check and reenableTap, `onDisabled` for the timeout reports
//   syncSystemHotKeys()     the health action claimSystemHotKeys; also run on settings changes
//   restoreSystemHotKeys()  releaseSystemHotKeys, signals and normal termination
//   setPaused(paused)       "Pause Keyboard Shortcuts"
//   beginRecording(callback)  the preferences' shortcut field
#pragma once

#include "keyboard/KeyboardTap.h"
#include "panel/PanelController.h"
#include "platform/PanelWindow.h"
#include "platform/Platform.h"
#include "switcher/ItemAction.h"
#include "switcher/Mode.h"
#include "switcher/RecordResult.h"
#include "tracking/WindowTracker.h"
#include "trevlin/DefaultsDomain.h"
#include "trevlin/HopMotion.h"
#include "trevlin/HotKeyJournal.h"
#include "trevlin/HotKeyReconciler.h"
#include "trevlin/Modifiers.h"
#include "trevlin/SettingValues.h"
#include "trevlin/Settings.h"
#include "trevlin/SwitcherItem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

class SwitcherController : public std::enable_shared_from_this<SwitcherController> {
    struct Token {};

public:
    using SelectionKind = HopMotion::SelectionKind;
    using RecordCallback = std::function<void(const RecordResult&)>;

    /// Delays of the scheduled work, in seconds.
    static constexpr Seconds recentShowDelay = 0.15; // panel of a recent switcher
    static constexpr Seconds fastShowDelay = 0.2;    // panel of a Fast Search with nothing typed
    static constexpr Seconds reloadDelay = 0.35;     // list rebuilt after a panel action
    /// Points of continuous scrolling that make one row.
    static constexpr double pointsPerRow = 24.0;

    /// `panelWindow`, the platform's services and `defaults` (the application's preferences
    /// domain, read into `settings` and written by Fast Search) outlive the controller.
    /// `journal` is where the disabled system hotkeys are recorded before they are disabled;
    /// without one the system hotkeys are left alone, since nothing could bring them back if
    /// Trevlin died.
    static std::shared_ptr<SwitcherController> create(const Platform& platform,
                                                      PanelWindow& panelWindow,
                                                      std::shared_ptr<WindowTracker> tracker,
                                                      std::shared_ptr<DefaultsDomain> defaults,
                                                      std::optional<HotKeyJournal> journal);
    SwitcherController(Token, const Platform& platform, PanelWindow& panelWindow,
                       std::shared_ptr<WindowTracker> tracker,
                       std::shared_ptr<DefaultsDomain> defaults,
                       std::optional<HotKeyJournal> journal);
    ~SwitcherController();
    SwitcherController(const SwitcherController&) = delete;
    SwitcherController& operator=(const SwitcherController&) = delete;

    /// Opens the preferences window (Comma in a switcher, Command-Comma in the search panel).
    std::function<void()> openPreferences = [] {};
    /// Called after every switch.
    std::function<void()> onSwitch = [] {};

    // --- State ----------------------------------------------------------------------------------

    /// Present exactly while a switcher is open (its panel may still be waiting to show).
    const std::optional<Mode>& mode() const { return mode_; }
    /// The settings snapshot in force; replaced whenever the preferences change.
    const Settings& settings() const { return settings_; }
    /// The unfiltered list of the open mode; typed text filters it into the panel.
    const std::vector<SwitcherItem>& baseItems() const { return baseItems_; }
    bool hasPendingShow() const { return pendingShow_.has_value(); }
    /// The enabled Fast Search key held alone right now.
    std::optional<FastSearchKey> armedFastKey() const { return armedFastKey_; }
    bool fastHasCandidate() const { return fastHasCandidate_; }
    bool selectionMoved() const { return selectionMoved_; }
    double scrollRemainder() const { return scrollRemainder_; }
    bool isRecording() const { return static_cast<bool>(recording_); }
    bool keyIsRepeat() const { return keyIsRepeat_; }
    bool isPaused() const { return isPaused_; }
    /// Watchdog processes launched and, when last looked at, still running.
    const std::vector<Pid>& watchdogs() const { return watchdogs_; }

    PanelController& panel() { return *panel_; }
    PanelModel& model() { return panel_->model(); }
    KeyboardTap& tap() { return *tap_; }
    WindowTracker& tracker() { return *tracker_; }

    // --- Switcher operations --------------------------------------------------------------------

    /// Opens a recent switcher for `config` (only while idle). Nothing opens when its list is
    /// empty. The last item is selected when `backwards`, else the initial selection; the panel
    /// shows now or, with showPanelAfterDelay, after 0.15 s unless the switcher ended first.
    void beginRecent(const SwitcherConfig& config, bool backwards);
    /// Opens the search panel over every window, most recent first, shown at once.
    void beginSearch();
    /// Opens Fast Search. With typed text the panel shows at once, ranked; with none it shows
    /// every window after 0.2 s, so a mere tap of the key flashes nothing.
    void beginFastSearch(const std::string& query);
    /// Moves the selection by `by` rows, wrapping around either end. Without a kind: keyRepeat
    /// when the latest key-down was an auto-repeat, else slide.
    void step(int by, std::optional<SelectionKind> kind = std::nullopt);
    /// Shows (or re-lays out) the panel now, cancelling a delayed show.
    void showPanel();
    /// Switches to the selected row, if it is one, and closes. In Fast Search the commit rule
    /// applies: without a match or a hand-moved selection nothing is switched to, and a switch
    /// with typed text is remembered for that text.
    void commit();
    /// Closes without switching. The panel keeps its rows until the next begin; an armed Fast
    /// Search key stays armed.
    void close();
    /// Carries out a panel action on the selected row and rebuilds the list 0.35 s later.
    void perform(ItemAction action);
    /// Rebuilds the open list from a fresh snapshot, keeping the typed text and the selected
    /// position; closes when nothing is left. Nothing when no switcher is open.
    void reload();
    /// Applies the typed text to the base list and shows the panel.
    void refilter();
    /// Removes the last typed character (a whole grapheme cluster) and refilters.
    void deleteFromQuery();
    /// Turns wheel distance into selection steps; fractions carry over until the switcher ends.
    void scroll(const TapEvent& event);
    /// Number shortcut: activates the window numbered `digit` in a fresh snapshot. False when no
    /// window has that number (the key then goes to the frontmost app).
    bool switchToNumber(int digit);

    // --- Key routing ----------------------------------------------------------------------------

    /// The router: decides what an event from the tap does. True swallows it. It also sees the
    /// tap's disabling reports (always passed), to notice a switcher release the tap missed.
    bool handle(TapEventType type, const TapEvent& event);
    /// Idle key-downs: the search shortcut, switcher shortcuts, number shortcuts. True when
    /// handled.
    bool globalKey(std::uint16_t keyCode, Modifiers modifiers);
    /// Key-downs inside a recent switcher.
    void recentKey(std::uint16_t keyCode, Modifiers modifiers, const SwitcherConfig& config);
    /// Key-downs inside the search panel.
    void searchKey(std::uint16_t keyCode, Modifiers modifiers);
    /// Key-downs inside Fast Search. False passes the key on (Fast Search then closed). With
    /// nothing typed, a switcher's `next` shortcut opens that switcher instead.
    bool fastKey(std::uint16_t keyCode, Modifiers modifiers);
    /// The letters or digits a key adds to a Fast Search, unshifted; absent for other keys.
    std::optional<std::string> fastSearchCharacter(std::uint16_t keyCode);

    // --- Tap, recording, pause ------------------------------------------------------------------

    /// Routes the tap's events to `handle` (holding the controller weakly) and starts the tap.
    /// False when the tap could not be created.
    bool startTap();
    /// Stops the tap, closes any switcher, disarms Fast Search, cancels a recording and gives the
    /// system hotkeys back.
    void stopTap();
    /// Records the next shortcut for the preferences: the callback receives set, clear or cancel
    /// once. A recording already running is cancelled first. While recording, every key-down is
    /// swallowed and all three system switcher hotkeys are off.
    void beginRecording(RecordCallback callback);
    /// Pauses or resumes the keyboard shortcuts: key-downs pass untouched and no Fast Search
    /// starts while paused; pausing closes any switcher. The system hotkeys follow.
    void setPaused(bool paused);

    // --- System hotkeys -------------------------------------------------------------------------

    /// Brings the disabled system hotkeys to the set this state wants.
    void syncSystemHotKeys();
    /// Re-enables every system hotkey this process disabled.
    void restoreSystemHotKeys();
    /// The process's reconciler, created on first use; null when there is no journal.
    HotKeyReconciler* hotKeys();
    /// Launches a watchdog child ("--watchdog" and this process's pid) that restores the system
    /// hotkeys if this process dies without doing so. Failures are ignored. Never a second one
    /// while one launched here still runs: that one is checked again after
    /// `watchdogRecheckDelay`, and replaced if it ended meanwhile with keys still disabled.
    void startWatchdog();
    /// Longer than a watchdog's pause between two reads of the journal.
    static constexpr Seconds watchdogRecheckDelay = 2.5;

private:
    /// The switcher a key-down opens from idle: the first enabled one whose `next` is the key
    /// with exactly these modifiers, else with Shift added (then backwards).
    struct SwitcherOpening {
        SwitcherConfig config;
        bool backwards = false;
    };
    std::optional<SwitcherOpening> switcherOpenedBy(std::uint16_t keyCode,
                                                    Modifiers modifiers) const;
    /// A recent switcher is open and `modifiers` (held now) lack its `next` modifiers other than
    /// Shift: the release that switches has happened, whether or not the tap saw it.
    bool switcherModifierReleased(Modifiers modifiers) const;
    /// Launches a watchdog when none of ours runs; false when one does.
    bool launchWatchdogUnlessOneRuns();
    void putIntoPanel(std::vector<SwitcherItem> list, int selection);
    static int initialSelection(const std::vector<SwitcherItem>& list);
    std::vector<SwitcherItem> searchBaseList();
    void scheduleShow(Seconds delay);
    void cancelPendingShow();
    void append(const std::string& text);
    void rememberFastSearchChoice(const SwitcherItem& item, const std::string& query);
    void recordKey(std::uint16_t keyCode, Modifiers modifiers);
    void finishRecording(const RecordResult& result);
    void settingsChanged();
    std::optional<std::string> printable(std::uint16_t keyCode, bool shift);

    Platform platform_;
    std::shared_ptr<WindowTracker> tracker_;
    std::unique_ptr<PanelController> panel_;
    std::shared_ptr<KeyboardTap> tap_;
    std::shared_ptr<DefaultsDomain> defaults_;
    Settings settings_;
    std::optional<Mode> mode_;
    std::vector<SwitcherItem> baseItems_;
    std::optional<Cancellable> pendingShow_;
    std::optional<FastSearchKey> armedFastKey_;
    bool fastHasCandidate_ = false;
    bool selectionMoved_ = false;
    double scrollRemainder_ = 0;
    RecordCallback recording_;
    std::optional<HotKeyJournal> journal_;
    std::unique_ptr<HotKeyReconciler> hotKeys_;
    bool reportedNoJournal_ = false;
    std::vector<Pid> watchdogs_;
    std::optional<Cancellable> watchdogRecheck_;
    bool keyIsRepeat_ = false;
    bool isPaused_ = false;

    DefaultsObservation settingsObservation_;
    std::atomic<bool> settingsReloadQueued_{false};
};

} // namespace trevlin
