// The switcher controller's operations: opening, stepping, showing, committing and closing,
// panel actions, search modes, number shortcuts, the tap's lifecycle and the system hotkeys.
// The key router lives in SwitcherKeys.cpp.
#include "switcher/SwitcherController.h"

#include "keyboard/SecureInput.h"
#include "keyboard/TypedText.h"
#include "switcher/SystemHotKeys.h"
#include "trevlin/FastSearch.h"
#include "trevlin/FastSearchLabels.h"
#include "trevlin/MemoryDefaults.h"
#include "trevlin/RecentList.h"
#include "trevlin/SearchRanker.h"
#include "trevlin/SettingKeys.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace trevlin {

namespace {

std::string lastSelectedTitle(const std::string& query) {
    return "Last Selected for \u2018" + query + "\u2026\u2019";
}

constexpr const char* recommendedTitle = "Recommended";

} // namespace

std::shared_ptr<SwitcherController> SwitcherController::create(
    const Platform& platform, PanelWindow& panelWindow, std::shared_ptr<WindowTracker> tracker,
    std::shared_ptr<DefaultsDomain> defaults, std::optional<HotKeyJournal> journal) {
    auto controller =
        std::make_shared<SwitcherController>(Token{}, platform, panelWindow, std::move(tracker),
                                             std::move(defaults), std::move(journal));
    std::weak_ptr<SwitcherController> weak = controller;

    PanelModel& model = controller->model();
    model.onClick = [weak](int index) {
        auto self = weak.lock();
        if (!self) return;
        self->model().setSelection(index);
        self->selectionMoved_ = true;
        self->commit();
    };
    model.onHover = [weak](int index) {
        auto self = weak.lock();
        if (!self) return;
        // A row that happens to lie under a resting pointer must not take the selection when
        // the panel appears; only a pointer that moved since then selects.
        PanelController& panel = self->panel();
        if (!panel.hoverSelects()) return;
        if (self->platform_.pointer.location() == panel.mouseWhenShown()) return;
        panel.select(index, SelectionKind::slide);
    };

    // The store may report from whichever thread wrote; the reload itself happens on the main
    // queue, once per burst of changes.
    MainQueue& queue = platform.mainQueue;
    controller->settingsObservation_ =
        controller->defaults_->observe([weak, &queue](const std::string&) {
            auto self = weak.lock();
            if (!self || self->settingsReloadQueued_.exchange(true)) return;
            queue.async([weak] {
                if (auto controller = weak.lock()) controller->settingsChanged();
            });
        });
    return controller;
}

SwitcherController::SwitcherController(Token, const Platform& platform, PanelWindow& panelWindow,
                                       std::shared_ptr<WindowTracker> tracker,
                                       std::shared_ptr<DefaultsDomain> defaults,
                                       std::optional<HotKeyJournal> journal)
    : platform_(platform), tracker_(std::move(tracker)),
      panel_(std::make_unique<PanelController>(platform, panelWindow)),
      tap_(KeyboardTap::create(platform.eventTap, platform.mainQueue)),
      // Without a store the defaults apply and Fast Search remembers only for this run.
      defaults_(defaults ? std::move(defaults) : std::make_shared<MemoryDefaults>()),
      settings_(Settings::load(*defaults_)), journal_(std::move(journal)) {}

SwitcherController::~SwitcherController() {
    cancelPendingShow();
    if (watchdogRecheck_) watchdogRecheck_->cancel();
}

void SwitcherController::settingsChanged() {
    settingsReloadQueued_ = false;
    // An open switcher keeps its copied config; everything else reads the new snapshot.
    settings_ = Settings::load(*defaults_);
    syncSystemHotKeys();
}

// --- Lists and the panel ------------------------------------------------------------------------

int SwitcherController::initialSelection(const std::vector<SwitcherItem>& list) {
    // The first row is normally the window the user is in; the previous one is the useful
    // default target.
    return list.size() >= 2 && list.front().isActiveApp ? 1 : 0;
}

void SwitcherController::putIntoPanel(std::vector<SwitcherItem> list, int selection) {
    PanelModel& m = model();
    m.setItems(std::move(list));
    // A plain assignment drops any animated move, so a fresh list never animates.
    m.setSelection(selection);
}

std::vector<SwitcherItem> SwitcherController::searchBaseList() {
    std::vector<SwitcherItem> items = tracker_->snapshot();
    if (!settings_.searchShowWindowless)
        std::erase_if(items, [](const SwitcherItem& item) { return item.isWindowless(); });
    return SearchRanker::rank(items, "", false);
}

void SwitcherController::scheduleShow(Seconds delay) {
    cancelPendingShow();
    std::weak_ptr<SwitcherController> weak = weak_from_this();
    pendingShow_ = platform_.mainQueue.asyncAfter(delay, [weak] {
        if (auto self = weak.lock()) self->showPanel();
    });
}

void SwitcherController::cancelPendingShow() {
    if (pendingShow_) std::exchange(pendingShow_, std::nullopt)->cancel();
}

void SwitcherController::showPanel() {
    cancelPendingShow();
    panel_->show(settings_);
}

// --- Opening ------------------------------------------------------------------------------------

void SwitcherController::beginRecent(const SwitcherConfig& config, bool backwards) {
    std::vector<SwitcherItem> list = RecentList::build(tracker_->snapshot(), config);
    if (list.empty()) return;
    baseItems_ = list;
    mode_ = Mode::recent(config);

    PanelModel& m = model();
    m.setQuery("");
    m.setShowsSearchField(false);
    m.setLeadTitle(std::nullopt);
    m.setLabels({});
    const int selection = backwards ? static_cast<int>(list.size()) - 1 : initialSelection(list);
    putIntoPanel(std::move(list), selection);

    if (!settings_.showPanelAfterDelay) {
        showPanel();
    } else {
        // A quick press and release switches without the panel ever appearing: the commit
        // cancels this.
        scheduleShow(recentShowDelay);
    }
}

void SwitcherController::beginSearch() {
    mode_ = Mode::search();
    baseItems_ = searchBaseList();

    PanelModel& m = model();
    m.setQuery("");
    m.setShowsSearchField(true);
    m.setLeadTitle(std::nullopt);
    m.setLabels(FastSearchLabels::current(settings_.fastSearchLabels, settings_.fastSearchChoices));
    m.setSearchPlaceholder(std::nullopt);
    putIntoPanel(baseItems_, initialSelection(baseItems_));
    showPanel();
}

void SwitcherController::beginFastSearch(const std::string& query) {
    mode_ = Mode::fast();
    baseItems_ = searchBaseList();
    selectionMoved_ = false;
    fastHasCandidate_ = false;

    PanelModel& m = model();
    m.setQuery(query);
    m.setShowsSearchField(true);
    m.setLabels(FastSearchLabels::current(settings_.fastSearchLabels, settings_.fastSearchChoices));

    if (!query.empty()) {
        m.setSearchPlaceholder(std::nullopt);
        refilter();
        return;
    }

    // Only the key was pressed. Tell the user now if Secure Input will swallow what they type.
    std::optional<std::string> placeholder;
    if (platform_.windowServer.isSecureInputEnabled())
        placeholder = SecureInputNotice::message(
            SecureInput::holderName(platform_.windowServer, platform_.workspace));
    m.setSearchPlaceholder(std::move(placeholder));
    m.setLeadTitle(std::nullopt);
    putIntoPanel(baseItems_, initialSelection(baseItems_));
    // A short tap of the key (released without typing) must not flash the panel.
    scheduleShow(fastShowDelay);
}

// --- Moving and showing -------------------------------------------------------------------------

void SwitcherController::step(int by, std::optional<SelectionKind> kind) {
    const int count = static_cast<int>(model().items().size());
    if (count == 0) return;
    selectionMoved_ = true;
    // Wrap around for negative values and for steps longer than the list.
    const long long raw = static_cast<long long>(model().selection()) + by;
    const int target = static_cast<int>(((raw % count) + count) % count);
    const SelectionKind motion =
        kind.value_or(keyIsRepeat_ ? SelectionKind::keyRepeat : SelectionKind::slide);
    panel_->select(target, motion);
    showPanel();
}

void SwitcherController::scroll(const TapEvent& event) {
    const double distance = event.scrollIsContinuous ? event.scrollPointDeltaAxis1 / pointsPerRow
                                                     : static_cast<double>(event.scrollDeltaAxis1);
    // Scrolling up (a positive delta) moves the selection up.
    scrollRemainder_ -= distance;
    const double whole = std::trunc(scrollRemainder_);
    if (whole == 0) return;
    scrollRemainder_ -= whole;
    // A single wheel event is far below the integer range; clamp all the same.
    const double bounded = std::clamp(whole, -1e6, 1e6);
    step(static_cast<int>(bounded), SelectionKind::slide);
}

// --- Ending -------------------------------------------------------------------------------------

void SwitcherController::close() {
    cancelPendingShow();
    mode_.reset();
    scrollRemainder_ = 0;
    model().setSearchPlaceholder(std::nullopt);
    panel_->orderOut();
}

void SwitcherController::commit() {
    const PanelModel& m = model();
    const int selection = m.selection();
    std::optional<SwitcherItem> chosen;
    if (selection >= 0 && selection < static_cast<int>(m.items().size()))
        chosen = m.items()[static_cast<std::size_t>(selection)];

    if (mode_ && mode_->kind() == Mode::Kind::fast) {
        const std::string query = m.query();
        if (!selectionMoved_ && !(!query.empty() && fastHasCandidate_)) {
            // A tap of the key, or text that matched nothing and was not steered by hand.
            chosen.reset();
        } else if (chosen && !chosen->appID.empty() && !query.empty()) {
            rememberFastSearchChoice(*chosen, query);
        }
    }

    close();
    if (!chosen) return;
    tracker_->activate(*chosen);
    onSwitch();
}

void SwitcherController::rememberFastSearchChoice(const SwitcherItem& item,
                                                  const std::string& query) {
    const std::string key = FastSearch::typedTextKey(query);
    // Read from the store, not the snapshot, so that a change made elsewhere since the last
    // reload is not overwritten; both dictionaries go back in one batch.
    auto choices = SettingKeys::fastSearchWindowChoices.read(*defaults_);
    choices.insert_or_assign(key, FastSearchChoice{item.appID, item.windowID, item.title});
    const auto labels = FastSearchLabels::assigning(key, item.appID,
                                                    SettingKeys::fastSearchLabels.read(*defaults_));
    DefaultsChanges changes;
    SettingKeys::fastSearchWindowChoices.addTo(changes, choices);
    SettingKeys::fastSearchLabels.addTo(changes, labels);
    if (!defaults_->apply(std::move(changes)))
        platform_.log.write("Trevlin: could not store the Fast Search choice");
}

// --- Panel actions ------------------------------------------------------------------------------

void SwitcherController::perform(ItemAction action) {
    const PanelModel& m = model();
    const int selection = m.selection();
    if (selection < 0 || selection >= static_cast<int>(m.items().size())) return;
    const SwitcherItem item = m.items()[static_cast<std::size_t>(selection)];
    switch (action) {
    case ItemAction::quit:
        tracker_->quit(item);
        break;
    case ItemAction::close:
        tracker_->close(item);
        break;
    case ItemAction::toggleMinimized:
        tracker_->toggleMinimized(item);
        break;
    case ItemAction::toggleHidden:
        tracker_->toggleHidden(item);
        break;
    }
    // The app needs a moment to carry the action out before the list is rebuilt; the panel
    // stays open meanwhile.
    std::weak_ptr<SwitcherController> weak = weak_from_this();
    platform_.mainQueue.asyncAfter(reloadDelay, [weak] {
        if (auto self = weak.lock()) self->reload();
    });
}

void SwitcherController::reload() {
    if (!mode_) return; // closed within the delay
    const int remembered = model().selection();
    switch (mode_->kind()) {
    case Mode::Kind::recent:
        baseItems_ = RecentList::build(tracker_->snapshot(), *mode_->config());
        break;
    case Mode::Kind::search:
    case Mode::Kind::fast:
        baseItems_ = searchBaseList();
        break;
    }
    if (baseItems_.empty()) {
        close();
        return;
    }
    refilter();
    // The same position, not the same window: after closing the selected window, the row that
    // moved up into its place is selected.
    const int count = static_cast<int>(model().items().size());
    model().setSelection(count == 0 ? 0 : std::min(remembered, count - 1));
}

// --- Typed text ---------------------------------------------------------------------------------

void SwitcherController::refilter() {
    PanelModel& m = model();
    const std::string query = m.query();
    const bool fast = mode_ && mode_->kind() == Mode::Kind::fast;

    if (fast && !query.empty()) {
        const auto remembered = FastSearch::rememberedChoice(settings_.fastSearchChoices, query);
        FastSearch::Results r =
            FastSearch::arrange(baseItems_, query, remembered, settings_.searchAllowMismatch);
        fastHasCandidate_ = r.matchCount > 0 || r.leadsWithRemembered;
        putIntoPanel(std::move(r.items), 0);
        if (r.leadsWithRemembered)
            m.setLeadTitle(lastSelectedTitle(query));
        else if (fastHasCandidate_)
            m.setLeadTitle(std::string(recommendedTitle));
        else
            m.setLeadTitle(std::nullopt);
        showPanel();
        return;
    }

    m.setLeadTitle(std::nullopt);
    if (!query.empty())
        putIntoPanel(SearchRanker::rank(baseItems_, query, settings_.searchAllowMismatch), 0);
    else
        putIntoPanel(baseItems_, initialSelection(baseItems_));
    // A recent switcher shows the field from the first typed character on and hides it again
    // when the text is deleted; the search modes always show it.
    if (mode_ && mode_->kind() == Mode::Kind::recent) m.setShowsSearchField(!query.empty());
    showPanel();
}

void SwitcherController::append(const std::string& text) {
    model().setQuery(model().query() + text);
    refilter();
}

void SwitcherController::deleteFromQuery() {
    const std::string& query = model().query();
    if (query.empty()) return;
    model().setQuery(TypedText::droppingLastCharacter(query));
    refilter();
}

// --- Number shortcuts ---------------------------------------------------------------------------

bool SwitcherController::switchToNumber(int digit) {
    // Numbers belong to the whole snapshot, not to a switcher's list.
    const std::vector<SwitcherItem> items = tracker_->snapshot();
    const auto found = std::find_if(items.begin(), items.end(), [digit](const SwitcherItem& item) {
        return item.number == digit;
    });
    if (found == items.end()) return false;
    tracker_->activate(*found);
    onSwitch();
    return true;
}

// --- Tap, recording, pause ----------------------------------------------------------------------

bool SwitcherController::startTap() {
    std::weak_ptr<SwitcherController> weak = weak_from_this();
    tap_->handler = [weak](TapEventType type, const TapEvent& event) {
        auto self = weak.lock();
        return self ? self->handle(type, event) : false;
    };
    return tap_->start();
}

void SwitcherController::stopTap() {
    tap_->stop();
    close();
    armedFastKey_.reset();
    if (recording_) std::exchange(recording_, nullptr)(RecordResult::cancel());
    restoreSystemHotKeys();
}

void SwitcherController::beginRecording(RecordCallback callback) {
    if (recording_) std::exchange(recording_, nullptr)(RecordResult::cancel());
    recording_ = std::move(callback);
    syncSystemHotKeys();
}

void SwitcherController::finishRecording(const RecordResult& result) {
    if (auto callback = std::exchange(recording_, nullptr)) callback(result);
    syncSystemHotKeys();
}

void SwitcherController::setPaused(bool paused) {
    isPaused_ = paused;
    if (paused) close();
    syncSystemHotKeys();
}

// --- System hotkeys -----------------------------------------------------------------------------

HotKeyReconciler* SwitcherController::hotKeys() {
    if (hotKeys_) return hotKeys_.get();
    if (!journal_) {
        if (!std::exchange(reportedNoJournal_, true))
            platform_.log.write(
                "Trevlin: no place for the hotkey journal; the system switcher shortcuts stay on");
        return nullptr;
    }
    WindowServer& windowServer = platform_.windowServer;
    std::weak_ptr<SwitcherController> weak = weak_from_this();
    hotKeys_ = std::make_unique<HotKeyReconciler>(
        *journal_, platform_.processes.ownPid(),
        [&windowServer](std::int32_t hotKey, bool enabled) {
            SystemHotKeys::setSymbolicHotKey(windowServer, hotKey, enabled);
        },
        [weak] {
            if (auto self = weak.lock()) self->startWatchdog();
        });
    return hotKeys_.get();
}

void SwitcherController::syncSystemHotKeys() {
    // Under Secure Input the tap sees no typed key, Command-Tab included: the system's own
    // switcher must answer meanwhile. The health check calls this every time, so the keys are
    // taken again soon after Secure Input ends.
    const bool tapWorking = tap_->isEnabled() && !platform_.windowServer.isSecureInputEnabled();
    const auto wanted =
        SystemHotKeys::wanted(settings_, tapWorking, isPaused_, static_cast<bool>(recording_));
    // Without a journal nothing is ever disabled, so there is nothing to give back either.
    if (wanted.empty() && !hotKeys_) return;
    if (HotKeyReconciler* reconciler = hotKeys()) reconciler->sync(wanted);
}

void SwitcherController::restoreSystemHotKeys() {
    if (hotKeys_) hotKeys_->restore();
}

void SwitcherController::startWatchdog() {
    if (launchWatchdogUnlessOneRuns()) return;
    // One of ours still watches: the journal names this process again, so it keeps watching.
    // Unless it read the journal while it was cleared a moment ago and is on its way out; look
    // once more when it has surely read the journal again.
    if (watchdogRecheck_) return;
    std::weak_ptr<SwitcherController> weak = weak_from_this();
    watchdogRecheck_ = platform_.mainQueue.asyncAfter(watchdogRecheckDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->watchdogRecheck_.reset();
        if (self->hotKeys_ && !self->hotKeys_->disabled().empty())
            self->launchWatchdogUnlessOneRuns();
    });
}

bool SwitcherController::launchWatchdogUnlessOneRuns() {
    Processes& processes = platform_.processes;
    // Finished watchdogs are collected here; the parent never waits for or signals them.
    std::erase_if(watchdogs_, [&processes](Pid pid) { return !processes.isChildRunning(pid); });
    if (!watchdogs_.empty()) return false;
    const std::optional<std::string> executable = processes.executablePath();
    if (!executable) return true;
    const std::optional<Pid> child =
        processes.launch(*executable, {"--watchdog", std::to_string(processes.ownPid())});
    if (child) watchdogs_.push_back(*child);
    return true;
}

} // namespace trevlin
