// The status item's icon over time: the idle mark, the warning variant while the keyboard
// shortcuts have a problem, and the short hop of the ball after every switch, sampled about 60
// times a second from the hop motion while it runs (and no timer at all otherwise).
//
// It decides which image to show; a sink puts it on screen (the tray icon, or a test's record).
#pragma once

#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "trevlin/HopMotion.h"
#include "trevlin/MenuBarAlert.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trevlin::ui {

class MenuBarGlyph : public std::enable_shared_from_this<MenuBarGlyph> {
    struct Token {};

public:
    /// What the icon shows.
    struct Image {
        enum class Kind {
            idle,    // the mark at rest
            warning, // the warning variant
            faded,   // the mark at rest, faded to pose.opacity (a reduced-motion hop)
            drawn,   // one pose of a hop
        };
        Kind kind = Kind::idle;
        HopMotion::GlyphFrame pose = HopMotion::glyphIdle;
        /// What assistive technology reads: the short warning, or "Trevlin".
        std::string description = "Trevlin";

        friend bool operator==(const Image&, const Image&) = default;
    };
    using Sink = std::function<void(const Image&)>;

    static constexpr double frameInterval = 1.0 / 60.0;

    /// Shows the idle image at once. `queue` and `workspace` outlive the glyph.
    static std::shared_ptr<MenuBarGlyph> create(MainQueue& queue, Workspace& workspace, Sink sink);
    MenuBarGlyph(Token, MainQueue& queue, Workspace& workspace, Sink sink);
    ~MenuBarGlyph();
    MenuBarGlyph(const MenuBarGlyph&) = delete;
    MenuBarGlyph& operator=(const MenuBarGlyph&) = delete;

    /// After a switch: a hop in the direction opposite to the last one, unless an alert shows.
    void hopAfterSwitch();
    /// The warning state and its short text; nothing happens when both are as shown.
    void setAlert(MenuBarAlert alert, std::optional<std::string> description);

    bool isHopping() const { return hop_.has_value(); }
    HopMotion::GlyphDirection nextDirection() const { return nextDirection_; }
    const Image& shown() const { return shown_; }
    /// The tool tip: the short warning, none when all is well.
    const std::optional<std::string>& toolTip() const { return description_; }

private:
    struct Hop {
        HopMotion::GlyphDirection direction;
        Seconds start;
        bool reduceMotion;
    };
    void tick();
    void finishHop();
    void show(Image::Kind kind, HopMotion::GlyphFrame pose = HopMotion::glyphIdle);
    Image::Kind restingKind() const;

    MainQueue& queue_;
    Workspace& workspace_;
    Sink sink_;
    std::optional<Cancellable> timer_;
    std::optional<Hop> hop_;
    HopMotion::GlyphDirection nextDirection_ = HopMotion::firstDirection;
    MenuBarAlert alert_ = MenuBarAlert::normal;
    std::optional<std::string> description_;
    Image shown_;
    bool hasShown_ = false;
};

} // namespace trevlin::ui
