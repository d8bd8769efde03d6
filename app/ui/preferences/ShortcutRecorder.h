// ShortcutRecorder: what a shortcut field of the preferences needs from the keyboard side: the
// next shortcut the user presses, delivered once as set, clear or cancel. The program's recorder
// is the switcher controller's recording mode, which borrows the keyboard grab, swallows the
// keys while it records and cancels a recording still running when another begins.
#pragma once

#include "switcher/RecordResult.h"
#include "switcher/SwitcherController.h"

#include <functional>
#include <memory>

namespace trevlin::ui {

class ShortcutRecorder {
public:
    using Completion = std::function<void(const RecordResult&)>;
    virtual ~ShortcutRecorder() = default;
    /// Records the next shortcut; a recording already running ends first with `cancel`.
    virtual void beginRecording(Completion completion) = 0;
};

/// The switcher controller's recording mode. The controller is held weakly: once it is gone a
/// recording ends at once with `cancel`.
class ControllerShortcutRecorder final : public ShortcutRecorder {
public:
    explicit ControllerShortcutRecorder(std::weak_ptr<SwitcherController> controller)
        : controller_(std::move(controller)) {}
    void beginRecording(Completion completion) override {
        if (auto controller = controller_.lock())
            controller->beginRecording(std::move(completion));
        else if (completion)
            completion(RecordResult::cancel());
    }

private:
    std::weak_ptr<SwitcherController> controller_;
};

} // namespace trevlin::ui
