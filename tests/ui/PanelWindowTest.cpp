// The panel window on Qt's offscreen platform, driven by the real panel controller over the
// simulated desktop: what is drawn where (the pill and dot behind the selected row, highlighted
// ranges in their colours, the field, the empty text, the row heights of each text size), how
// the window is made (override-redirect, never focused, created once), the highlight's frames
// while a move runs (none with reduced motion), and the pointer on rows.
#include "UiApplication.h"
#include "panel/PanelController.h"
#include "platform/sim/SimDesktop.h"
#include "trevlin/BrandColor.h"
#include "ui/QtPanelWindow.h"
#include "ui/SceneColors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace trevlin::ui {
namespace {

using testing::countInk;
using testing::countNear;
using testing::near;

// Gives the item a pid equal to its window id, so items with different windows have different
// processes. The app id is "id." followed by the app name.
SwitcherItem item(std::uint32_t window, std::string app, std::string title,
                  std::optional<int> number = std::nullopt) {
    SwitcherItem::Fields f;
    f.windowID = window;
    f.pid = static_cast<std::int32_t>(window);
    f.appID = "id." + app;
    f.appName = std::move(app);
    f.title = std::move(title);
    f.number = number;
    return SwitcherItem(std::move(f));
}

// Rounds outward to the smallest whole-pixel rectangle that covers r, so partly covered edge
// pixels are included in counts.
QRect toRect(const QRectF& r) {
    return r.toAlignedRect();
}

// Builds the real controller over a window whose clock is the simulated desktop's. Animations
// therefore move only when a test calls desktop.advance. The panel is 620 wide.
class PanelWindowTest : public ::testing::Test {
protected:
    PanelWindowTest() {
        testing::uiApplication();
        // The lambda reads desktop through this. desktop is declared before window, so it is
        // constructed first.
        window = std::make_unique<QtPanelWindow>([this] { return desktop.now(); });
        controller = std::make_unique<PanelController>(desktop.platform(), *window);
        settings.panelWidth = 620;
    }
    // The controller was built over a reference to the window, so it is released first.
    ~PanelWindowTest() override {
        controller.reset();
        window.reset();
    }

    PanelModel& model() { return controller->model(); }
    const PanelScene& scene() { return window->painter().scene(); }
    QImage grab() { return window->grab().toImage(); }
    // Maps a rectangle from the row stack's coordinates into panel pixels, taking the current
    // scroll offset into account.
    QRect inPanel(const Rect& stackRect) {
        return toRect(window->painter().stackToPanel(stackRect, window->scrollOffset()));
    }
    QRectF textBox(const SceneText& text) {
        return window->painter().stackToPanel(text.frame, window->scrollOffset());
    }
    QColor background(ColorScheme scheme) { return panelBackground(scheme); }

    sim::SimDesktop desktop;
    std::unique_ptr<QtPanelWindow> window;
    std::unique_ptr<PanelController> controller;
    Settings settings;
};

// Row 1 of three is selected. Light and dark are drawn in turn with the same model.
TEST_F(PanelWindowTest, ThePillAndDotAreDrawnBehindTheSelectedRowOnlyInEitherTheme) {
    model().setItems({item(1, "Files", "Home"), item(2, "Terminal", "~/src"),
                      item(3, "Firefox", "News")});
    model().setSelection(1);
    for (Theme theme : {Theme::light, Theme::dark}) {
        settings.theme = theme;
        controller->show(settings);
        // Theme::dark maps to the dark scheme and every other theme to the light one.
        const ColorScheme scheme = theme == Theme::dark ? ColorScheme::dark : ColorScheme::light;
        ASSERT_EQ(scene().colorScheme, scheme);
        const QImage image = grab();
        ASSERT_EQ(scene().rows.size(), 3u);

        // Sample the far right of each row, where no text is.
        for (const SceneRow& row : scene().rows) {
            // Each row is sampled 6 pixels inside its right edge, mid-height. Only the selected
            // row may show the pill colour there.
            const QRect r = inPanel(row.frame);
            const QColor sample = image.pixelColor(r.right() - 6, r.center().y());
            if (row.index == 1)
                EXPECT_TRUE(near(sample, brandColor(BrandColor::light()))) << sample.name().toStdString();
            else
                EXPECT_TRUE(near(sample, background(scheme))) << "row " << row.index;
        }
        // The dot is drawn in the deep brand colour, checked at its centre.
        const QRect dot = inPanel(scene().selection->dot);
        EXPECT_TRUE(near(image.pixelColor(dot.center()), brandColor(BrandColor::deep())));
        // The dot sits in the selected row's empty slot.
        EXPECT_TRUE(inPanel(scene().rows[1].frame).contains(dot.center()));
    }
}

// The query "ma" is a prefix of "Maps" and of "Mail" but not of "Calendar". Row 0 is selected, so
// it sits on the light pill.
TEST_F(PanelWindowTest, TypedTextIsColouredOnlyWhereItMatchesInTheRowsColour) {
    model().setItems({item(1, "Maps", "Maps"), item(2, "Mail", "Inbox"),
                      item(3, "Calendar", "Week")});
    model().setSelection(0);
    model().setShowsSearchField(true);
    model().setQuery("ma");
    settings.theme = Theme::dark;
    controller->show(settings);
    const QImage image = grab();
    const QColor deep = brandColor(BrandColor::deep());
    const QColor deepOnDark = brandColor(BrandColor::deepOnDark());
    const auto& rows = scene().rows;
    ASSERT_EQ(rows.size(), 3u);

    // Selected row: deep on the light pill. "Maps" is coloured in its first two letters only.
    const QRectF title0 = textBox(rows[0].title);
    // The advance of "Ma" in the title's own font and size splits the title box into the matched
    // head and the unmatched rest.
    const double matched =
        QFontMetricsF(window->painter().font(rows[0].title.fontSize, FontWeight::regular))
            .horizontalAdvance(QStringLiteral("Ma"));
    QRectF head = title0;
    head.setRight(title0.x() + matched);
    // More than 8 pixels within 30 of deep is taken as coloured text, allowing for antialiased
    // edges.
    EXPECT_GT(countNear(image, toRect(head), deep, 30), 8);
    // Unselected row in the dark look: the app name "Mail" in deepOnDark; "Inbox" not at all.
    EXPECT_GT(countNear(image, toRect(textBox(rows[1].appName)), deepOnDark, 40), 8);
    // Zero pixels here means the title of an unselected row is not coloured at all.
    EXPECT_EQ(countNear(image, toRect(textBox(rows[1].title)), deepOnDark, 40), 0);
    // "Calendar" matches only fuzzily: no colour anywhere in its row.
    EXPECT_EQ(countNear(image, toRect(textBox(rows[2].appName)), deepOnDark, 40), 0);
    // The coloured part of "Maps" lies at its start: the rest ("ps") is in ink.
    QRectF tail = title0;
    // A 2-pixel gap past the head, so the antialiased edge of the "a" does not count as the tail.
    tail.setLeft(title0.x() + matched + 2);
    EXPECT_EQ(countNear(image, toRect(tail), deep, 30), 0);
    // The rest of the title must still be drawn, in ink.
    EXPECT_GT(countNear(image, toRect(tail), brandColor(BrandColor::ink()), 30), 8);

    // The field shows what was typed.
    ASSERT_TRUE(scene().field);
    // The field holds the typed query, not the placeholder.
    EXPECT_FALSE(scene().field->showsPlaceholder);
    const Rect& fieldFrame = scene().field->text.frame;
    EXPECT_GT(countInk(image, toRect(QRectF(fieldFrame.origin.x, fieldFrame.origin.y,
                                            fieldFrame.size.width, fieldFrame.size.height)),
                       background(ColorScheme::dark)),
              20);
}

// No items and an open search field: the field shows its placeholder and the list shows its empty
// text.
TEST_F(PanelWindowTest, AnEmptySearchShowsThePlaceholderAndNoMatchesWithoutAPill) {
    model().setItems({});
    model().setShowsSearchField(true);
    settings.theme = Theme::light;
    controller->show(settings);
    const QImage image = grab();
    ASSERT_TRUE(scene().emptyText);
    ASSERT_TRUE(scene().field);
    EXPECT_TRUE(scene().field->showsPlaceholder);
    EXPECT_EQ(scene().field->text.text, "Search windows");
    EXPECT_EQ(scene().emptyText->text, "No matching windows");
    // Converts a scene Rect, given as origin and size, into whole panel pixels.
    const auto box = [](const Rect& r) {
        return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height).toAlignedRect();
    };
    EXPECT_GT(countInk(image, box(scene().emptyText->frame), background(ColorScheme::light)), 20);
    EXPECT_GT(countInk(image, box(scene().field->text.frame), background(ColorScheme::light)), 20);
    // With nothing selected, no pixel anywhere in the image comes within 3 of the pill colour.
    EXPECT_EQ(countNear(image, image.rect(), brandColor(BrandColor::light()), 3), 0);
}

// Expected pill heights are 26, 30 and 38 pixels for the three text sizes.
TEST_F(PanelWindowTest, EachTextSizeDrawsThePillOneRowHigh) {
    model().setItems({item(1, "Files", "Home"), item(2, "Terminal", "~/src")});
    model().setSelection(0);
    settings.theme = Theme::light;
    for (auto [size, height] : {std::pair{TextSize::small, 26}, std::pair{TextSize::medium, 30},
                                std::pair{TextSize::large, 38}}) {
        settings.textSize = size;
        controller->show(settings);
        const QImage image = grab();
        const QRect row = inPanel(scene().rows[0].frame);
        const int x = row.right() - 6;
        int run = 0;
        // Counts every pill-coloured pixel in the column, not one unbroken run. This works because
        // only the pill is that colour there.
        for (int y = 0; y < image.height(); ++y)
            if (near(image.pixelColor(x, y), brandColor(BrandColor::light()), 3)) ++run;
        EXPECT_NEAR(run, height, 1) << "text size " << static_cast<int>(size);
        // The window is two rows plus 16 pixels tall. At medium that is 30 × 2 + 16 = 76.
        EXPECT_EQ(window->height(), static_cast<int>(std::lround(height * 2 + 16)));
    }
}

// A title of 400 "W"s is far wider than its frame at this panel width.
TEST_F(PanelWindowTest, ALongTitleIsCutAtItsFrame) {
    model().setItems({item(1, "Files", std::string(400, 'W'))});
    model().setSelection(0);
    settings.theme = Theme::light;
    controller->show(settings);
    const QImage image = grab();
    const QRectF title = textBox(scene().rows[0].title);
    // The strip to the right of the title box, at the same height, up to the window's right edge.
    QRectF beyond(title.right() + 1, title.top(), window->width() - title.right() - 1,
                  title.height());
    // Right of the title's box only the pill shows.
    EXPECT_EQ(countNear(image, toRect(beyond), QColor(0, 0, 0), 60), 0);
    EXPECT_GT(countNear(image, toRect(title), brandColor(BrandColor::ink()), 60), 50);
}

TEST_F(PanelWindowTest, TheWindowBypassesTheWindowManagerNeverTakesFocusAndIsCreatedOnce) {
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->focusPolicy(), Qt::NoFocus);

    model().setItems({item(1, "Files", "Home")});
    // In Qt, winId creates the native window if there is none yet. The later id must equal this
    // one.
    const WId created = window->winId();
    // Three show and hide cycles. Each hide must make the widget invisible at once, with no event
    // processing.
    for (int i = 0; i < 3; ++i) {
        controller->show(settings);
        EXPECT_TRUE(window->isVisible());
        controller->orderOut();
        EXPECT_FALSE(window->isVisible());
    }
    controller->show(settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->winId(), created) << "the window was made again";
    EXPECT_FALSE(window->hasFocus());
}

TEST_F(PanelWindowTest, AMoveAnimatesThePillAtTheRefreshRateAndNotAtAllWithReducedMotion) {
    model().setItems({item(1, "Files", "Home"), item(2, "Terminal", "~/src"),
                      item(3, "Firefox", "News")});
    model().setSelection(0);
    settings.theme = Theme::light;
    controller->show(settings);
    EXPECT_FALSE(window->isAnimating()) << "frames run while nothing moves";

    // Moving from row 0 to row 2 with a slide starts frames.
    controller->select(2, HopMotion::SelectionKind::slide);
    EXPECT_TRUE(window->isAnimating());
    const double rate = window->screen()->refreshRate();
    // The frame interval is the refresh period rounded to whole milliseconds. At 60 Hz that is
    // lround(16.67) = 17.
    EXPECT_EQ(window->frameInterval(), static_cast<int>(std::lround(1000.0 / rate)));

    // Part-way through the move the pill is drawn between the first and the third row.
    desktop.advance(0.06);
    // Taken 0.06 seconds into the move on the simulated clock.
    QImage image = grab();
    const QRect first = inPanel(scene().rows[0].frame);
    const QRect third = inPanel(scene().rows[2].frame);
    // top is the first y at which the pill colour appears in the column near the first row's right
    // edge. It must lie strictly between the first and third rows, with 2 pixels of margin on each
    // side.
    int top = -1;
    for (int y = 0; y < image.height() && top < 0; ++y)
        if (near(image.pixelColor(first.right() - 6, y), brandColor(BrandColor::light()), 3)) top = y;
    EXPECT_GT(top, first.top() + 2);
    EXPECT_LT(top, third.top() - 2);

    // Once the move's time is over the frames stop and the pill rests on the third row.
    desktop.advance(0.3);
    // After 0.36 seconds in total the move has ended and the frames have stopped.
    EXPECT_FALSE(window->isAnimating());
    image = grab();
    EXPECT_TRUE(near(image.pixelColor(third.right() - 6, third.center().y()),
                     brandColor(BrandColor::light())));

    // With reduced motion the selection jumps. No frames start, and the very next grab already
    // shows the pill on row 0.
    desktop.setReduceMotion(true);
    controller->select(0, HopMotion::SelectionKind::slide);
    EXPECT_FALSE(window->isAnimating());
    image = grab();
    EXPECT_TRUE(near(image.pixelColor(first.right() - 6, first.center().y()),
                     brandColor(BrandColor::light())));
}

// Records the row indices that the model's hover and click callbacks receive.
TEST_F(PanelWindowTest, ThePointerReportsEnteredAndClickedRows) {
    model().setItems({item(1, "Files", "Home"), item(2, "Terminal", "~/src"),
                      item(3, "Firefox", "News")});
    std::vector<int> hovers, clicks;
    model().onHover = [&](int i) { hovers.push_back(i); };
    model().onClick = [&](int i) { clicks.push_back(i); };
    controller->show(settings);

    // Builds a mouse event with its global position. A release reports no buttons held, and every
    // other event reports the left button.
    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    // Row centres in panel pixels, taken after show so the scene has its frames.
    const QPointF row2 = inPanel(scene().rows[2].frame).center();
    const QPointF row1 = inPanel(scene().rows[1].frame).center();
    send(QEvent::MouseMove, row2);
    send(QEvent::MouseMove, row2 + QPointF(30, 1)); // still the same row: not entered again
    send(QEvent::MouseMove, row1);
    send(QEvent::MouseButtonPress, row1);
    send(QEvent::MouseButtonRelease, row1);
    send(QEvent::MouseMove, QPointF(2, 2)); // the margin is no row
    // Row 2 is reported once, although it was entered twice within the same row. The margin
    // reports nothing.
    EXPECT_EQ(hovers, (std::vector<int>{2, 1}));
    // A press and release on row 1 give exactly one click.
    EXPECT_EQ(clicks, (std::vector<int>{1}));
}

} // namespace
} // namespace trevlin::ui
