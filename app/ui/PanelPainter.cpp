// Drawing order, back to front: background, field and divider, the highlight, headings and rows,
// the empty text, the scroll indicator. The list is clipped to its frame.
#include "ui/PanelPainter.h"

#include "ui/SceneColors.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace trevlin::ui {

namespace {

QRectF toQt(const Rect& r) {
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// The number of UTF-16 units of the first `bytes` bytes of a UTF-8 text.
int utf16Index(const std::string& text, std::size_t bytes) {
    // The byte count is clamped to the text. For example, in "éa" the first 2 bytes ("é") are 1
    // UTF-16 unit, so 2 gives 1.
    bytes = std::min(bytes, text.size());
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(bytes)).size());
}

constexpr double scrollIndicatorWidth = 3;

} // namespace

PanelPainter::PanelPainter(QFont baseFont) : baseFont_(std::move(baseFont)) {}
PanelPainter::PanelPainter() : PanelPainter(QApplication::font()) {}
PanelPainter::~PanelPainter() = default;

QFont PanelPainter::font(double size, FontWeight weight) const {
    QFont f = baseFont_;
    // The pixel size is rounded and kept at least 1: 0.4 gives 1, and 15.6 gives 16.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    switch (weight) {
    case FontWeight::light:
        f.setWeight(QFont::Light);
        break;
    case FontWeight::regular:
        f.setWeight(QFont::Normal);
        break;
    case FontWeight::medium:
        f.setWeight(QFont::Medium);
        break;
    }
    return f;
}

namespace {

// Everything of a text that changes its shaping, elision and colours; not where it is placed.
std::string shapingKey(const SceneText& text, ColorScheme scheme) {
    // The NUL byte separates the text from the numbers. Each number is written by std::to_string
    // with six decimals, so values that differ only below that share a key.
    std::string key = text.text;
    key += '\0';
    for (double value : {text.fontSize, text.frame.size.width, text.frame.size.height,
                         text.color.opacity, static_cast<double>(text.color.kind),
                         static_cast<double>(text.weight), static_cast<double>(scheme)}) {
        key += std::to_string(value);
        key += ' ';
    }
    if (text.highlight)
        key += std::to_string(text.highlight->begin) + ' ' + std::to_string(text.highlight->end) +
               ' ' + std::to_string(static_cast<int>(text.highlight->color.kind)) + ' ' +
               std::to_string(text.highlight->color.opacity);
    return key;
}

} // namespace

PanelPainter::ShapedText PanelPainter::shape(const SceneText& text) const {
    const QFont f = font(text.fontSize, text.weight);
    const QRectF frame = toQt(text.frame);
    const QString full = QString::fromUtf8(text.text.data(), static_cast<qsizetype>(text.text.size()));
    // One line, cut at the tail with an ellipsis when it does not fit.
    const QFontMetricsF metrics(f);
    // The full text is cut to the frame's width with a trailing ellipsis, so the shown string is
    // what gets laid out.
    const QString shown = metrics.elidedText(full, Qt::ElideRight, frame.width());
    const bool elided = shown != full;

    auto layout = std::make_shared<QTextLayout>(shown, f);
    if (text.highlight && text.highlight->end > text.highlight->begin) {
        // The highlight's byte offsets refer to the full text; converted to UTF-16 units, they
        // stay valid in the elided string up to the ellipsis.
        int begin = utf16Index(text.text, text.highlight->begin);
        int end = utf16Index(text.text, text.highlight->end);
        // Only the part still visible before the ellipsis is coloured.
        const int visible = elided ? std::max<int>(0, static_cast<int>(shown.size()) - 1)
                                   : static_cast<int>(shown.size());
        end = std::min(end, visible);
        if (end > begin) {
            QTextLayout::FormatRange range;
            range.start = begin;
            range.length = end - begin;
            range.format.setForeground(sceneColor(text.highlight->color, scene_.colorScheme));
            layout->setFormats({range});
        }
    }
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // The line is given a width well beyond the frame, and wrapping is off, so the already elided
    // text stays on one line.
    if (line.isValid()) line.setLineWidth(std::max(frame.width(), 1.0) * 4);
    layout->endLayout();

    ShapedText shaped;
    // The natural width is what alignment in prepare centres or right-aligns, not the line width
    // set above.
    shaped.width = line.isValid() ? line.naturalTextWidth() : 0;
    shaped.height = line.isValid() ? line.height() : 0;
    shaped.layout = std::move(layout);
    return shaped;
}

PanelPainter::PreparedText PanelPainter::prepare(const SceneText& text) {
    // The lookup tries this scene's cache first, then the last scene's, and only then shapes the
    // text. A copied ShapedText shares its layout through the shared_ptr.
    std::string key = shapingKey(text, scene_.colorScheme);
    auto found = shaped_.find(key);
    if (found == shaped_.end()) {
        auto earlier = previousShaped_.find(key);
        ShapedText shaped = earlier != previousShaped_.end() ? earlier->second : shape(text);
        found = shaped_.emplace(std::move(key), std::move(shaped)).first;
    }
    const ShapedText& shaped = found->second;

    PreparedText prepared;
    const QRectF frame = toQt(text.frame);
    double x = frame.x();
    switch (text.alignment) {
    case TextAlignment::leading:
        break;
    case TextAlignment::center:
        // For example, a frame at x 10 that is 100 wide, holding text 40 wide, puts the text at x
        // 40.
        x = frame.x() + (frame.width() - shaped.width) / 2;
        break;
    case TextAlignment::trailing:
        x = frame.right() - shaped.width;
        break;
    }
    prepared.layout = shaped.layout;
    prepared.position = QPointF(x, frame.y() + (frame.height() - shaped.height) / 2);
    prepared.color = sceneColor(text.color, scene_.colorScheme);
    prepared.clip = frame;
    return prepared;
}

void PanelPainter::draw(QPainter& painter, const PreparedText& text) const {
    if (!text.layout) return;
    painter.setPen(text.color);
    text.layout->draw(&painter, text.position);
}

QPixmap PanelPainter::iconPixmap(const AppIconImage& icon, const Rect& frame) const {
    // An empty icon, one with no size, or one holding fewer than width × height pixels gives a
    // null pixmap, which paint skips.
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->argb.size() < static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height))
        return {};
    // Twice the size, so the icon stays sharp on a scaled display.
    const int pixels = std::max(1, static_cast<int>(std::lround(frame.size.width * 2)));
    // The key is the image's address; the cache entry also holds the AppIconImage, so that address
    // cannot be reused by another image while the entry exists.
    const auto key = std::make_pair(icon.get(), pixels);
    if (auto found = icons_.find(key); found != icons_.end()) return found->second.second;
    // An icon from the last scene is moved into this scene's cache, so it survives one more
    // setScene.
    if (auto earlier = previousIcons_.find(key); earlier != previousIcons_.end())
        return icons_.emplace(key, earlier->second).first->second.second;
    // QImage only wraps the pixel data here; scaled makes its own image before the pixmap is
    // built.
    QImage image(reinterpret_cast<const uchar*>(icon->argb.data()), icon->width, icon->height,
                 icon->width * 4, QImage::Format_ARGB32);
    QPixmap scaled = QPixmap::fromImage(
        image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    scaled.setDevicePixelRatio(2);
    icons_.emplace(key, std::make_pair(icon, scaled));
    return scaled;
}

void PanelPainter::setScene(const PanelScene& scene) {
    scene_ = scene;
    // This swaps generations: whatever the new scene does not reuse from the old one is dropped at
    // the next setScene.
    previousShaped_ = std::exchange(shaped_, {});
    previousIcons_ = std::exchange(icons_, {});
    field_.reset();
    empty_.reset();
    headings_.clear();
    rows_.clear();
    if (scene_.field) field_ = prepare(scene_.field->text);
    if (scene_.emptyText) empty_ = prepare(*scene_.emptyText);
    for (const SceneText& heading : scene_.headings)
        headings_.push_back(prepare(heading));
    rows_.reserve(scene_.rows.size());
    for (const SceneRow& row : scene_.rows) {
        rows_.push_back(PreparedRow{prepare(row.gutter), prepare(row.appName), prepare(row.title),
                                    iconPixmap(row.icon, row.iconFrame)});
    }
}

QPointF PanelPainter::stackToPanel(Point p, double scrollOffset) const {
    // For example, a list at y 50, a stack origin at y 8, and a point at y 100 scrolled by 40 land
    // at y 118.
    return QPointF(scene_.listFrame.origin.x + scene_.stackOrigin.x + p.x,
                   scene_.listFrame.origin.y + scene_.stackOrigin.y + p.y - scrollOffset);
}

QRectF PanelPainter::stackToPanel(const Rect& r, double scrollOffset) const {
    return QRectF(stackToPanel(r.origin, scrollOffset), QSizeF(r.size.width, r.size.height));
}

std::optional<int> PanelPainter::rowAt(QPointF point, double scrollOffset) const {
    // A point outside the list's frame hits no row, even where a scrolled row's frame would reach
    // it.
    if (!toQt(scene_.listFrame).contains(point)) return std::nullopt;
    for (const SceneRow& row : scene_.rows)
        if (stackToPanel(row.frame, scrollOffset).contains(point)) return row.index;
    return std::nullopt;
}

QRectF PanelPainter::selectionArea(const SelectionGeometry& selection, double scrollOffset) const {
    return stackToPanel(selection.pill, scrollOffset)
        .united(stackToPanel(selection.dot, scrollOffset))
        .adjusted(-2, -2, 2, 2);
}

double PanelPainter::maximumScroll() const {
    // For example, 600 of content in a frame 400 high can scroll by 200; content shorter than the
    // frame gives 0.
    return std::max(0.0, scene_.listContentHeight - scene_.listFrame.size.height);
}

void PanelPainter::paint(QPainter& painter, std::optional<SelectionGeometry> selection,
                         std::optional<double> scrollOffset, Corners corners) const {
    const ColorScheme scheme = scene_.colorScheme;
    // An offset beyond either end is clamped, so paint never scrolls past the content.
    const double scroll = std::clamp(scrollOffset.value_or(scene_.scrollOffset), 0.0, maximumScroll());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // The window is rectangular; its rounded outline is cut by the window's mask (or by the
    // image's transparency in screenshots).
    const QRectF bounds(0, 0, scene_.size.width, scene_.size.height);
    if (corners == Corners::cutByWindow) {
        painter.fillRect(bounds, panelBackground(scheme));
    } else {
        QPainterPath outline;
        outline.addRoundedRect(bounds, 12, 12);
        // Source mode clears the image to transparent first, so the corners outside the rounded
        // path stay see-through; then normal blending fills the outline.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillPath(outline, panelBackground(scheme));
    }

    if (scene_.field) {
        draw(painter, *field_);
        painter.fillRect(toQt(scene_.field->divider), dividerColor(scheme));
    }

    if (empty_) draw(painter, *empty_);

    if (!scene_.rows.empty()) {
        painter.save();
        painter.setClipRect(toQt(scene_.listFrame), Qt::IntersectClip);

        // A selection passed in overrides the scene's own, which is what an animated highlight
        // uses.
        if (const auto highlight = selection ? selection : scene_.selection) {
            QPainterPath pill;
            const double r = highlight->pillCornerRadius;
            pill.addRoundedRect(stackToPanel(highlight->pill, scroll), r, r);
            painter.fillPath(pill, sceneColor(highlight->pillColor, scheme));
            painter.setPen(Qt::NoPen);
            painter.setBrush(sceneColor(highlight->dotColor, scheme));
            painter.drawEllipse(stackToPanel(highlight->dot, scroll));
            painter.setBrush(Qt::NoBrush);
        }

        // After translating, headings and rows are drawn in stack coordinates, and visible is the
        // list frame expressed in those same coordinates for culling.
        const QPointF origin = stackToPanel(Point{}, scroll);
        painter.translate(origin);
        const QRectF visible = toQt(scene_.listFrame).translated(-origin);
        for (const PreparedText& heading : headings_)
            if (heading.clip.intersects(visible)) draw(painter, heading);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const SceneRow& row = scene_.rows[i];
            if (!toQt(row.frame).intersects(visible)) continue;
            const PreparedRow& prepared = rows_[i];
            // Each row's opacity covers its gutter, name, icon and title, and is reset to 1 so the
            // next row and the indicator start opaque.
            painter.setOpacity(row.opacity);
            draw(painter, prepared.gutter);
            draw(painter, prepared.appName);
            if (!prepared.icon.isNull()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.drawPixmap(toQt(row.iconFrame), prepared.icon,
                                   QRectF(QPointF(0, 0), prepared.icon.size()));
            }
            draw(painter, prepared.title);
            painter.setOpacity(1);
        }
        painter.restore();

        // The scroll indicator, while the list is longer than its frame.
        const double maximum = maximumScroll();
        if (maximum > 0) {
            const QRectF list = toQt(scene_.listFrame);
            const double visibleShare = list.height() / scene_.listContentHeight;
            // For example, a list 308 high with 616 of content shows half of it, so the bar is 150
            // high (never below 24). At half the maximum scroll its top sits 4 + 75 = 79 below the
            // list's top.
            const double height = std::max(24.0, (list.height() - 8) * visibleShare);
            const double top = list.top() + 4 + (list.height() - 8 - height) * (scroll / maximum);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(list.right() - scrollIndicatorWidth - 3, top,
                                      scrollIndicatorWidth, height),
                               1.5, 1.5);
            painter.fillPath(bar, sceneColor(SceneColor{SceneColor::Kind::tertiary}, scheme));
        }
    }
    painter.restore();
}

void PanelPainter::warmUp() {
    // The sample fills both the field (at 1.7 times the size, light weight) and the empty text, so
    // two fonts and a highlight are shaped.
    PanelScene scene;
    scene.size = Size{400, 100};
    SceneText sample;
    // The system font's own scripts only: a fallback font (CJK, emoji) costs megabytes of
    // memory for as long as the program runs, and loads on its own when a title needs it.
    sample.text = "Trevlin \u2014 Warm-up 0123456789 \u0416 \u03A9";
    sample.frame = Rect{{0, 0}, {380, 30}};
    sample.fontSize = 15;
    sample.highlight = TextHighlight{0, 3, SceneColor{SceneColor::Kind::deep}};
    scene.emptyText = sample;
    SceneField field;
    field.text = sample;
    field.text.fontSize = 15 * 1.7;
    field.text.weight = FontWeight::light;
    scene.field = field;
    setScene(scene);
    QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    // The empty scene moves the warm-up layouts into the previous caches, where they stay until
    // the next setScene.
    setScene(PanelScene{});
}

} // namespace trevlin::ui
