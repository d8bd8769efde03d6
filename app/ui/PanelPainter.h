// Paints a PanelScene with QPainter: background, search field, headings, the selection pill and
// dot, rows with icons and highlighted text, the empty text and the scroll indicator. The texts
// are shaped and elided once per scene, so an animation frame only redraws, and a text the last
// scene had already (the same rows shown again, the selection moved) is not shaped again.
//
// It knows nothing of windows: the panel window paints through it, and so do the screenshot tool
// and the tests, into images.
#pragma once

#include "platform/PanelWindow.h"

#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <map>
#include <utility>
#include <vector>

class QPainter;

namespace trevlin::ui {

class PanelPainter {
public:
    /// `baseFont` gives the family of the system font; sizes and weights come from the scene.
    explicit PanelPainter(QFont baseFont);
    PanelPainter();
    ~PanelPainter();
    PanelPainter(const PanelPainter&) = delete;
    PanelPainter& operator=(const PanelPainter&) = delete;

    /// Prepares the scene's texts and icons.
    void setScene(const PanelScene& scene);
    const PanelScene& scene() const { return scene_; }

    /// Paints the whole panel (the painter's origin at the panel's top-left corner) with the
    /// highlight `selection` (the scene's own when empty) and the list scrolled by `scrollOffset`
    /// (the scene's when empty). Paints nothing for the highlight when the scene has no rows.
    /// `corners`: drawn (transparent outside the rounded outline, for images) or left to the
    /// window's shape, which cuts them (one opaque fill, the cheapest).
    enum class Corners { drawn, cutByWindow };
    void paint(QPainter& painter, std::optional<SelectionGeometry> selection = std::nullopt,
               std::optional<double> scrollOffset = std::nullopt,
               Corners corners = Corners::drawn) const;

    /// Where a point of the stack lands in the panel, for the given scroll.
    QPointF stackToPanel(Point p, double scrollOffset) const;
    QRectF stackToPanel(const Rect& r, double scrollOffset) const;
    /// The row under a panel point, if any.
    std::optional<int> rowAt(QPointF panelPoint, double scrollOffset) const;
    /// The panel area of the highlight (pill and dot), for partial repaints.
    QRectF selectionArea(const SelectionGeometry& selection, double scrollOffset) const;
    /// The largest scroll offset of the current scene.
    double maximumScroll() const;

    /// Paints a scene once into a throw-away image, so that fonts and glyph caches are loaded
    /// before the first real show.
    void warmUp();

    /// The font a scene text is drawn in.
    QFont font(double size, FontWeight weight) const;

private:
    struct PreparedText {
        std::shared_ptr<const QTextLayout> layout;
        QPointF position;
        QColor color;
        QRectF clip;
    };
    struct ShapedText {
        std::shared_ptr<const QTextLayout> layout;
        double width = 0, height = 0;
    };
    PreparedText prepare(const SceneText& text);
    ShapedText shape(const SceneText& text) const;
    void draw(QPainter& painter, const PreparedText& text) const;
    QPixmap iconPixmap(const AppIconImage& icon, const Rect& frame) const;

    QFont baseFont_;
    PanelScene scene_;
    std::optional<PreparedText> field_;
    std::optional<PreparedText> empty_;
    std::vector<PreparedText> headings_;
    struct PreparedRow {
        PreparedText gutter, appName, title;
        QPixmap icon;
    };
    std::vector<PreparedRow> rows_;
    /// Shaped texts by everything that shapes them but their place; only those of the last two
    /// scenes are kept.
    std::map<std::string, ShapedText> shaped_;
    std::map<std::string, ShapedText> previousShaped_;
    /// Scaled icons by image and pixel size; the images are kept alive so their addresses stay
    /// unique. Only those of the last two scenes are kept, so closed windows' icons go.
    using IconCache = std::map<std::pair<const AppIcon*, int>, std::pair<AppIconImage, QPixmap>>;
    mutable IconCache icons_;
    mutable IconCache previousIcons_;
};

} // namespace trevlin::ui
