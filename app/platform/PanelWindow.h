// Panel-window port: the borderless, non-activating floating window that shows the switcher
// list, and the description of its contents (`PanelScene`) that a toolkit paints.
//
// The application layer decides everything that is not pixels: the window's configuration, its
// frame, which appearance it asks for, and where every row, text, icon and highlight goes. The
// implementation only has to paint the scene, run the selection highlight's animation frames
// while the scene says a move is running, and report pointer events on rows back.
#pragma once

#include "platform/Geometry.h"
#include "platform/Identifiers.h"
#include "platform/Workspace.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trevlin {

/// The light or dark look the contents are drawn in.
enum class ColorScheme { light, dark };

/// An appearance the window asks for, instead of following the system's.
enum class PanelAppearance {
    vibrantDark,  // NSAppearanceNameVibrantDark
    vibrantLight, // NSAppearanceNameVibrantLight
};

/// How the window is made, once, before it is first shown. The numbers are the platform's own.
struct PanelWindowConfiguration {
    Rect contentRect;              // zero: the first show sizes it
    std::uint64_t styleMask = 128; // non-activating panel only: no title bar, no border
    bool bufferedBacking = true;
    bool deferCreation = true;
    std::int64_t level = 101; // pop-up menu level, above normal and floating
    bool opaque = false;
    bool clearBackground = true;
    bool hasShadow = true;
    bool hidesOnDeactivate = false;
    std::uint64_t collectionBehavior =
        265;                          // all Spaces (1) + transient (8) + full-screen aux (256)
    std::int64_t material = 13;       // HUD window visual-effect material
    bool materialAlwaysActive = true; // visual-effect state active
    bool blendsBehindWindow = true;
    double cornerRadius = 12; // of the visual-effect view's layer
    bool masksToBounds = true;
    bool contentResizesWithWindow = true; // the hosted view follows width and height

    friend bool operator==(const PanelWindowConfiguration&,
                           const PanelWindowConfiguration&) = default;
};

/// A colour of the panel: one of the system's text colours (which depend on the appearance) or
/// one of the brand colours, with an opacity.
struct SceneColor {
    enum class Kind { primary, secondary, tertiary, light, deep, deepOnDark, ink };
    Kind kind = Kind::primary;
    double opacity = 1;

    friend bool operator==(const SceneColor&, const SceneColor&) = default;
};

enum class FontWeight { light, regular, medium };
enum class TextAlignment { leading, center, trailing };

/// One coloured stretch of a text: byte offsets into its UTF-8, `begin` inclusive, `end`
/// exclusive, always on character boundaries.
struct TextHighlight {
    std::size_t begin = 0;
    std::size_t end = 0;
    SceneColor color;

    friend bool operator==(const TextHighlight&, const TextHighlight&) = default;
};

/// One line of text in its box: system font, one line, truncated at the tail when too long.
struct SceneText {
    std::string text;
    Rect frame; // the box the text is placed in (y downward, see PanelScene)
    double fontSize = 0;
    FontWeight weight = FontWeight::regular;
    SceneColor color;
    TextAlignment alignment = TextAlignment::leading;
    std::optional<TextHighlight> highlight;

    friend bool operator==(const SceneText&, const SceneText&) = default;
};

/// An app icon image, shared by every row of the app.
using AppIconImage = std::shared_ptr<const AppIcon>;

/// One row of the list. Frames are in stack coordinates (see PanelScene).
struct SceneRow {
    int index = 0;
    std::string id; // the item's identity, so a toolkit keeps its row views across updates
    bool isSelected = false;
    Rect frame;         // the whole row; it takes pointer events
    double opacity = 1; // applies to the whole row
    SceneText gutter;   // number digit or remembered Fast Search text
    SceneText appName;  // right-aligned in the app column
    Rect iconFrame;
    AppIconImage icon;
    SceneText title; // the window title, or the app name for a windowless entry

    friend bool operator==(const SceneRow&, const SceneRow&) = default;
};

/// The selection highlight at one instant, in stack coordinates: a rounded pill behind the
/// selected row and a dot in the row's empty slot.
struct SelectionGeometry {
    Rect pill;
    double pillCornerRadius = 6; // continuous corners
    SceneColor pillColor{SceneColor::Kind::light};
    Rect dot; // a circle
    SceneColor dotColor{SceneColor::Kind::deep};

    friend bool operator==(const SelectionGeometry&, const SelectionGeometry&) = default;
};

/// The search field shown above the list: a display of the typed text, not an editable control.
struct SceneField {
    SceneText text;
    bool showsPlaceholder = false;
    Rect divider; // a one-point line under the field

    friend bool operator==(const SceneField&, const SceneField&) = default;
};

/// Everything the panel shows. Panel coordinates: points from the top-left corner of the
/// window's content, y downward. The list is a scroll view occupying `listFrame`; its content is
/// `listContentHeight` high and scrolled by `scrollOffset`. Rows, headings and the selection
/// highlight are in stack coordinates, whose origin is `stackOrigin` inside the scroll content,
/// so a point (x, y) of the stack is painted at
/// (listFrame.x + stackOrigin.x + x, listFrame.y + stackOrigin.y + y − scrollOffset).
struct PanelScene {
    Size size;
    ColorScheme colorScheme = ColorScheme::light;
    std::optional<SceneField> field;
    /// "No matching windows", shown instead of the list when there are no rows.
    std::optional<SceneText> emptyText;
    Rect listFrame;
    double listContentHeight = 0;
    double scrollOffset = 0;
    Point stackOrigin;
    double stackWidth = 0;
    std::vector<SceneText> headings;
    std::vector<SceneRow> rows;
    /// Where the highlight is when the scene is made; absent without rows.
    std::optional<SelectionGeometry> selection;
    /// A selection move is running: ask `PanelWindow::Handlers::selectionAt` on every display
    /// frame until a scene arrives with this false.
    bool selectionAnimating = false;

    friend bool operator==(const PanelScene&, const PanelScene&) = default;
};

class PanelWindow {
public:
    /// What the window reports back. Each may be empty.
    struct Handlers {
        /// The pointer entered row `index`.
        std::function<void(int index)> hover;
        /// A single click on row `index`.
        std::function<void(int index)> click;
        /// The selection highlight for the display frame at an instant; empty when there is
        /// nothing to draw.
        std::function<std::optional<SelectionGeometry>(Seconds at)> selectionAt;
        /// The colour scheme the window is drawn in changed (the system's appearance changed
        /// while the window follows it).
        std::function<void()> colorSchemeChanged;
    };

    virtual ~PanelWindow() = default;

    /// Creates and sets the window up; called once, before anything else.
    virtual void configure(const PanelWindowConfiguration& configuration) = 0;
    virtual void setHandlers(Handlers handlers) = 0;

    /// Empty: no appearance of its own, follow the system.
    virtual void setAppearance(std::optional<PanelAppearance> appearance) = 0;
    /// The scheme the contents are drawn in now: the window's own appearance, or the system's.
    virtual ColorScheme effectiveColorScheme() = 0;

    /// Screen coordinates (origin bottom-left of the primary display, y upward).
    virtual void setFrame(Rect frame, bool display) = 0;
    virtual Rect frame() = 0;
    /// Brings the window to the front without activating the application or taking focus.
    virtual void orderFrontRegardless() = 0;
    /// Hides the window; it is kept for the next show.
    virtual void orderOut() = 0;
    virtual bool isVisible() = 0;

    /// Replaces what the window paints.
    virtual void setScene(PanelScene scene) = 0;
};

} // namespace trevlin
